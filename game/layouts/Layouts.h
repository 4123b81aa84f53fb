#pragma once
// The screen builders and what they share; registered by registerScreens.

namespace eng {
class Runtime;
}

namespace layouts {

void buildMore(eng::Runtime& runtime);
void buildMain(eng::Runtime& runtime);
void buildClassic(eng::Runtime& runtime);

// The dump keys of the menu screens ("MAIN", "MORE").
void installMenuDump(eng::Runtime& runtime);
// The sound cue table lives from the first screen on; every screen makes sure it is there.
void ensureSoundSource(eng::Runtime& runtime);
// The scale of the game interface on this screen: the screen width factor, at most 1.
float interfaceScale();

}  // namespace layouts

#pragma once

namespace eng {

class Atlas;
class Clock;
class Controls;
class Platform;
class Runtime;
class Scene;
class Scheduler;
class Sounds;
class Store;

// The parts of a runtime, for code that is handed a Runtime& (a screen's builder, a script command)
// and uses only some of them: each part then needs its own header, not the whole runtime's.
// Components reach the same through Component::clock(), scene() and the rest.
const Clock& clockOf(const Runtime& rt);
Scene& sceneOf(Runtime& rt);
const Scene& sceneOf(const Runtime& rt);
Scheduler& schedulerOf(Runtime& rt);
const Controls& controlsOf(const Runtime& rt);
Store& storeOf(Runtime& rt);
Sounds& soundsOf(Runtime& rt);
const Sounds& soundsOf(const Runtime& rt);
Platform& platformOf(Runtime& rt);
Atlas& atlasOf(Runtime& rt);

}  // namespace eng

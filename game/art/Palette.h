#pragma once
// The game's colours, in one place so every sprite agrees.
#include <cstdint>

#include "engine/Media.h"

namespace art::palette {

// Block colour numbers 1..7 (index 0 unused).
inline constexpr uint32_t kBlock[8] = {0,        0xef5350, 0xffa726, 0xffd54f,
                                       0x66bb6a, 0x26c6da, 0x4285f4, 0xab47bc};

inline constexpr eng::Color bgTop = eng::Color::rgb(0x1e244a);
inline constexpr eng::Color bgBottom = eng::Color::rgb(0x0e1228);
inline constexpr eng::Color frame = eng::Color::rgb(0x0f1331);
inline constexpr eng::Color frameLine = eng::Color::rgb(0x38427a);
inline constexpr eng::Color cell = eng::Color::rgb(0x1c2248);
inline constexpr eng::Color card = eng::Color::rgb(0x262d5c);
inline constexpr eng::Color cardLine = eng::Color::rgb(0x3a4480);
inline constexpr eng::Color ink = eng::Color::rgb(0x0a0d22);  // shadows and outlines on the dark theme
inline constexpr eng::Color accentBlue = eng::Color::rgb(0x4285f4);
inline constexpr eng::Color accentCyan = eng::Color::rgb(0x26c6da);
inline constexpr eng::Color goldLight = eng::Color::rgb(0xffe57f);
inline constexpr eng::Color gold = eng::Color::rgb(0xffc107);
inline constexpr eng::Color goldDeep = eng::Color::rgb(0xf08c00);
inline constexpr eng::Color steelLight = eng::Color::rgb(0xf2f5f9);
inline constexpr eng::Color steel = eng::Color::rgb(0xaab3c2);
inline constexpr eng::Color steelDark = eng::Color::rgb(0x6f7889);
inline constexpr eng::Color steelInk = eng::Color::rgb(0x232733);
inline constexpr eng::Color icon = {1, 1, 1, 0.94f};  // white icons at high opacity

// The interface around the board: numbers white, labels a muted blue-grey, best scores in gold.
inline constexpr eng::Color text = eng::Color::rgb(0xffffff);
inline constexpr eng::Color muted = eng::Color::rgb(0x8f9bd6);
inline constexpr eng::Color shade = eng::Color::rgb(0x000000);      // the dim behind a panel
inline constexpr eng::Color track = eng::Color::rgb(0x171c3d);      // an empty progress bar
inline constexpr eng::Color adCaption = eng::Color::rgb(0x555555);  // the caption of a stand-in banner
// What the window shows where nothing is drawn: the bottom of the background.
inline constexpr eng::Color clear = bgBottom;

}  // namespace art::palette

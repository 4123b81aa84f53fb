#pragma once
// Building blocks shared by the desktop ad and games-service screens, so both read as parts of the
// game: the same dim, cards, labels and buttons as its own panels.
#include <string>

#include "engine/Build.h"
#include "engine/Call.h"
#include "engine/Media.h"
#include "engine/Platform.h"
#include "engine/Vec.h"

namespace eng {
class Object;
class Runtime;
class Sprite;
class Label;
}  // namespace eng

namespace serviceui {

// The canvas the window shows: 1280 units tall, as wide as the screen's proportions allow.
eng::Vec2 visibleCanvas(const eng::Runtime& rt);
// Canvas units per density-independent pixel: an ad network lays a phone out as 360 dp across.
float unitsPerDp(const eng::Runtime& rt);
// The scale at which something `width` units wide fits across the screen with a margin: 1 on common
// phones, less on narrow, tall ones. Cards are laid out at full size and scaled as a whole.
float fitScale(const eng::Runtime& rt, float width);

using eng::build::label;
using eng::build::sprite;

// A full-screen ad's overlay under `owner`, hidden, taking all input while shown (the back key calls
// `close` on the owner): a dim, a card `cardSize` large captioned
// "Advertisement" `captionY` above its centre and scaled to fit the screen, and the close button
// "adClose" calling `close` on the owner. Returns the card's content.
eng::Object& adOverlay(eng::Object& owner, const std::string& name, eng::Vec2 cardSize, float captionY,
                       float captionSize, int depth);

// A full-screen dim that swallows every press meant for what lies beneath.
eng::Object& dim(eng::Object& parent, int depth, float alpha);
// A rounded card centred at `pos`.
eng::Sprite& card(eng::Object& parent, const std::string& name, eng::Vec3 pos, eng::Vec2 size, int depth);
// A round icon button (disc and icon) named `name`, calling `onClick`; `diameter` in canvas units.
eng::Object& iconButton(eng::Object& parent, const std::string& name, const std::string& icon, eng::Vec3 pos,
                        float diameter, int depth, eng::Call onClick);
// A pill-shaped text button named `name`.
eng::Object& pillButton(eng::Object& parent, const std::string& name, const std::string& text, eng::Vec3 pos,
                        float width, int depth, eng::Call onClick);

// Drawing depths of the service overlays: above every screen of the game (which stay below 1000), the
// banners lowest and the full-screen ads on top, as a phone's ad activity covers everything.
inline constexpr int kBannerDepth = 1000;
inline constexpr int kServiceScreenDepth = 1100;
inline constexpr int kPopupDepth = 1200;
inline constexpr int kFullScreenAdDepth = 1300;

// Colours of the dark theme for texts on cards.
inline constexpr eng::Color kMuted = eng::Color::rgb(0x9aa6cf);
inline constexpr eng::Color kAccent = eng::Color::rgb(0x26c6da);
inline constexpr eng::Color kGold = eng::Color::rgb(0xffc107);

}  // namespace serviceui

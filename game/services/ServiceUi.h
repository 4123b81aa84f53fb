#pragma once
// What the desktop ad and games-service screens share beyond the widget kit: the full-screen ad's
// overlay and the drawing depths of the service layers.
#include <cstdint>
#include <string>

#include "engine/Vec.h"
#include "game/ui/Kit.h"

namespace eng {
class Object;
}  // namespace eng

namespace serviceui {

// A full-screen ad's overlay under `owner`, hidden, taking all input while shown (the back key calls
// `close` on the owner): a dim, a card `cardSize` large captioned
// "Advertisement" `captionY` above its centre and scaled to fit the screen, and the close button
// "adClose" calling `close` on the owner. Returns the card's content.
eng::Object& adOverlay(eng::Object& owner, const std::string& name, eng::Vec2 cardSize, float captionY,
                       float captionSize, int depth);

// A player's name cut to its first `longest` characters (whole UTF-8 ones), with "..." when cut, so that
// it never reaches the figures beside it.
std::string shortName(const std::string& name, size_t longest);
// 1234567 as "1,234,567".
std::string withThousands(int64_t n);
// A label that starts at `pos` (its left edge there, centred in height).
eng::Label& leftLabel(eng::Object& parent, const std::string& name, const std::string& text, eng::Vec3 pos,
                      float size, eng::Font font, int depth, eng::Color color = eng::Color::white());

// Drawing depths of the service overlays: above every screen of the game (which stay below 1000), the
// banners lowest and the full-screen ads on top, as a phone's ad activity covers everything.
inline constexpr int kBannerDepth = 1000;
inline constexpr int kServiceScreenDepth = 1100;
inline constexpr int kPopupDepth = 1200;
inline constexpr int kFullScreenAdDepth = 1300;

}  // namespace serviceui

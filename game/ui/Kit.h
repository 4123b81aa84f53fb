#pragma once
// The one widget kit of the game's interface: its colours (taken from the palette), buttons, dims and
// cards, and the size of the canvas a screen shows. The screen layouts and the services' own screens
// build with it, so both read as parts of the same game.
#include <string>

#include "engine/Build.h"
#include "engine/Call.h"
#include "engine/Component.h"
#include "engine/Vec.h"
#include "engine/Widgets.h"
#include "game/art/Palette.h"

namespace eng {
class Controls;
class Object;
class Runtime;
}  // namespace eng

namespace ui {

using eng::build::label;
using eng::build::node;
using eng::build::sprite;

// Colours of texts and marks on the dark theme.
namespace colour {
inline constexpr eng::Color text = art::palette::text;
inline constexpr eng::Color muted = art::palette::muted;
inline constexpr eng::Color gold = art::palette::gold;
inline constexpr eng::Color accent = art::palette::accentCyan;
}  // namespace colour

// The canvas the window shows: 1280 units tall, as wide as the screen's proportions allow.
// Each is given the runtime's controls, or the runtime itself where that is what a builder holds.
eng::Vec2 visibleCanvas(const eng::Controls& controls);
eng::Vec2 visibleCanvas(const eng::Runtime& rt);
// Canvas units per density-independent pixel: an ad network lays a phone out as 360 dp across its
// short side.
float unitsPerDp(const eng::Controls& controls);
float unitsPerDp(const eng::Runtime& rt);
// The scale at which something `width` units wide fits across the screen with a margin: 1 on common
// phones, less on narrow, tall ones. Cards are laid out at full size and scaled as a whole.
float fitScale(const eng::Controls& controls, float width);
float fitScale(const eng::Runtime& rt, float width);

// A call of `method` on `target`, as a button binds it.
eng::Call call(eng::Object& target, const std::string& method);

// A full-screen dim that swallows every press meant for what lies beneath.
eng::Object& dim(eng::Object& parent, int depth, float alpha);
// A rounded card centred at `pos`.
eng::Sprite& card(eng::Object& parent, const std::string& name, eng::Vec3 pos, eng::Vec2 size, int depth);

// The diameter of a full-size round button.
inline constexpr float kDisc = 120;
// A round icon button (disc and icon) named `name`, calling `onClick`; `diameter` in canvas units.
eng::Object& iconButton(eng::Object& parent, const std::string& name, const std::string& icon, eng::Vec3 pos,
                        float diameter, int depth, eng::Call onClick);
// A band of a screen where the games service's pop-ups may show without covering a control or a
// figure: a box of `size` (its object's units) centred on the object named "toastSpot"; what of it lies
// off the screen does not count.
class ToastSpot : public eng::Component {
public:
    eng::Vec2 size;
};
inline constexpr const char* kToastSpot = "toastSpot";
// Puts the screen's toast spot under `parent`, or moves it there when it is there already.
void toastSpot(eng::Object& parent, eng::Vec3 centre, eng::Vec2 size);

// A pill button named `name` with a caption of `captionSize`, led by an icon unless `icon` is empty.
eng::Object& pillButton(eng::Object& parent, const std::string& name, const std::string& icon,
                        const std::string& caption, eng::Vec3 pos, float width, int depth, eng::Call onClick,
                        float captionSize = 40);

}  // namespace ui

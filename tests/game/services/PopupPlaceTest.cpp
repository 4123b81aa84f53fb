// Where the games service's pop-ups show: on every screen, at both phone shapes, over no control and
// no figure, also while the score they celebrate is changing under them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Controls.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Widgets.h"
#include "game/services/DesktopGamesClient.h"
#include "game/ui/Kit.h"
#include "tests/support/Harness.h"

namespace {

struct Box {
    float left, bottom, right, top;
    std::string what;
    bool overlaps(const Box& o) const {
        return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }
};

// The box of `size` at `centre` in `o`'s units, in canvas units.
Box around(const eng::Object& o, eng::Vec2 centre, eng::Vec2 size, eng::Vec2 pivot, const std::string& what) {
    const eng::Vec3 at = o.worldPosition(), s = o.worldScale();
    const float w = size.x * s.x, h = size.y * s.y;
    const float x = at.x + centre.x * s.x - pivot.x * w, y = at.y + centre.y * s.y - pivot.y * h;
    return {x, y, x + w, y + h, what};
}

bool under(const eng::Object& o, const std::string& name) {
    for (const eng::Object* p = &o; p; p = p->parent())
        if (p->name == name) return true;
    return false;
}

// What a pop-up must leave uncovered: every control that can be pressed, every text, and every picture
// but the screen's backdrops and full-screen dims.
std::vector<Box> controlsAndFigures(const eng::Scene& scene) {
    std::vector<Box> out;
    scene.forEachObject([&](eng::Object& o) {
        if (!o.activeInHierarchy() || under(o, DesktopGamesClient::kObjectName)) return;
        const auto* box = o.get<eng::BoxCollider>();
        if (box && o.get<eng::Button>() && box->size.x < 2000)
            out.push_back(around(o, box->center, box->size, {0.5f, 0.5f}, "the control " + o.name));
        if (const auto* l = o.get<eng::Label>(); l && !l->text.empty()) {
            // Inter's capitals and figures run about 0.62 em wide; a label is centred on its capitals,
            // which rise 0.36 em above the centre, and its descenders reach 0.6 em below.
            const eng::Vec2 size{0.62f * l->fontSize * float(l->text.size()), 1.04f * l->fontSize};
            const eng::Vec2 pivot{l->pivot.x, 0.6f / 1.04f};
            out.push_back(around(o, {}, size, pivot, "the text \"" + l->text + "\""));
        }
        if (const auto* s = o.get<eng::Sprite>(); s && !s->spriteName.empty() && s->alpha > 0 &&
                                                  s->width < 1000 && s->spriteName != "bg" &&
                                                  s->spriteName != "menu_top")
            out.push_back(around(o, {}, {s->width, s->height}, s->pivot, "the picture " + o.name));
    });
    return out;
}

// The pop-up's card, once it has slid in.
Box popupBox(const eng::Scene& scene) {
    const eng::Object* card = scene.find("servicePopup")->child("card");
    const auto* s = card->get<eng::Sprite>();
    return around(*card, {}, {s->width, s->height}, s->pivot, "the pop-up");
}

void expectClear(scenario::Game& game, const std::string& detail) {
    const eng::Object* popup = game.scene().find("servicePopup");
    ASSERT_TRUE(popup && popup->activeInHierarchy());
    EXPECT_EQ(game.scene().find<eng::Label>("popupDetail")->text, detail);
    const Box toast = popupBox(game.scene());
    const eng::Vec2 screen = ui::visibleCanvas(game.controls());
    EXPECT_GE(toast.left, -screen.x / 2);
    EXPECT_LE(toast.right, screen.x / 2);
    EXPECT_LE(toast.top, 640);
    EXPECT_GT(toast.top - toast.bottom, 50) << "still big enough to read";
    for (const Box& b : controlsAndFigures(game.scene()))
        EXPECT_FALSE(toast.overlaps(b)) << "the pop-up covers " << b.what;
}

TEST(PopupPlace, TheSignedInPopUpCoversNothingOnAnyScreenAtEitherSize) {
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 2340}}) {
        for (const std::string screen : {"MAIN", "CLASSIC", "LEVEL", "MORE"}) {
            SCOPED_TRACE(screen + " " + std::to_string(w) + "x" + std::to_string(h));
            scenario::Start start = scenario::Start().on(screen).size(w, h).desktop().save("autoLogin", 1);
            if (screen == "LEVEL") start.stage(1).assetsAt(OCTO_ASSETS_DIR);
            // The phone leaves the menu for the first screen of the list, as the sign-in completes.
            if (screen == "MORE") start.on("MAIN").android();
            scenario::Game game(start);
            if (screen == "MORE") game.play("at 0.05 key back\nat 0.1 tap exitYes\n");
            game.wait(1.0);  // signed in after 0.5 s, slid in 0.25 s later
            EXPECT_EQ(game.scene().screenName(), screen);
            expectClear(game, "Signed in");
        }
    }
}

TEST(PopupPlace, TheAchievementPopUpLeavesTheScoreTheBestAndThePauseButtonInSight) {
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 2340}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        scenario::Game game(
            scenario::Start().size(w, h).desktop().save("autoLogin", 1).save("classicBestScore", 480));
        game.wait(4.5);  // the greeting has come and gone
        ASSERT_FALSE(game.scene().find("servicePopup")->activeSelf());
        game.deal(8, 8, 8);
        game.cm().score = 499;
        game.play(game.dropLines(0, 0, 0));
        game.wait(0.6);
        expectClear(game, "500 points");
        EXPECT_TRUE(game.scene().find("bestImg")->activeInHierarchy())
            << "the new best's badge shows beside it";
    }
}

}  // namespace

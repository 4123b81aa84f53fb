// The pill buttons as they are drawn: each caption, with its icon, keeps clear of its pill's ends.
#include <gtest/gtest.h>

#include <string>

#include "engine/Controls.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Widgets.h"
#include "platform/headless/HeadlessPlatform.h"
#include "tests/support/Harness.h"

namespace {

// The white of the caption and the icon, in the pill's middle rows, measured from each end of the
// pill in the pill's own units: the smaller of the two margins.
float contentMargin(scenario::Game& game, const std::string& pill) {
    const eng::Object* o = game.scene().find(pill);
    if (!o || !o->activeInHierarchy()) {
        ADD_FAILURE() << "no pill " << pill;
        return 0;
    }
    const eng::Image frame = dynamic_cast<plat::HeadlessPlatform&>(game.platform()).framebuffer();
    const auto* face = o->get<eng::Sprite>();
    const float ppu = game.controls().pixelsPerUnit(), w = face->width * o->worldScale().x,
                h = face->height * o->worldScale().y;
    const eng::Vec3 at = o->worldPosition();
    const float left = (at.x - w / 2) * ppu + float(frame.width) / 2, right = left + w * ppu;
    const float middle = float(frame.height) / 2 - at.y * ppu;
    int first = frame.width, last = -1;
    for (int y = int(middle - 0.2f * h * ppu); y <= int(middle + 0.2f * h * ppu); ++y)
        for (int x = int(left); x < int(right); ++x) {
            const uint8_t* p = &frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
            if (p[0] > 235 && p[1] > 235 && p[2] > 235) first = std::min(first, x), last = std::max(last, x);
        }
    if (last < 0) {
        ADD_FAILURE() << pill << " shows no caption";
        return 0;
    }
    return std::min(float(first) - left, right - float(last + 1)) / (ppu * o->worldScale().x);
}

TEST(PillButton, EveryCaptionKeepsAMarginInsideItsPill) {
    // A quarter of the pill's height: clear of the rounded ends, as the other pills are.
    constexpr float kMargin = 27;
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 2340}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        {
            scenario::Game more(scenario::Start().on("MORE").size(w, h).desktop());
            more.play("at 0.5 dump\n");
            for (const char* pill : {"more", "next"}) EXPECT_GE(contentMargin(more, pill), kMargin) << pill;
        }
        {
            scenario::Game menu(scenario::Start().on("MAIN").size(w, h).desktop());
            menu.play("at 0.5 key back\nat 1.0 dump\n");
            for (const char* pill : {"exitNo", "exitYes"})
                EXPECT_GE(contentMargin(menu, pill), kMargin) << pill;
        }
        {
            scenario::Game classic(scenario::Start().size(w, h).desktop());
            classic.play("at 0.3 tap pauseGame\nat 1.0 dump\n");
            EXPECT_GE(contentMargin(classic, "resumeGame"), kMargin);
        }
    }
}

}  // namespace

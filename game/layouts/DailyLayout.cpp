#include <string>

#include "engine/Canvas.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "game/ground/DailyProgress.h"
#include "game/ground/Names.h"
#include "game/ground/Vars.h"
#include "game/layouts/Depths.h"
#include "game/layouts/Layouts.h"
#include "game/levelgen/Daily.h"
#include "game/menu/DailyManager.h"
#include "game/ui/Kit.h"

namespace layouts {

using namespace ui;

namespace {

namespace dailyDepth {
constexpr int cell = 10;
constexpr int ui = 50;
}  // namespace dailyDepth

// The screen from the top of the free screen down, in interface units: the title, the month, the two
// streaks with their captions, the weekdays, then six rows of days and the note on today.
constexpr float kTitleY = 126, kMonthY = 200, kStreakY = 300, kStreakCaptionY = 362, kWeekdaysY = 440,
                kFirstRowY = 520, kRowStep = 100, kColumnStep = 96, kCell = kDayCell;

}  // namespace

void buildDaily(eng::Runtime& rt) {
    const auto screen = startScreen<DailyManager>(rt, names::dailyManager, "dailyUi");
    DailyManager& dm = screen.controller;
    eng::Object& manager = dm.object();
    const float scale = interfaceScale();
    eng::Object& face = screen.ui;
    face.scale = {scale, scale, 1};
    const float top = eng::kCanvasTop / scale;

    iconButton(face, "goHome", "ic_back", {-290, top - kTitleY, 0}, 0.75f * kDisc, dailyDepth::ui,
               call(manager, "goHome"));
    label(face, "title", "DAILY", {0, top - kTitleY, 0}, 84, eng::Font::Bold, colour::text, dailyDepth::ui);
    dm.monthTxt = eng::refOf(
        label(face, "monthTxt", "", {0, top - kMonthY, 0}, 36, eng::Font::SemiBold, colour::muted, dailyDepth::ui));

    // The streaks on a card of their own: the current one in gold beside the best.
    card(face, "streakCard", {0, top - (kStreakY + kStreakCaptionY) / 2 + 4, 0}, {560, 190}, dailyDepth::cell - 1);
    dm.streakTxt = eng::refOf(label(face, "streakTxt", "0", {-140, top - kStreakY, 0}, 72, eng::Font::Bold,
                                    colour::gold, dailyDepth::ui));
    label(face, "streakCaption", "STREAK", {-140, top - kStreakCaptionY, 0}, 24, eng::Font::SemiBold,
          colour::muted, dailyDepth::ui);
    dm.bestTxt = eng::refOf(
        label(face, "bestTxt", "0", {140, top - kStreakY, 0}, 72, eng::Font::Bold, colour::text, dailyDepth::ui));
    label(face, "bestCaption", "BEST", {140, top - kStreakCaptionY, 0}, 24, eng::Font::SemiBold, colour::muted,
          dailyDepth::ui);

    // The month, Monday first.
    const int today = daily::today();
    const levels::Date t = levels::dateOf(today);
    const int first = int(levels::dayNumber({t.year, t.month, 1}));
    // 1970-01-01 was a Thursday: Monday is column 0.
    const int lead = int(((first + 3) % 7 + 7) % 7);
    const char* weekdays[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
    auto columnX = [](int c) { return (float(c) - 3) * kColumnStep; };
    for (int c = 0; c < 7; ++c)
        label(face, std::string("weekday") + weekdays[c], weekdays[c], {columnX(c), top - kWeekdaysY, 0}, 22,
              eng::Font::SemiBold, colour::muted, dailyDepth::ui);
    const int count = levels::daysInMonth(t.year, t.month);
    dm.days.assign(size_t(count), {});
    for (int d = 1; d <= count; ++d) {
        const int at = lead + d - 1;
        eng::Object& cell =
            node(face, "DAY " + std::to_string(d), {columnX(at % 7), top - kFirstRowY - kRowStep * float(at / 7), 0});
        eng::Sprite& img = sprite(cell, "img", "bt_level_01", {}, dailyDepth::cell, {kCell, kCell});
        auto& box = cell.add<eng::BoxCollider>();
        box.size = {kCell, kCell};
        cell.add<eng::Button>().onClick = eng::Call{manager.ref(), "playDay", {d}};
        DailyManager::Day& day = dm.days[size_t(d - 1)];
        day.img = eng::refOf(img);
        eng::Sprite& ring = sprite(cell, "todayRing", "glow", {}, dailyDepth::cell - 1, {kCell + 64, kCell + 64},
                                   colour::gold);
        day.todayRing = ring.object().ref();
        day.num = eng::refOf(
            label(cell, "num", std::to_string(d), {0, 4, 0}, 34, eng::Font::Bold, colour::text, dailyDepth::cell + 1));
        eng::Object& mark = node(cell, "wonMark", {30, -30, 0});
        sprite(mark, "icon", "ic_check", {}, dailyDepth::cell + 3, {kDayMark, kDayMark}, colour::text);
        day.wonMark = mark.ref();
    }
    const float below = top - kFirstRowY - kRowStep * 5 - 90;
    dm.todayTxt = eng::refOf(
        label(face, "todayTxt", "", {0, below, 0}, 26, eng::Font::SemiBold, colour::muted, dailyDepth::ui));
    pillButton(face, "playToday", "ic_play", "PLAY TODAY", {0, below - 90, 0}, 440, dailyDepth::ui,
               call(manager, "playToday"), 44);
}

}  // namespace layouts

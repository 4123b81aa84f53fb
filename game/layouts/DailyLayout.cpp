#include <algorithm>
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
#include "game/menu/DayBoard.h"
#include "game/services/ServerGamesClient.h"
#include "game/services/ServiceUi.h"
#include "game/ui/Kit.h"

namespace layouts {

using namespace ui;

namespace {

namespace dailyDepth {
constexpr int cell = 10;
constexpr int ui = 50;
}  // namespace dailyDepth

// Upright, the screen from the top of the free screen down, in interface units: the title, the month,
// the two streaks with their captions, the weekdays, then six rows of days and the note on today.
constexpr float kTitleY = 126, kMonthY = 200, kStreakY = 300, kStreakCaptionY = 362, kWeekdaysY = 440,
                kFirstRowY = 520, kRowStep = 100, kColumnStep = 96, kCell = kDayCell;
constexpr float kStreakCardWidth = 560, kStreakCardHeight = 190, kStreakX = 140;
// Today's board: a caption row (what it is, and the player's rank), then three rows like the
// leaderboard screen's, in a column this wide.
constexpr float kBoardWidth = 600, kBoardRowStep = 46, kBoardRowHeight = 40,
                kBoardHeight = 2 * 15 + 3 * kBoardRowStep;
// The calendar is this wide, from the first column's cells to the last's.
constexpr float kGridWidth = 6 * kColumnStep + kCell;
// The least step between two rows of days that leaves a gap between their cells.
constexpr float kTightestRow = kCell + 6;

// Where each part stands, in interface units, y up from the middle of the screen.
struct Places {
    eng::Vec3 back, title, month;
    float figuresY, captionsY;  // the streaks' numbers and captions
    float cardY, cardHeight;    // the card behind them
    float sideX = 0;            // the column of the title, the streaks, the board and the button
    float cardWidth = kStreakCardWidth, boardWidth = kBoardWidth;
    float gridX = 0, weekdaysY, firstRowY, rowStep;
    float boardY = 0;  // the caption row of today's board
    float todayY, playY;
    bool todayShown = true;
};

// Upright without a board: the screen as it always was.
Places upright(float top) {
    Places p;
    p.back = {-290, top - kTitleY, 0};
    p.title = {0, top - kTitleY, 0};
    p.month = {0, top - kMonthY, 0};
    p.figuresY = top - kStreakY;
    p.captionsY = top - kStreakCaptionY;
    p.cardY = top - (kStreakY + kStreakCaptionY) / 2 + 4;
    p.cardHeight = kStreakCardHeight;
    p.weekdaysY = top - kWeekdaysY;
    p.firstRowY = top - kFirstRowY;
    p.rowStep = kRowStep;
    const float below = top - kFirstRowY - kRowStep * 5 - 90;
    p.todayY = below;
    p.playY = below - 90;
    return p;
}

// Upright with today's board under the month: a tighter head, and rows of days as close as the
// screen's height needs; on a short screen a month of six rows leaves out the note on today.
Places uprightWithBoard(float top, float height, int rows) {
    Places p;
    p.back = {-290, top - 100, 0};
    p.title = {0, top - 100, 0};
    p.month = {0, top - 164, 0};
    p.figuresY = top - 226;
    p.captionsY = top - 280;
    p.cardY = (p.figuresY + p.captionsY) / 2 + 4;
    p.cardHeight = 150;
    p.weekdaysY = top - 360;
    const float first = 418;
    p.firstRowY = top - first;
    // From the last row's middle down: its half cell, a gap, the board, the note, the button, a margin.
    const float withToday = 43 + 20 + kBoardHeight + 60 + 90 + 55 + 25;
    const float withoutToday = withToday - 90;
    const float room = height - first;
    const float gaps = float(std::max(rows - 1, 1));
    p.rowStep = std::min(kRowStep, (room - withToday) / gaps);
    if (p.rowStep < kTightestRow) {
        p.todayShown = false;
        p.rowStep = std::max(kTightestRow, std::min(kRowStep, (room - withoutToday) / gaps));
    }
    const float last = first + p.rowStep * float(rows - 1);
    p.boardY = top - (last + 43 + 20 + 15);
    const float boardFoot = last + 43 + 20 + kBoardHeight;
    p.todayY = top - (boardFoot + 40);
    p.playY = top - (boardFoot + (p.todayShown ? 130 : 60));
    return p;
}

// Sideways: the title, the streaks, the board and the button in a column on the left, the calendar on
// the right, each as large as upright and centred in the screen's height.
Places sideways(float top, float width, float height, int rows, bool board) {
    Places p;
    // On a screen too narrow for both at full width (a tablet), the column gives way.
    constexpr float kMargin = 40, kLeastGap = 40;
    const float sideWidth =
        std::min(board ? kBoardWidth : kStreakCardWidth, width - kGridWidth - kLeastGap - 2 * kMargin);
    p.cardWidth = std::min(kStreakCardWidth, sideWidth);
    p.boardWidth = sideWidth;
    const float gap = std::clamp(width - sideWidth - kGridWidth - 3 * kMargin, kLeastGap, 160.0f);
    const float across = sideWidth + gap + kGridWidth;
    p.sideX = -across / 2 + sideWidth / 2;
    p.gridX = across / 2 - kGridWidth / 2;
    // The left column's parts from its top, the column centred in the height.
    const float column = board ? 700 : 640;
    const float s = top - std::max(0.0f, (height - column) / 2);
    const float titleY = board ? 58 : 80;
    p.back = {p.sideX - std::min(230.0f, sideWidth / 2 - 45), s - titleY, 0};
    p.title = {p.sideX, s - titleY, 0};
    p.month = {p.sideX, s - (titleY + 66), 0};
    p.figuresY = s - (board ? 196 : 250);
    p.captionsY = s - (board ? 248 : 312);
    p.cardY = (p.figuresY + p.captionsY) / 2 + 4;
    p.cardHeight = board ? 140 : kStreakCardHeight;
    p.boardY = s - 322;
    p.todayY = s - (board ? 530 : 470);
    p.playY = s - (board ? 632 : 570);
    // The calendar: the weekdays, then the rows, centred in the height.
    p.rowStep = kRowStep;
    const float grid = 65 + kRowStep * float(rows - 1) + 43 + 12;
    const float g = top - (height - grid) / 2;
    p.weekdaysY = g - 12;
    p.firstRowY = g - 12 - 65;
    return p;
}

// Today's board under `face`, its caption row at `y`: filled in by its component as the server answers.
void buildDayBoard(eng::Object& face, float x, float y, float width, int day) {
    eng::Object& o = node(face, DayBoard::kObjectName, {x, y, 0});
    auto& board = o.add<DayBoard>();
    board.day = day;
    const float left = -width / 2;
    serviceui::leftLabel(o, "caption", "TODAY'S BOARD", {left + 8, 0, 0}, 24, eng::Font::SemiBold,
                         dailyDepth::ui, colour::muted);
    eng::Label& rank =
        label(o, "rankTxt", "", {width / 2 - 8, 0, 0}, 24, eng::Font::Bold, colour::gold, dailyDepth::ui);
    rank.pivot = {1, 0.5f};
    board.rankTxt = eng::refOf(rank);
    board.message = eng::refOf(label(o, "message", "", {0, -15 - 1.5f * kBoardRowStep, 0}, 26,
                                     eng::Font::SemiBold, colour::muted, dailyDepth::ui));
    for (int i = 0; i < ServerGamesClient::kDayBoardTop; ++i) {
        eng::Sprite& back =
            card(o, "entry_" + std::to_string(i + 1), {0, -15 - kBoardRowStep * (float(i) + 0.5f), 0},
                 {width, kBoardRowHeight}, dailyDepth::cell);
        eng::Object& row = back.object();
        DayBoard::Row r;
        r.panel = row.ref();
        r.back = eng::refOf(back);
        r.rank = eng::refOf(serviceui::leftLabel(row, "rank", "", {left + 20, 0, 0}, 24, eng::Font::Bold,
                                                 dailyDepth::ui, colour::muted));
        r.name = eng::refOf(serviceui::leftLabel(row, "name", "", {left + 90, 0, 0}, 26, eng::Font::SemiBold,
                                                 dailyDepth::ui));
        eng::Label& moves = label(row, "moves", "", {width / 2 - 150, 0, 0}, 22, eng::Font::SemiBold,
                                  colour::muted, dailyDepth::ui);
        moves.pivot = {1, 0.5f};
        r.moves = eng::refOf(moves);
        eng::Label& score = label(row, "score", "", {width / 2 - 20, 0, 0}, 26, eng::Font::Bold, colour::text,
                                  dailyDepth::ui);
        score.pivot = {1, 0.5f};
        r.score = eng::refOf(score);
        board.rows.push_back(r);
    }
}

}  // namespace

void buildDaily(eng::Runtime& rt) {
    const auto screen = startScreen<DailyManager>(rt, names::dailyManager, "dailyUi");
    DailyManager& dm = screen.controller;
    eng::Object& manager = dm.object();
    const float scale = interfaceScale();
    eng::Object& face = screen.ui;
    face.scale = {scale, scale, 1};
    const float top = eng::kCanvasTop / scale;
    const eng::Vec2 canvas = visibleCanvas(rt);
    const eng::Vec2 shown{canvas.x / scale, canvas.y / scale};

    // The month, Monday first.
    const int today = daily::today();
    const levels::Date t = levels::dateOf(today);
    const int first = int(levels::dayNumber({t.year, t.month, 1}));
    // 1970-01-01 was a Thursday: Monday is column 0.
    const int lead = int(((first + 3) % 7 + 7) % 7);
    const int count = levels::daysInMonth(t.year, t.month);
    const int rows = (lead + count + 6) / 7;

    // Today's board shows where a games server is configured.
    const bool board = !ServerGamesClient::serverURL.empty();
    const Places p = Vars::landscape(Vars::screenWid) ? sideways(top, shown.x, shown.y, rows, board)
                     : board                          ? uprightWithBoard(top, shown.y, rows)
                                                      : upright(top);

    iconButton(face, "goHome", "ic_back", p.back, 0.75f * kDisc, dailyDepth::ui, call(manager, "goHome"));
    label(face, "title", "DAILY", p.title, 84, eng::Font::Bold, colour::text, dailyDepth::ui);
    dm.monthTxt = eng::refOf(
        label(face, "monthTxt", "", p.month, 36, eng::Font::SemiBold, colour::muted, dailyDepth::ui));

    // The streaks on a card of their own: the current one in gold beside the best.
    card(face, "streakCard", {p.sideX, p.cardY, 0}, {p.cardWidth, p.cardHeight}, dailyDepth::cell - 1);
    dm.streakTxt = eng::refOf(label(face, "streakTxt", "0", {p.sideX - kStreakX, p.figuresY, 0}, 72,
                                    eng::Font::Bold, colour::gold, dailyDepth::ui));
    label(face, "streakCaption", "STREAK", {p.sideX - kStreakX, p.captionsY, 0}, 24, eng::Font::SemiBold,
          colour::muted, dailyDepth::ui);
    dm.bestTxt = eng::refOf(label(face, "bestTxt", "0", {p.sideX + kStreakX, p.figuresY, 0}, 72,
                                  eng::Font::Bold, colour::text, dailyDepth::ui));
    label(face, "bestCaption", "BEST", {p.sideX + kStreakX, p.captionsY, 0}, 24, eng::Font::SemiBold,
          colour::muted, dailyDepth::ui);

    const char* weekdays[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
    auto columnX = [&p](int c) { return (float(c) - 3) * kColumnStep + p.gridX; };
    for (int c = 0; c < 7; ++c)
        label(face, std::string("weekday") + weekdays[c], weekdays[c], {columnX(c), p.weekdaysY, 0}, 22,
              eng::Font::SemiBold, colour::muted, dailyDepth::ui);
    dm.days.assign(size_t(count), {});
    for (int d = 1; d <= count; ++d) {
        const int at = lead + d - 1;
        eng::Object& cell = node(face, "DAY " + std::to_string(d),
                                 {columnX(at % 7), p.firstRowY - p.rowStep * float(at / 7), 0});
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
    if (board) buildDayBoard(face, p.sideX, p.boardY, p.boardWidth, today);
    dm.todayTxt = eng::refOf(label(face, "todayTxt", "", {p.sideX, p.todayY, 0}, 26, eng::Font::SemiBold,
                                   colour::muted, dailyDepth::ui));
    dm.todayTxt->object().setActive(p.todayShown);
    pillButton(face, "playToday", "ic_play", "PLAY TODAY", {p.sideX, p.playY, 0}, 440, dailyDepth::ui,
               call(manager, "playToday"), 44);
}

}  // namespace layouts

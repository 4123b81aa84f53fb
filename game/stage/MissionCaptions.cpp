/*
 * Turns mission numbers into words and keeps two displays up to date: the bar during play, and the
 * preview listing a stage's goals. One component serves either, depending on which labels are
 * filled in, and both read their missions from the MissionSlots on the same object. The preview
 * marks a kind of goal as new by gathering the kinds in the files of all lower stages. That set is
 * kept until Vars::level changes, since update would otherwise read those files each time.
 */
#include "game/stage/MissionCaptions.h"

#include <algorithm>

#include "engine/Object.h"
#include "engine/Runtime.h"
#include "game/art/Palette.h"
#include "game/ground/Vars.h"
#include "game/rules/Missions.h"
#include "game/stage/LevelManager.h"
#include "game/stage/Levels.h"
#include "game/stage/MissionSlots.h"

namespace stage {

namespace {
// Indexed by mission number minus kColour. Entry 0 is a filler, as kindOf accepts colours from
// kColour + 1 to kColour + 7.
constexpr const char* kColourNames[8] = {"", "red", "orange", "yellow", "green", "cyan", "blue", "purple"};
// Both tables are indexed by mission number minus kDouble, so they must keep the same order and
// length.
constexpr const char* kMulti[3] = {"Double", "Triple", "Quad"};
constexpr const char* kMultiWord[3] = {"DOUBLE", "TRIPLE", "QUAD"};
}  // namespace

// All seven colours fold into one kind, so a first blue goal is not new once a red one has
// appeared. An unknown number gives 0, which the callers treat as no text.
int kindOf(int num) {
    if (num >= kScore && num <= 5) return num;
    if (num > kColour && num <= kColour + 7) return kColour;
    return 0;
}

std::string caption(const level::Mission& m) {
    const std::string n = std::to_string(m.count);
    switch (kindOf(m.num)) {
        case kScore:
            return "Score " + n;
        case kLines:
            // Gives "Clear 1 line" but "Clear 12 lines".
            return "Clear " + n + (m.count == 1 ? " line" : " lines");
        case kColour:
            return "Clear " + n + " " + kColourNames[m.num - kColour];
        case 0:
            return "";
        default:
            return std::string(kMulti[m.num - kDouble]) + " \u00d7" + n;
    }
}

std::string word(int num) {
    switch (kindOf(num)) {
        case kScore:
            return "SCORE";
        case kLines:
            return "LINES";
        case kColour: {
            std::string w = kColourNames[num - kColour];
            // Plain letter arithmetic, which holds only while the colour names are lowercase a to
            // z: 'r' - 'a' + 'A' is 'R'.
            std::transform(w.begin(), w.end(), w.begin(), [](char c) { return char(c - 'a' + 'A'); });
            return w;
        }
        case 0:
            return "";
        default:
            return kMultiWord[num - kDouble];
    }
}

std::set<int> kindsOf(const level::Level& level) {
    std::set<int> kinds;
    for (const level::Mission& m : level.missions)
        if (!m.empty() && kindOf(m.num) != 0) kinds.insert(kindOf(m.num));
    for (const auto& column : level.cubes)
        for (int code : column)
            if (level::chainsOf(code) > 0) kinds.insert(kChainKind);
    return kinds;
}

}  // namespace stage

void MissionCaptions::update() {
    const MissionSlots* slots = object().get<MissionSlots>();
    if (!slots) return;
    if (words[0]) showBar(*slots);
    if (rows[0] && object().activeSelf()) showPreview(*slots);
}

void MissionCaptions::showBar(const MissionSlots& slots) {
    const Levels* levels = Levels::Instance();
    const level::Missions now = slots.missions();
    for (size_t k = 0; k < 4; ++k) {
        eng::Label* w = words[k].get();
        if (!w) continue;
        // Shown with the slot's count, and greyed with it.
        const eng::Ref<eng::Label>& count = k == 0   ? slots.missionCountTxt_1
                                            : k == 1 ? slots.missionCountTxt_2
                                            : k == 2 ? slots.missionCountTxt_3
                                                     : slots.missionCountTxt_4;
        // The count label decides: a slot whose count is missing or hidden hides its word and its
        // score track too.
        const bool shown = count && count->object().activeSelf();
        w->object().setActive(shown);
        if (std::string text = stage::word(now[k].num); text != w->text) w->text = std::move(text);
        // A red channel below 0.9 is taken as the sign that the count has been greyed, so a change
        // of that label's colours affects this test.
        w->alpha = count && count->color.r < 0.9f ? 0.5f : 1;
        const bool score = shown && now[k].num == stage::kScore;
        if (eng::Sprite* t = track[k].get()) t->object().setActive(score);
        eng::Sprite* f = fill[k].get();
        if (!f) continue;
        f->object().setActive(score);
        if (!score) continue;
        // The target stands in the level (the slot holds 0 once it is reached).
        const int target = levels ? levels->typedLevel.missions[k].count : 0;
        const int points = game ? game->score : 0;
        // A count of 0 means the mission is done and fills the bar. A target of 0 or less also
        // fills it, which avoids dividing by zero. Otherwise 125 points of 500 give 0.25.
        const float part =
            now[k].count <= 0 || target <= 0 ? 1 : std::clamp(float(points) / float(target), 0.0f, 1.0f);
        // The width is kept above zero, and at no progress the sprite is hidden instead.
        f->width = std::max(0.001f, fillWidth * part);
        f->object().setActive(part > 0);
    }
}

void MissionCaptions::showPreview(const MissionSlots& slots) {
    const Levels* levels = Levels::Instance();
    if (!levels) return;
    if (shownLevel_ != Vars::level) {
        shownLevel_ = Vars::level;
        earlier_.clear();
        // Only a stage not yet cleared can bring something new.
        if (Vars::level > Vars::clearLevel)
            for (int stage = 1; stage < Vars::level; ++stage) {
                level::Level earlier;
                const auto text = runtime().resources().text("map/" + std::to_string(stage));
                // level::read gives a fault when it fails, so a missing or unreadable file is
                // passed over and adds no kinds.
                if (!text || level::read(*text, earlier)) continue;
                earlier_.merge(stage::kindsOf(earlier));
            }
    }
    std::vector<std::pair<std::string, bool>> lines;
    for (const level::Mission& m : slots.missions())
        if (!m.empty() && !stage::caption(m).empty())
            lines.emplace_back(stage::caption(m), isNew(stage::kindOf(m.num)));
    if (stage::kindsOf(levels->typedLevel).count(stage::kChainKind))
        lines.emplace_back("Free the chained blocks", isNew(stage::kChainKind));
    for (size_t i = 0; i < rows.size(); ++i) {
        eng::Label* row = rows[i].get();
        if (!row) continue;
        // Spare rows are hidden, and lines beyond the last row are not shown.
        row->object().setActive(i < lines.size());
        if (i >= lines.size()) continue;
        if (std::string text = (lines[i].second ? "NEW  " : "") + lines[i].first; text != row->text)
            row->text = std::move(text);
        row->color = lines[i].second ? art::palette::gold : art::palette::text;
    }
    if (eng::Sprite* c = card.get()) {
        // The floor of 1 keeps the unsigned subtraction from wrapping when there are no lines.
        // With 3 lines and a rowStep of 40 the card grows by 80 and its centre drops by 40, so its
        // top edge stays in place.
        const float extra = rowStep * float(std::max<size_t>(lines.size(), 1) - 1);
        c->height = cardHeight + extra;
        c->object().position.y = -extra / 2;
    }
}

bool MissionCaptions::isNew(int kind) {
    // On a stage already cleared nothing is marked new, which is why earlier_ may stay empty
    // there.
    return Vars::level > Vars::clearLevel && !earlier_.count(kind);
}

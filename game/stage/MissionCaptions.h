#pragma once
#include <array>
#include <set>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Widgets.h"
#include "game/rules/Level.h"

class LevelManager;
class MissionSlots;

namespace stage {

// The kinds of goal a player meets: each mission number's, every colour mission being one kind, and
// chained cells to free. 0: a number nothing counts.
constexpr int kChainKind = 100;
int kindOf(int num);
// What a mission asks, in a few words: "Score 150", "Clear 6 lines", "Clear 8 red", "Double ×3";
// empty for a number nothing counts.
std::string caption(const level::Mission& m);
// The word under a slot's count in the mission bar: "SCORE", "LINES", "RED", "DOUBLE", ...
std::string word(int num);
// The kinds of goal of a level: its missions' and, if its board holds chains, the chains'.
std::set<int> kindsOf(const level::Level& level);

}  // namespace stage

// Words for the missions, on the object of the mission bar or of the mission preview, beside the
// slots it reads (a MissionSlots on the same object). The bar gets a word under each slot's count and
// a thin bar under the score mission that fills from 0 to its target as the score rises; the preview
// lists each mission's caption, "Free the chained blocks" when the board has chains, and marks NEW the
// kinds of goal that no earlier stage has shown.
class MissionCaptions : public eng::Component {
public:
    // --- set in the screen layout
    eng::Ref<LevelManager> game;
    // The bar: per slot, its word, and the score mission's progress (its track and its fill).
    std::array<eng::Ref<eng::Label>, 4> words;
    std::array<eng::Ref<eng::Sprite>, 4> track, fill;
    float fillWidth = 0;
    // The preview: one row per caption, the card behind them (it grows with the rows).
    std::array<eng::Ref<eng::Label>, 5> rows;
    eng::Ref<eng::Sprite> card;
    float cardHeight = 0, rowStep = 0;

    void update() override;

private:
    void showBar(const MissionSlots& slots);
    void showPreview(const MissionSlots& slots);
    // Whether a kind of goal first shows on the current stage, still uncleared: the kinds of the
    // stages before it, read once for each stage this screen opens.
    bool isNew(int kind);

    int shownLevel_ = -1;
    std::set<int> earlier_;
};

/*
 * Chooses the next move for a board held as a 64-bit mask, where a cell's bit is 8 times its first
 * index plus its second. One player takes the first piece that fits. The other runs a beam search
 * over the orders and places in which the hand can be played, rates each resulting board with
 * judge(), and returns only the first move of the best line found. The search works in the member
 * buffers frontier_ and children_, so one AutoPlayer must not run two searches at the same time.
 */
#include "game/auto/AutoPlayer.h"

#include <algorithm>
#include <cstring>

namespace autoplay {

namespace {

// Anchors of a free run of three cells along the second index.
constexpr Mask run3B(Mask e) {
    return e & downB(e) & downB(downB(e));
}

// Chain values are stored as four bit planes, so a cell set in planes 0 and 2 adds 1 + 4 = 5.
int chainSum(const Position& p, Mask cells) {
    int n = 0;
    for (int k = 0; k < 4; ++k) n += count(p.chainBits[size_t(k)] & cells) << k;
    return n;
}

// The board mirrored on its diagonal: second-index lines become bytes.
constexpr Mask transpose(Mask m) {
    // Three rounds of masked swaps exchange 4 x 4 blocks, then 2 x 2 blocks, then single cells
    // across the diagonal. Bit 1 (indices 0, 1) ends at bit 8 (indices 1, 0).
    Mask t = 0x0f0f0f0f00000000 & (m ^ (m << 28));
    m ^= t ^ (t >> 28);
    t = 0x3333000033330000 & (m ^ (m << 14));
    m ^= t ^ (t >> 14);
    t = 0x5500550055005500 & (m ^ (m << 7));
    m ^= t ^ (t >> 7);
    return m;
}

// The most neighbouring parallel lines that lack the very same one to three cells: one piece over
// those cells finishes them all at once, which is what a multi-line mission wants.
int alignedNearLines(Mask filled) {
    int best = 0;
    for (const Mask m : {filled, transpose(filled)}) {
        int run = 0;
        unsigned previous = 0;
        for (int i = 0; i < 8; ++i) {
            const unsigned free = unsigned(~(m >> (8 * i)) & 0xFF);
            const int n = std::popcount(free);
            if (n < 1 || n > 3) {
                run = 0;
                continue;
            }
            // Three adjacent lines that all lack just cells 2 and 3 give a run of 3. The test on
            // `run` matters because `previous` is not cleared when a full or too empty line breaks
            // the run.
            run = free == previous && run > 0 ? run + 1 : 1;
            previous = free;
            best = std::max(best, run);
        }
    }
    return best;
}

// Compares the boards only; the caller must also check that the same slots have been used.
bool sameState(const Position& a, const Position& b) {
    if (a.filled != b.filled || a.score != b.score || a.chainBits != b.chainBits) return false;
    for (size_t k = 0; k < a.missions.size(); ++k)
        if (a.missions[k].count != b.missions[k].count) return false;
    return true;
}

}  // namespace

std::optional<Move> PlainPlayer::choose(const Position& position, const Hand& hand) {
    for (int slot = 0; slot < 3; ++slot) {
        if (hand[size_t(slot)] == 0) continue;
        const Mask anchors = fittingAnchors(shape(hand[size_t(slot)]), position.filled);
        if (!anchors) continue;
        // The lowest set bit has the smallest first index, then the smallest second: bit 19
        // becomes 2, 3.
        const int bit = std::countr_zero(anchors);
        return Move{slot, bit / 8, bit % 8};
    }
    return std::nullopt;
}

// Higher is better. `pointsGained` is the total since the search began, while the other terms look
// only at the board as it stands, so boards reached by different orders compare fairly.
double AutoPlayer::judge(const Position& p, int pointsGained) const {
    const Mask f = p.filled, e = ~f;
    double v = w_.empty * count(e);
    const Mask neighbours = (e << 8) | (e >> 8) | upB(e) | downB(e);
    // A hole is a free cell with no free neighbour on its four sides.
    v -= w_.hole * count(e & ~neighbours);
    // Free/filled boundaries inside the board, along both indices.
    v -= w_.edge * (count((e ^ (e >> 8)) & (kAll >> 8)) + count((e ^ (e >> 1)) & ~lineB(7)));

    // Each room bonus below is given once if the space exists anywhere, however many places there
    // are.
    const Mask r3 = run3B(e);
    if (r3 & (r3 >> 8) & (r3 >> 16)) v += w_.square3;
    if (r3 & downB(downB(downB(e))) & downB(downB(downB(downB(e))))) v += w_.bar5;
    if (e & (e >> 8) & (e >> 16) & (e >> 24) & (e >> 32)) v += w_.bar5;
    const Mask r2 = e & downB(e);
    if (r2 & (r2 >> 8)) v += w_.square2;
    // The four five-cell corners, each a run of three along each index sharing one end cell.
    const Mask a3 = e & (e >> 8) & (e >> 16);
    const Mask box3 = shape(8).anchors;
    // Each corner shape that still fits somewhere adds one bonus, so this term counts from 0 to 4.
    v += w_.corner5 * ((((a3 >> 2) & (r3 >> 16) & box3) != 0) + ((a3 & (r3 >> 16) & box3) != 0) +
                       ((r3 & (a3 >> 2) & box3) != 0) + ((r3 & a3 & box3) != 0));

    v += w_.points * pointsGained;
    if (!p.hasMissions) return v;

    int linesAtOnce = 0;  // the most lines an open multi-line mission wants at once
    for (size_t k = 0; k < p.missions.size(); ++k) {
        const level::Mission& m = p.missions[k];
        // Skipping finished missions also keeps the score term below from dividing by zero.
        if (m.count <= 0) continue;
        if (m.num == stage::kScore) {
            // Charges the share still missing: a target of 1000 with a score of 250 costs 0.75 of
            // the weight.
            v -= w_.scoreLeft * double(m.count - std::min(p.score, m.count)) / m.count;
        } else if (m.num == stage::kLines) {
            v -= w_.lineLeft * m.count;
        } else if (m.num >= stage::kDouble && m.num <= stage::kDouble + 2) {
            v -= w_.multiLeft * m.count;
            // The three multi-line missions want 2, 3 and 4 lines at once, in order of their
            // numbers.
            linesAtOnce = std::max(linesAtOnce, m.num - stage::kDouble + 2);
        } else if (m.num > stage::kColour && m.num <= stage::kColour + 7) {
            v -= w_.colourLeft * m.count;
            v -= w_.chainOnColour * chainSum(p, p.colour[size_t(m.num - stage::kColour)] & f);
        }
    }
    // Near lines beyond what the widest open mission asks for earn nothing more.
    if (linesAtOnce) v += w_.nearLine * std::min(alignedNearLines(f), linesAtOnce);
    return v;
}

std::optional<Move> AutoPlayer::choose(const Position& position, const Hand& hand) {
    if (auto move = search(position, hand, w_.beam)) return move;
    return std::nullopt;
}

// `beam` must be at least 1, since the best node is read from the front of the kept ones. The
// result is empty when the hand is empty or no piece fits.
std::optional<Move> AutoPlayer::search(const Position& position, const Hand& hand, int beam) {
    int remaining = 0;
    for (int piece : hand) remaining += piece != 0;
    frontier_.clear();
    frontier_.push_back(Node{position, 0, 0, 0, -1, -1, 0});
    const Node* best = nullptr;
    for (int depth = 0; depth < remaining; ++depth) {
        children_.clear();
        for (const Node& node : frontier_) {
            for (int slot = 0; slot < 3; ++slot) {
                const int num = hand[size_t(slot)];
                if (num == 0 || (node.used >> slot & 1)) continue;
                // Two equal pieces on offer lead to the same boards: try the first one only.
                bool repeat = false;
                for (int before = 0; before < slot; ++before)
                    repeat |= hand[size_t(before)] == num && !(node.used >> before & 1);
                if (repeat) continue;
                const ShapeMasks& s = shape(num);
                for (Mask anchors = fittingAnchors(s, node.pos.filled); anchors; anchors &= anchors - 1) {
                    const int bit = std::countr_zero(anchors);
                    Node child{node.pos,  0,           node.points,          uint8_t(node.used | 1 << slot),
                               node.slot, node.anchor, int(children_.size())};
                    // Only the first placement is recorded; deeper children inherit it from their
                    // parent, because that is the move to return.
                    if (depth == 0) {
                        child.slot = int8_t(slot);
                        child.anchor = int8_t(bit);
                    }
                    const PlaceResult r = place(child.pos, s, s.base << bit);
                    child.points += r.points;
                    // A win ends the search: the quickest one found is taken.
                    if (child.pos.won()) return Move{child.slot, child.anchor / 8, child.anchor % 8};
                    child.value = judge(child.pos, child.points);
                    children_.push_back(child);
                }
            }
        }
        if (children_.empty()) break;
        auto better = [](const Node& a, const Node& b) {
            return a.value != b.value ? a.value > b.value : a.order < b.order;
        };
        // Sorts up to four times the beam, so that duplicates dropped below can be replaced: a
        // beam of 8 looks at the best 32 children.
        const size_t keep = std::min(children_.size(), size_t(beam) * 4);
        std::partial_sort(children_.begin(), children_.begin() + std::ptrdiff_t(keep), children_.end(),
                          better);
        frontier_.clear();
        for (size_t i = 0; i < keep && int(frontier_.size()) < beam; ++i) {
            const Node& c = children_[i];
            bool seen = false;
            // Children come best first, so the first of equal states is the one kept. Equal boards
            // with different pieces left stay apart.
            for (const Node& kept : frontier_) seen |= kept.used == c.used && sameState(kept.pos, c.pos);
            if (!seen) frontier_.push_back(c);
        }
        // If the next depth yields no children, the loop stops before frontier_ is cleared, so
        // this pointer still holds the best line so far.
        best = &frontier_.front();
        if (depth + 1 < remaining && beam < 64) {
            // Lines of play that cannot place the rest of the set lose; look wider before settling.
            bool anyContinues = false;
            for (const Node& node : frontier_) {
                for (int slot = 0; slot < 3 && !anyContinues; ++slot) {
                    const int num = hand[size_t(slot)];
                    if (num != 0 && !(node.used >> slot & 1) && fitsAnywhere(node.pos, num))
                        anyContinues = true;
                }
                if (anyContinues) break;
            }
            // Starts again from the original position and the whole hand. A beam of 8 retries once
            // at 64, where the limit above stops further widening.
            if (!anyContinues) return search(position, hand, beam * 8);
        }
    }
    if (!best) return std::nullopt;
    return Move{best->slot, best->anchor / 8, best->anchor % 8};
}

}  // namespace autoplay

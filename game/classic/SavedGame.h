#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/rules/Game.h"
#include "game/rules/Record.h"

// A game in progress as it is kept between runs: the game's value (the rules library's) with its mode,
// and nothing of what is on its way (a save taken during a clear holds the board as it will be when the
// clear ends). One file per mode in the data folder, written with the atomic writer of the saved values.
struct SavedGame : rules::Game {
    using Piece = rules::Piece;

    std::string mode = "classic";  // "classic" or "stage"

    bool operator==(const SavedGame&) const = default;

    std::string toJson() const;
    // The game in `text`, or nothing with `why` saying what is wrong: not JSON, cut short, values out
    // of range, or written by a build with another shape catalogue or format.
    static std::optional<SavedGame> fromJson(const std::string& text, std::string& why);

    // The file of a mode's game in the data folder.
    static std::string fileName(const std::string& mode);
    // Writes the game at once, atomically. False (after a log line) when it could not be written.
    bool write(const std::string& folder) const;
    // Why a readable game cannot be played again (say, its level file changed), or nothing.
    using Refusal = std::function<std::optional<std::string>(const SavedGame&)>;
    // The waiting game of `mode`. A damaged or mismatched file, or one that `refuse` gives a reason
    // against, is moved aside with a log line, and nothing is returned, so a new game starts.
    static std::optional<SavedGame> read(const std::string& folder, const std::string& mode,
                                         const Refusal& refuse = {});
    // The waiting game of `mode` as `read` would take it, without touching any file: nothing when the
    // copy it would take cannot be read or `refuse` gives a reason against it.
    static std::optional<SavedGame> peek(const std::string& folder, const std::string& mode,
                                         const Refusal& refuse = {});
    static bool waiting(const std::string& folder, const std::string& mode, const Refusal& refuse = {});
    static void discard(const std::string& folder, const std::string& mode);
};

using rules::digestOf;

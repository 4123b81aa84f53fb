#pragma once
#include <optional>
#include <string>

namespace eng {

// Replaces `path` with `text` so that a crash, a kill or a full disk at any moment leaves either the
// old file or the new one: a temporary file in the same folder, fsync, rename, fsync of the folder.
// With a `backup` path, the file being replaced stays there (as a second link, so a complete file is
// in place at every instant). Returns what went wrong, or nothing.
std::optional<std::string> writeFileAtomically(const std::string& path, const std::string& text,
                                               const std::string& backup = "");

// The whole file, or nothing when it cannot be read.
std::optional<std::string> readFile(const std::string& path);

}  // namespace eng

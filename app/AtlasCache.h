#pragma once
// The drawn atlas kept in the user's cache folder, so that a start reads it back instead of drawing
// it. One file per key; the key names everything the pictures depend on (the build, the fonts, the
// density and the sizes the screens show sprites at). A file that is missing, of another key, cut
// short or damaged in any byte is ignored: the atlas is drawn and the file written again.
#include <functional>
#include <string>
#include <vector>

#include "game/art/Art.h"

namespace app {

// The key of an atlas drawn for `pixelsPerUnit` and `showing` with the fonts in `fontDir` by this build.
std::string atlasKey(float pixelsPerUnit, const art::Showing& showing, const std::string& fontDir);

class AtlasCache {
public:
    AtlasCache(std::string dir, std::string key);

    // Hands each sprite to `take` as it is read. False when there is no sound file for the key; `take`
    // may have been given some sprites by then, which the caller must throw away.
    bool read(const std::function<void(art::SpriteArt&&)>& take) const;
    // Replaces the file (through a temporary one, so a reader never sees half of it); false on failure.
    bool write(const std::vector<art::SpriteArt>& sprites) const;

    const std::string& path() const { return path_; }

private:
    std::string dir_, key_, path_;
};

// The synthesised cues, kept beside the atlas in the same way: keyed by the build and the sample rate.
class CueCache {
public:
    CueCache(const std::string& dir, int sampleRate);
    // The cues, or nothing when there is no sound file for this build and rate.
    std::vector<eng::SoundData> read() const;
    bool write(const std::vector<eng::SoundData>& cues) const;
    const std::string& path() const { return path_; }

private:
    std::string dir_, key_, path_;
};

}  // namespace app

#pragma once
// The drawn atlas kept in the user's cache folder, so that a start reads it back instead of drawing
// it. One file per key; the key names everything the pictures depend on (the build, the fonts, the
// density and the sizes the screens show sprites at). The file starts with an index of its sprites,
// so that a start reads only the index and each picture is read when it is first shown. An index that
// is missing, of another key, cut short or damaged in any byte is ignored (the atlas is drawn and the
// file written again); so is a damaged picture, which is then drawn alone.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/art/Art.h"

namespace app {

// The key of an atlas drawn for `pixelsPerUnit` and `showing` with the fonts in `fontDir` by this build.
std::string atlasKey(float pixelsPerUnit, const art::Showing& showing, const std::string& fontDir);

class AtlasCache {
public:
    AtlasCache(std::string dir, std::string key);

    // A sprite in the file: everything but its pixels (its image is sized, and empty), where they are,
    // and a hash of each band of its rows (see bandRows).
    struct Entry {
        art::SpriteArt sprite;
        uint64_t offset = 0, size = 0;
        std::vector<uint64_t> hashes;
    };
    // The rows of a picture `width` pixels wide that one hash covers: a band the processor's cache
    // holds while it is read, checked and put in place, and that a thread of its own can take.
    static int bandRows(int width);
    // The file's index, or nothing when there is no sound file for the key.
    std::optional<std::vector<Entry>> index() const;
    // Reads the pixels of one sprite into `image`; false when they are not there or damaged.
    bool load(const Entry& entry, eng::Image& image) const;
    // The same into rows `pitch` bytes apart (a texture's memory); what is written there on failure is
    // of no use. A big picture is read by bands on several threads; `placed(first, count)` is called
    // (on the thread that read it) as soon as each band's rows are in place.
    using Placed = std::function<void(int first, int count)>;
    bool load(const Entry& entry, uint8_t* rgba, int pitch, const Placed& placed = {}) const;
    // Replaces the file (through a temporary one, so a reader never sees half of it); false on failure.
    bool write(const std::vector<art::SpriteArt>& sprites) const;
    // The pictures (numbered as in the index, below `pictures`) the first frame of `screen` showed,
    // as an earlier start kept them beside this file, so that a start can read them before it asks;
    // none when none were kept or what was kept is damaged.
    std::vector<uint32_t> firstShown(const std::string& screen, std::size_t pictures) const;
    bool keepFirstShown(const std::string& screen, const std::vector<uint32_t>& shown) const;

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

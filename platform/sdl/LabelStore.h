#pragma once
// The labels a window showed first, kept in the cache folder: the next start reads its first
// screen's text back instead of opening the fonts and rendering it. The file starts with an index, so
// a start reads only that, and each label's pixels when the label is first shown. A file of another
// key (build, fonts), cut short or damaged in any byte is not believed, and neither is a damaged label.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {
class CacheBlocks;
}

namespace plat {

class LabelStore {
public:
    // A label's picture: ARGB8888, `width * 4` bytes a row, rows end to end.
    struct Label {
        std::string name;
        int width = 0, height = 0;
        std::vector<uint8_t> argb;
    };

    // The store in `dir` for `key`; empty when there is none that can be believed.
    LabelStore(const std::string& dir, std::string key);
    ~LabelStore();
    LabelStore(const LabelStore&) = delete;
    LabelStore& operator=(const LabelStore&) = delete;

    bool has(const std::string& name) const { return index_.count(name) > 0; }
    bool empty() const { return index_.empty(); }
    // The label of that name into `out`; false when it is not kept or its pixels are damaged.
    bool read(const std::string& name, Label& out) const;
    // The size of the label of that name; false when it is not kept.
    bool size(const std::string& name, int& width, int& height) const;
    // Its pixels straight into `argb` (a texture's memory, rows end to end); false when it is not kept
    // or they are damaged, and what is written there then is of no use.
    bool read(const std::string& name, uint8_t* argb) const;
    // Replaces the store with these labels; false when it could not be written.
    bool write(const std::vector<Label>& labels) const;
    const std::string& path() const { return path_; }

private:
    struct Entry {
        int width = 0, height = 0;
        uint64_t offset = 0, hash = 0;
    };
    std::string dir_, key_, path_;
    std::unordered_map<std::string, Entry> index_;
    // The file the index was read from, held open: each label is one read of it, and a file put in
    // its place meanwhile is not mistaken for it.
    std::unique_ptr<eng::CacheBlocks> file_;
};

}  // namespace plat

#pragma once
#include <map>
#include <string>

#include "engine/Component.h"

namespace eng {

// A sound the backend has loaded.
struct AudioClip {
    std::string name;
    int sound = -1;  // backend id
    double length = 0;
};

// The clips the backend has loaded, by name.
class Sounds {
public:
    // Null when no clip has that name.
    const AudioClip* clip(const std::string& name) const;
    void addClip(const AudioClip& clip);

protected:
    Sounds() = default;
    ~Sounds() = default;
    std::map<std::string, AudioClip> clips_;
};

// Plays a clip once from its object.
class AudioSource : public Component {
public:
    const AudioClip* clip = nullptr;
    float volume = 1;
    bool loop = false;
    void play();
};

}  // namespace eng

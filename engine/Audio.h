#pragma once
#include <string>

#include "engine/Component.h"

namespace eng {

// A sound the backend has loaded.
struct AudioClip {
    std::string name;
    int sound = -1;  // backend id
    double length = 0;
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

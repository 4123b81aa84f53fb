#pragma once
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Widgets.h"

// The effect of a chain breaking: three frames of 0.2 s each, then the effect removes itself.
class breakChine : public eng::Component {
public:
    int num = 1;                // the next frame
    eng::Ref<eng::Sprite> img;  // shows the frames; set by the effect's template

    void awake() override;
    void motion();
    const eng::MethodTable* methods() const override;
};

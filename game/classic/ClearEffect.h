#pragma once
#include "engine/Component.h"

// A short-lived effect object that removes itself 0.6 s after it is created.
class ClearEffect : public eng::Component {
public:
    void awake() override;
    void remove();
    const eng::MethodTable* methods() const override;
};

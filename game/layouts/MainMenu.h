#pragma once
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Widgets.h"

// The controller of the start screen: the first start of the process when it opens first, and the way
// into the classic game.
class MainMenu : public eng::Component {
public:
    eng::Ref<eng::Object> bg;
    eng::Ref<eng::Label> bestTxt;  // filled at start: the saved values are loaded after the layout

    void awake() override;
    void start() override;
    void classicMode();

    const eng::MethodTable* methods() const override;
};

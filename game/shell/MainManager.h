#pragma once
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Widgets.h"

// The controller of the menu screen "MAIN", on the object named "MainManager": the way into the
// classic game.
class MainManager : public eng::Component {
public:
    eng::Ref<eng::Object> bg;
    eng::Ref<eng::Label> bestTxt;  // filled at start: the saved values are loaded after the layout

    void start() override;
    void onResize() override;
    void classicMode();

    const eng::MethodTable* methods() const override;
};

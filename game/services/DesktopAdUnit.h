#pragma once
#include "engine/Component.h"
#include "game/services/DesktopAdClient.h"

// What every desktop ad has in common: a load that answers after the client's delay, on the game
// clock, with success or the failure the client is set to.
class DesktopAdUnit : public eng::Component {
public:
    bool loading() const { return loading_; }
    const eng::MethodTable* methods() const override;

protected:
    explicit DesktopAdUnit(DesktopAdClient::Unit unit) : unit_(unit) {}
    // A new load replaces one still under way.
    void startLoad();
    virtual void loadFinished(bool loaded) = 0;
    DesktopAdClient* client() const;

private:
    void finishLoad();
    DesktopAdClient::Unit unit_;
    bool loading_ = false;
};

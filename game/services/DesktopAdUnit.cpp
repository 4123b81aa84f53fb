/*
 * Gives desktop ads a shared load cycle: startLoad queues finishLoad after the client's delay, and
 * finishLoad hands success or failure to loadFinished.
 */
#include "game/services/DesktopAdUnit.h"

#include "engine/Object.h"

const eng::MethodTable* DesktopAdUnit::methods() const {
    static const eng::MethodTable table{eng::method("finishLoad", &DesktopAdUnit::finishLoad)};
    return &table;
}

DesktopAdClient* DesktopAdUnit::client() const {
    eng::Object* parent = object().parent();
    return parent ? parent->get<DesktopAdClient>() : nullptr;
}

void DesktopAdUnit::startLoad() {
    // Drops a pending answer, so two quick requests give one result, timed from the second.
    cancelInvoke("finishLoad");
    loading_ = true;
    DesktopAdClient* c = client();
    invoke("finishLoad", c ? c->loadDelay : 1.0);
}

void DesktopAdUnit::finishLoad() {
    loading_ = false;
    DesktopAdClient* c = client();
    // Without a client on the parent, the load counts as failed.
    loadFinished(c && !c->fails(unit_));
}

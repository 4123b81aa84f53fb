/*
 * On waking, sets a timer that destroys the whole object, not just this component.
 */
#include "game/classic/ClearEffect.h"

#include "engine/Object.h"

void ClearEffect::awake() {
    invoke("remove", 0.6);
}

void ClearEffect::remove() {
    object().destroy();
}

const eng::MethodTable* ClearEffect::methods() const {
    // The name here must match the string awake passes to invoke.
    static const eng::MethodTable table{eng::method("remove", &ClearEffect::remove)};
    return &table;
}

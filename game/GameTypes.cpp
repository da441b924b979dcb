/*
 * Gathers the type registrations in one call. GameContext has no Describe of its own, so it is
 * described here by name with no fields.
 */
#include "game/GameTypes.h"

#include "engine/Fields.h"
#include "game/BowAndArrow.h"
#include "game/CameraFit.h"
#include "game/CameraManager.h"
#include "game/EffectApple.h"
#include "game/GameContext.h"
#include "game/RotateArrow.h"
#include "game/TargetView.h"

void RegisterGameTypes() {
    engine::Describe<GameContext>("GameContext");
    BowAndArrow::Describe();
    RotateArrow::Describe();
    EffectApple::Describe();
    CameraManager::Describe();
    CameraFit::Describe();
    TargetView::Describe();
}

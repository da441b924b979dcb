// Tells the legacy promotion display where its buttons go while the play screen is up: the strip
// of the screen behind the archer (left of his bow, above the ground), then the ground below the
// field, where a press would not aim; the HUD's own graphics are kept clear by the display
// itself, the archer by this area.
// Cleared when the play screen goes.
#pragma once

#include <optional>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "legacy/WLTAds.h"

class PromoArea : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> archer;  // scene values: the rig, its bow, and what stands on
    engine::Ref<engine::Transform> bow;     // the ground line
    engine::Ref<engine::Transform> ground;

    // The area for this frame; none without a camera or the scene values.
    std::optional<WLTAds::ButtonArea> Area() const;

    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Describe();
};

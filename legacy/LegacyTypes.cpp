/*
 * Registers the legacy component types under their scene names; two are described here, the others
 * through their own Describe.
 */
#include "legacy/LegacyTypes.h"

#include "engine/Fields.h"
#include "legacy/Ads.h"
#include "legacy/LoadLevelUnDestroyWLT.h"
#include "legacy/WLTAds.h"
#include "legacy/WLTCheck.h"
#include "legacy/devtest/DevTests.h"

void RegisterLegacyTypes() {
    Ads::Describe();
    engine::Describe<WLTCheck>("WLTCheck");
    engine::Describe<LoadLevelUnDestroyWLT>("LoadLevelUnDestroyWLT");
    WLTAds::Describe();
    DevTests::Describe();
}

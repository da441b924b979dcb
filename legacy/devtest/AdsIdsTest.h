// Developer test: logs the legacy ad identifiers (the signature masked), switches them to the ad
// network's sample identifiers, and logs them again.
#pragma once

#include "engine/Behaviour.h"

class AdsIdsTest : public engine::Behaviour {
  public:
    void Test();
    // "AdsIdsTest: ..." lines, one per identifier.
    static void LogIds(const char* when);
};

// Developer test: opens the more-games panel of the self-promotion manager (through the host
// bridge and the SDK facade; nothing shows until a manager has started).
#pragma once

#include "engine/Behaviour.h"

class SelfAdsTest : public engine::Behaviour {
  public:
    void Test();
};

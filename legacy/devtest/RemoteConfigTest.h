// Developer test: logs the activated remote-configuration value of the key "testMap".
#pragma once

#include "engine/Behaviour.h"

class RemoteConfigTest : public engine::Behaviour {
  public:
    void Test();
};

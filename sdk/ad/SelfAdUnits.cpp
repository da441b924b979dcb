/*
 * Keeps the single registered set of self-promotion factories in a function-local static, built on
 * first use.
 */
#include "sdk/ad/SelfAdUnits.h"

namespace VelSDK::Ad {

namespace {
SelfAdUnits& Slot() {
    static SelfAdUnits units;
    return units;
}
}  // namespace

const SelfAdUnits& SelfAdUnits::Current() {
    return Slot();
}

void SelfAdUnits::Set(SelfAdUnits units) {
    Slot() = std::move(units);
}

}  // namespace VelSDK::Ad

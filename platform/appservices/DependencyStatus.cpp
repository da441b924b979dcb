/*
 * Converts dependency statuses to text and back through one table, so both directions use the same
 * spelling.
 */
#include "platform/appservices/DependencyStatus.h"

#include <array>

namespace platform {

namespace {
// Indexed by the enum's value, so the order must match DependencyStatus: UnavilableMissing is 3,
// and so is its name here.
constexpr std::array kNames = {
    "Available",           "UnavailableDisabled",   "UnavailableInvalid",
    "UnavilableMissing",   "UnavailablePermission", "UnavailableUpdaterequired",
    "UnavailableUpdating", "UnavailableOther"};
}  // namespace

const char* ToString(DependencyStatus status) {
    auto i = static_cast<size_t>(status);
    return i < kNames.size() ? kNames[i] : "UnavailableOther";
}

std::optional<DependencyStatus> ParseDependencyStatus(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<DependencyStatus>(i);
    return std::nullopt;
}

}  // namespace platform

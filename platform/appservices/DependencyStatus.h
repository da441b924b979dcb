// The answer of the app-services core's dependency check, named as the core names it.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavilableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther
};

// The status's name ("Available", "UnavilableMissing", ...).
const char* ToString(DependencyStatus status);
// The status of a name, exactly as ToString writes it; nullopt for anything else.
std::optional<DependencyStatus> ParseDependencyStatus(std::string_view name);

}  // namespace platform

// A named parameter of an analytics event, with a text, integer or floating-point value.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace platform {

// Declares one constructor for each accepted argument type, so the variant's alternative is picked
// by overload and not by a conversion.
struct Parameter {
    Parameter(std::string parameterName, std::string parameterValue)
        : name(std::move(parameterName)), value(std::move(parameterValue)) {}
    // The pointer must not be null, as std::string is built from it.
    Parameter(std::string parameterName, const char* parameterValue)
        : name(std::move(parameterName)), value(std::string(parameterValue)) {}
    Parameter(std::string parameterName, long parameterValue)
        : name(std::move(parameterName)), value(parameterValue) {}
    // Without this overload an int would be ambiguous between long and double; it is widened so
    // that integers have one stored type.
    Parameter(std::string parameterName, int parameterValue)
        : name(std::move(parameterName)), value(static_cast<long>(parameterValue)) {}
    Parameter(std::string parameterName, double parameterValue)
        : name(std::move(parameterName)), value(parameterValue) {}

    std::string name;
    std::variant<std::string, long, double> value;
};

}  // namespace platform

// The SDK's callbacks: plain callables without arguments.
#pragma once

#include <functional>

namespace VelSDK {

using Action = std::function<void()>;

}  // namespace VelSDK

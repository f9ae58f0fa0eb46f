#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lurvika {

// The value of the process environment variable `name`. An exact match of the
// name wins; otherwise the first variable whose name matches without regard to
// ASCII case, as the desktop this launcher was designed on matches names.
std::optional<std::string> GetEnvironmentVariable(std::string_view name);

} // namespace lurvika

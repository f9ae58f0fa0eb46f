#include "platform/rtl/Environment.h"

#include "platform/rtl/AnsiStrings.h"

#include <cstring>

extern char** environ;

namespace lurvika {

std::optional<std::string> GetEnvironmentVariable(std::string_view name) {
    // Scanned by hand rather than through getenv(), which would take a name
    // holding "=" as a prefix of another variable's name and value.
    if (name.empty() || environ == nullptr)
        return std::nullopt;
    const std::string upperName = UpperCaseAscii(name);
    std::optional<std::string> caseless;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view item(*entry);
        const std::size_t eq = item.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view key = item.substr(0, eq);
        if (key == name)
            return std::string(item.substr(eq + 1));
        if (!caseless && key.size() == name.size() && UpperCaseAscii(key) == upperName)
            caseless = std::string(item.substr(eq + 1));
    }
    return caseless;
}

} // namespace lurvika

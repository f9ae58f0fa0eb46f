#include "launch/FunctionsSys.h"

#include "platform/rtl/Environment.h"

namespace lurvika {

AnsiString ExpandEnvVars(std::string_view text) {
    AnsiString result(text);
    for (int pass = 0; pass < kExpandMaxPasses && !result.empty(); ++pass) {
        const std::size_t first = result.find('%');
        if (first == AnsiString::npos)
            break;
        const std::size_t second = result.find('%', first + 1);
        if (second == AnsiString::npos)
            break;
        const AnsiString pair = result.substr(first, second - first + 1);
        const std::string_view name = std::string_view(pair).substr(1, pair.size() - 2);
        const AnsiString value = GetEnvironmentVariable(name).value_or(AnsiString());
        if (!ReplaceAllIgnoreCase(result, pair, value, kExpandMaxLength))
            break;
    }
    return result;
}

} // namespace lurvika

// Command-line splitting on any text; what it gives must be made of the
// text's own characters and never more arguments than characters.
#include "platform/proc/ProcessCreation.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const lurvika::TCommandLine line = lurvika::SplitCommandLine(text);
    std::size_t length = line.Program.size();
    for (const std::string& argument : line.Arguments)
        length += argument.size();
    if (length > text.size() || line.Arguments.size() > text.size())
        std::abort();
    return 0;
}

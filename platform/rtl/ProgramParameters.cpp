/*
 * Reads the kernel's argument record for this process and splits it at each NUL byte into one
 * string per parameter, keeping their order.
 */
#include "platform/rtl/ProgramParameters.h"

#include <fstream>
#include <iterator>

namespace lurvika {

std::vector<std::string> ProgramParameters() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> params;
    std::size_t start = 0;
    // A final NUL ends the last parameter without adding an empty one, while two NULs in a row
    // still yield an empty string.
    while (start < raw.size()) {
        std::size_t end = raw.find('\0', start);
        if (end == std::string::npos)
            end = raw.size();
        params.emplace_back(raw, start, end - start);
        start = end + 1;
    }
    return params;
}

} // namespace lurvika

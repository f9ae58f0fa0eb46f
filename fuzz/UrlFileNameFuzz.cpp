// URL to cache name on any text: the name is the URL's end after its last
// "/", so it never holds one.
#include "data/FunctionsHttp.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const lurvika::AnsiString url(reinterpret_cast<const char*>(data), size);
    const lurvika::AnsiString name = lurvika::UrlFileName(url);
    if (name.find('/') != lurvika::AnsiString::npos || name.size() > url.size() ||
        url.compare(url.size() - name.size(), name.size(), name) != 0)
        std::abort();
    return 0;
}

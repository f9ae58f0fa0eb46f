// %NAME% expansion on any text, with a few variables set, one of them naming
// another and one empty.
#include "launch/FunctionsSys.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("LURVIKA_FUZZ_A", "value", 1);
    setenv("Lurvika_Fuzz_B", "%LURVIKA_FUZZ_A%", 1);
    setenv("LURVIKA_FUZZ_EMPTY", "", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lurvika::ExpandEnvVars(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

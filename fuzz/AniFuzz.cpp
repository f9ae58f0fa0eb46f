// The animated-cursor reader on any bytes.
#include "FuzzSupport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/AniReader.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        // Only EInvalidGraphic is swallowed, as bytes that are no animated cursor; any other
        // exception leaves the function and ends the run as a finding.
        lurvika::ReadAni("fuzz.ani", QByteArray(reinterpret_cast<const char*>(data),
                                                static_cast<qsizetype>(size)));
    } catch (const lurvika::EInvalidGraphic&) {
    }
    return 0;
}

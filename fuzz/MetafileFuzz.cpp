// The metafile path on any bytes, as both kinds: the header checks, the
// helper in its bounded child process, and the drawing of what it gives back.
#include "FuzzSupport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Metafile.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::string path = fuzz::WriteScratch("fuzz.metafile", fuzz::AsText(data, size));
    try {
        lurvika::RenderEmf("fuzz.emf", path, bytes);
    } catch (const lurvika::EInvalidGraphic&) {
    }
    try {
        lurvika::RenderWmf("fuzz.wmf", path, bytes);
    } catch (const lurvika::EInvalidGraphic&) {
    }
    return 0;
}

// The picture loader on any file: the first byte chooses the extension, in
// upper or lower case, the rest is the file.
#include "FuzzSupport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/PictureFormats.h"
#include "platform/vcl/Graphics.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const kExtensions[] = {"bmp", "ico", "jpg", "jpeg", "png",
                                              "gif", "wmf", "emf", "ani",  "txt"};
    constexpr std::size_t kCount = sizeof kExtensions / sizeof kExtensions[0];
    if (size == 0)
        return 0;
    std::string extension = kExtensions[data[0] % kCount];
    if (data[0] / kCount % 2 == 1)
        for (char& c : extension)
            c = static_cast<char>(c - 'a' + 'A');
    const std::string path =
        fuzz::WriteScratch("picture." + extension, fuzz::AsText(data + 1, size - 1));
    try {
        lurvika::LoadPictureFromFile(path);
    } catch (const lurvika::EInvalidGraphic&) {
    }
    try { // as a stretched background: large pictures are decoded smaller
        lurvika::LoadPictureFromFile(path, QSize(3, 2));
    } catch (const lurvika::EInvalidGraphic&) {
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    lurvika::PictureEndsWhole(lurvika::TPictureFormat::Jpeg, bytes);
    lurvika::PictureEndsWhole(lurvika::TPictureFormat::Gif, bytes);
    try {
        lurvika::LoadPngFromFile(path);
    } catch (const lurvika::EInvalidGraphic&) {
    }
    return 0;
}

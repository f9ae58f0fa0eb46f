#include "platform/rtl/PictureFormats.h"

namespace lurvika {

std::string PictureExtensionOf(std::string_view fileName) {
    const std::size_t sep = fileName.find_last_of("\\/");
    const std::string_view name =
        sep == std::string_view::npos ? fileName : fileName.substr(sep + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string ext(name.substr(dot + 1));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

std::optional<TPictureFormat> PictureFormatOf(std::string_view fileName) {
    const std::string ext = PictureExtensionOf(fileName);
    if (ext == "bmp")
        return TPictureFormat::Bitmap;
    if (ext == "ico")
        return TPictureFormat::Icon;
    if (ext == "wmf")
        return TPictureFormat::Wmf;
    if (ext == "emf")
        return TPictureFormat::Emf;
    if (ext == "jpg" || ext == "jpeg")
        return TPictureFormat::Jpeg;
    if (ext == "png")
        return TPictureFormat::Png;
    if (ext == "gif")
        return TPictureFormat::Gif;
    if (ext == "ani")
        return TPictureFormat::Ani;
    return std::nullopt;
}

std::optional<TPictureFormat> SniffPictureFormat(std::string_view head) {
    const auto at = [&](std::size_t offset, std::string_view magic) {
        return head.size() >= offset + magic.size() && head.substr(offset, magic.size()) == magic;
    };
    using namespace std::string_view_literals;
    if (at(0, "\x89PNG\r\n\x1a\n"sv))
        return TPictureFormat::Png;
    if (at(0, "\xFF\xD8\xFF"sv))
        return TPictureFormat::Jpeg;
    if (at(0, "GIF87a"sv) || at(0, "GIF89a"sv))
        return TPictureFormat::Gif;
    if (at(0, "BM"sv))
        return TPictureFormat::Bitmap;
    if (at(0, "\0\0\1\0"sv) || at(0, "\0\0\2\0"sv))
        return TPictureFormat::Icon;
    if (at(0, "RIFF"sv) && at(8, "ACON"sv))
        return TPictureFormat::Ani;
    if (at(0, "\xD7\xCD\xC6\x9A"sv) || at(0, "\1\0\x09\0"sv) || at(0, "\2\0\x09\0"sv))
        return TPictureFormat::Wmf;
    if (at(0, "\1\0\0\0"sv) && at(40, " EMF"sv))
        return TPictureFormat::Emf;
    return std::nullopt;
}

std::string_view PictureFormatName(TPictureFormat format) {
    switch (format) {
    case TPictureFormat::Bitmap:
        return "BMP";
    case TPictureFormat::Icon:
        return "ICO";
    case TPictureFormat::Wmf:
        return "WMF";
    case TPictureFormat::Emf:
        return "EMF";
    case TPictureFormat::Jpeg:
        return "JPEG";
    case TPictureFormat::Png:
        return "PNG";
    case TPictureFormat::Gif:
        return "GIF";
    case TPictureFormat::Ani:
        return "ANI";
    }
    return "picture";
}

} // namespace lurvika

/*
 * Recognises picture formats by file-name extension and by leading magic bytes, names them, and
 * checks whether JPEG and GIF data run to a proper end. The two end checks walk the stream's own
 * structure, while every other format counts as whole. None of these functions reads a file; each
 * works on a name or on bytes already in memory.
 */
#include "platform/rtl/PictureFormats.h"

#include <cstddef>

namespace lurvika {

std::string PictureExtensionOf(std::string_view fileName) {
    // Only the last path component is searched for a dot, so a dot in a folder name, as in
    // "a.b\c", gives no extension, and "photo.JPG" gives "jpg".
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
    // Both tags must match, so a RIFF file of another kind falls through to the later checks.
    if (at(0, "RIFF"sv) && at(8, "ACON"sv))
        return TPictureFormat::Ani;
    if (at(0, "\xD7\xCD\xC6\x9A"sv) || at(0, "\1\0\x09\0"sv) || at(0, "\2\0\x09\0"sv))
        return TPictureFormat::Wmf;
    if (at(0, "\1\0\0\0"sv) && at(40, " EMF"sv))
        return TPictureFormat::Emf;
    return std::nullopt;
}

namespace {

std::size_t Byte(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]);
}

// From the start of the image to its end-of-image marker, segment by
// segment; entropy-coded data runs to the next marker that is neither a
// stuffed zero nor a restart. Bytes after the end marker are allowed.
bool JpegEndsWhole(std::string_view b) {
    if (b.size() < 4 || Byte(b, 0) != 0xFF || Byte(b, 1) != 0xD8)
        return true; // not a JPEG: its reader has refused it already
    std::size_t at = 2;
    for (;;) {
        // Decoders step over stray bytes between segments; so does this.
        at = b.find('\xFF', at);
        if (at == std::string_view::npos)
            return false;
        // A run of 0xFF bytes is fill before a marker; the byte after the run is the marker code.
        while (at < b.size() && Byte(b, at) == 0xFF)
            ++at;
        if (at >= b.size())
            return false;
        const std::size_t marker = Byte(b, at++);
        if (marker == 0xD9)
            return true;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue; // no length follows
        if (at + 2 > b.size())
            return false;
        // The two-byte big-endian length counts itself but not the marker, so at + length is the
        // byte after the segment; a length below 2 is malformed.
        const std::size_t length = Byte(b, at) << 8 | Byte(b, at + 1);
        if (length < 2 || at + length > b.size())
            return false;
        at += length;
        // After a start-of-scan header (0xDA), the entropy-coded data follows with no length, so
        // it is searched for its end.
        if (marker != 0xDA)
            continue;
        for (;;) { // the scan's data
            const std::size_t ff = b.find('\xFF', at);
            if (ff == std::string_view::npos)
                return false;
            std::size_t next = ff + 1;
            while (next < b.size() && Byte(b, next) == 0xFF)
                ++next;
            if (next >= b.size())
                return false;
            const std::size_t code = Byte(b, next);
            // A stuffed zero or a restart marker stays inside the scan; any other marker ends it,
            // and the outer loop resumes at its first 0xFF to read it.
            if (code == 0x00 || (code >= 0xD0 && code <= 0xD7)) {
                at = next + 1;
                continue;
            }
            at = ff;
            break;
        }
    }
}

// Block by block to the trailer. Some writers leave the trailer out, so a
// file that ends between blocks, after a whole image, counts as whole too.
bool GifEndsWhole(std::string_view b) {
    if (b.size() < 13 || b.substr(0, 4) != "GIF8")
        return true;
    // The table is present when bit 7 is set, and its size is 3 × 2^(n+1) bytes for the low three
    // bits n: flags 0x87 give 3 × 256 = 768.
    const auto colourTable = [](std::size_t flags) {
        return (flags & 0x80) != 0 ? 3 * (std::size_t{2} << (flags & 7)) : 0;
    };
    std::size_t at = 13 + colourTable(Byte(b, 10));
    // Sub-blocks are length-prefixed and end with a zero length; at may step past the end, which
    // the next pass catches as a truncation.
    const auto skipSubBlocks = [&] {
        for (;;) {
            if (at >= b.size())
                return false;
            const std::size_t length = Byte(b, at++);
            if (length == 0)
                return true;
            at += length;
        }
    };
    bool image = false;
    for (;;) {
        // Running out exactly at a block boundary after at least one image counts as whole;
        // overshooting the end means a truncated block.
        if (at >= b.size())
            return image && at == b.size();
        const std::size_t block = Byte(b, at++);
        if (block == 0x3B)
            return true;
        if (block == 0x21) { // an extension: its label, then its data
            ++at;
            if (!skipSubBlocks())
                return false;
        } else if (block == 0x2C) { // an image: its descriptor, colours, data
            if (at + 9 > b.size())
                return false;
            // The nine descriptor bytes hold the flags in their last position, followed by the
            // local colour table and the one-byte LZW code size.
            at += 9 + colourTable(Byte(b, at + 8)) + 1; // and the code size
            if (!skipSubBlocks())
                return false;
            image = true;
        } else {
            return false;
        }
    }
}

} // namespace

bool PictureEndsWhole(TPictureFormat format, std::string_view bytes) {
    switch (format) {
    case TPictureFormat::Jpeg:
        return JpegEndsWhole(bytes);
    case TPictureFormat::Gif:
        return GifEndsWhole(bytes);
    default:
        return true;
    }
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
    // Reached only for a value outside the enumerators, since the switch returns for each of them.
    return "picture";
}

} // namespace lurvika

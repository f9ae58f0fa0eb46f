#include "platform/vcl/MetafileHeader.h"

#include <cmath>

namespace lurvika {

namespace {

std::uint32_t ReadU16(std::string_view bytes, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}

std::uint32_t ReadU32(std::string_view bytes, std::size_t at) {
    return ReadU16(bytes, at) | ReadU16(bytes, at + 2) << 16;
}

std::int64_t ReadI32(std::string_view bytes, std::size_t at) {
    return static_cast<std::int32_t>(ReadU32(bytes, at));
}

constexpr std::size_t kEmfHeaderSize = 88;
constexpr std::uint32_t kEmfSignature = 0x464D4520; // " EMF"
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableSize = 22;
constexpr std::size_t kWmfHeaderSize = 18;

} // namespace

std::string CheckEmfHeader(std::string_view bytes, std::int64_t& width, std::int64_t& height) {
    // The header record: type 1, its own size, the bounds, the frame, the
    // signature, the version, the file's size, ... the description's length
    // (UTF-16 characters) and offset.
    if (bytes.size() < kEmfHeaderSize || ReadU32(bytes, 0) != 1 ||
        ReadU32(bytes, 40) != kEmfSignature)
        return "it has no metafile header";
    const std::uint64_t headerSize = ReadU32(bytes, 4);
    const std::uint64_t fileSize = ReadU32(bytes, 48);
    if (headerSize < kEmfHeaderSize || headerSize > bytes.size() || fileSize > bytes.size() ||
        fileSize < headerSize)
        return "it is shorter than its header says";
    // A description outside the header record would be read from beyond it.
    const std::uint64_t descriptionLength = ReadU32(bytes, 60);
    const std::uint64_t descriptionOffset = ReadU32(bytes, 64);
    if ((descriptionLength != 0 || descriptionOffset != 0) &&
        (descriptionLength == 0 || descriptionOffset < kEmfHeaderSize ||
         descriptionOffset + 2 * descriptionLength > headerSize))
        return "its description lies outside its header";
    const auto span = [&bytes](std::size_t from, std::size_t to) {
        return ReadI32(bytes, to) - ReadI32(bytes, from);
    };
    width = std::llround(double(span(24, 32)) * 96 / 2540);
    height = std::llround(double(span(28, 36)) * 96 / 2540);
    if (width <= 0 || height <= 0) { // no frame: the bounds, in pixels
        width = span(8, 16) + 1;
        height = span(12, 20) + 1;
    }
    return {};
}

std::string CheckWmfHeader(std::string_view bytes) {
    const std::size_t at =
        bytes.size() >= 4 && ReadU32(bytes, 0) == kPlaceableKey ? kPlaceableSize : 0;
    // The header: type (1 in memory, 2 on disk), its size in words (9), the
    // version, the file's size in words, the objects, the largest record in
    // words, and a reserved word.
    if (bytes.size() < at + kWmfHeaderSize)
        return "it has no metafile header";
    const std::uint32_t type = ReadU16(bytes, at);
    if ((type != 1 && type != 2) || ReadU16(bytes, at + 2) != 9)
        return "it has no metafile header";
    // Readers make room for the largest record before reading any: one that
    // cannot fit in the file would have them ask for gigabytes.
    const std::uint64_t largestRecord = std::uint64_t{ReadU32(bytes, at + 12)} * 2;
    if (largestRecord > bytes.size() - at - kWmfHeaderSize)
        return "its largest record is larger than the file";
    return {};
}

} // namespace lurvika

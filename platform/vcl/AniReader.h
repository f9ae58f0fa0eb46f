#pragma once

#include <QByteArray>
#include <QImage>
#include <string_view>
#include <vector>

namespace lurvika {

// The frames of an animated cursor in the order its steps show them, each
// with the time it stays, in milliseconds.
struct TAniAnimation {
    std::vector<QImage> Frames;
    std::vector<int> DelaysMs;
};

// The most frames, and steps, that an animated cursor may have.
inline constexpr std::uint32_t kMaxAniFrames = 4096;

// Reads a RIFF "ACON" file: its header, its optional rate and sequence, and
// its icon or cursor frames. A malformed file raises EInvalidGraphic; nothing
// outside `bytes` is ever read.
TAniAnimation ReadAni(std::string_view fileName, const QByteArray& bytes);

} // namespace lurvika

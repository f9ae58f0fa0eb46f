/*
 * Parses a RIFF ACON animated cursor. It walks the top-level chunks, taking the anih header's
 * counts and rate, the offsets of the rate and seq tables, and the icon bytes of every LIST fram
 * chunk. It then checks the counts against each other and decodes each frame with Qt's ico reader.
 * Finally it builds one image and one delay per step. Every read goes through TBytes, so a size or
 * offset past the data raises EInvalidGraphic instead of reading outside the array.
 */
#include "platform/vcl/AniReader.h"

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Graphics.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cstdint>
#include <string>

namespace lurvika {

namespace {

// Used when both the step's rate and the header's rate are 0: 10 jiffies give 10 * 1000 / 60 = 166
// ms.
constexpr std::uint32_t kDefaultJiffies = 10;

[[noreturn]] void Raise(std::string_view fileName, const std::string& why) {
    throw EInvalidGraphic("The picture \"" + std::string(fileName) +
                          "\" is not a valid animated cursor: " + why);
}

// A view of the file's bytes that refuses every read past its end.
class TBytes {
public:
    TBytes(std::string_view fileName, const QByteArray& bytes) : FName(fileName), FBytes(bytes) {}

    std::size_t Size() const { return static_cast<std::size_t>(FBytes.size()); }

    std::uint32_t U32(std::size_t at) const {
        Need(at, 4);
        const auto* p = reinterpret_cast<const unsigned char*>(FBytes.constData()) + at;
        // Little-endian; the top byte is widened first so that a value of 0x80 or more does not
        // shift into an int's sign bit.
        return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
    }
    bool IdIs(std::size_t at, const char* id) const {
        Need(at, 4);
        return FBytes.mid(qsizetype(at), 4) == QByteArray(id, 4);
    }
    QByteArray Mid(std::size_t at, std::size_t length) const {
        Need(at, length);
        return FBytes.mid(qsizetype(at), qsizetype(length));
    }
    void Need(std::size_t at, std::size_t length) const {
        // Tested as length > Size() - at, after at <= Size() is known, so that at + length can
        // never wrap around.
        if (at > Size() || length > Size() - at)
            Raise(FName, "a chunk reaches past the end of the file");
    }
    [[noreturn]] void Fail(const std::string& why) const { Raise(FName, why); }

private:
    std::string_view FName;
    // Refers to the caller's array, which must outlive this view; ReadAni keeps both on its own
    // stack.
    const QByteArray& FBytes;
};

// Data is the offset of the chunk's payload, after its 4-byte id and 4-byte length; Length is the
// payload size the chunk declares.
struct TChunk {
    std::size_t Data;
    std::size_t Length;
};

// Calls `visit(id offset, chunk)` for every chunk between `begin` and `end`.
template <class F> void ForEachChunk(const TBytes& b, std::size_t begin, std::size_t end, F visit) {
    std::size_t at = begin;
    while (at + 8 <= end) {
        const std::uint32_t length = b.U32(at + 4);
        // end - (at + 8) cannot wrap, because the loop condition holds at + 8 <= end.
        if (length > end - (at + 8))
            b.Fail("a chunk reaches past the end of the chunk that holds it");
        visit(at, TChunk{at + 8, length});
        // RIFF pads an odd payload to an even size: a 5-byte chunk at 12 puts the next id at 12 +
        // 8 + 5 + 1 = 26. Fewer than 8 bytes left before end end the walk silently.
        at += 8 + std::size_t(length) + (length & 1);
    }
}

QImage DecodeIcon(std::string_view fileName, const QByteArray& data, std::size_t index) {
    // QBuffer needs a modifiable array, so it gets a copy of the frame's bytes.
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    // With detection off, only the ico reader is tried on the bytes, whatever they look like.
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull())
        Raise(fileName, "frame " + std::to_string(index + 1) + " is not an icon or cursor image");
    return image;
}

} // namespace

TAniAnimation ReadAni(std::string_view fileName, const QByteArray& bytes) {
    const TBytes b(fileName, bytes);
    // The size test comes first so that a short file gets this message rather than TBytes's chunk
    // message.
    if (b.Size() < 12 || !b.IdIs(0, "RIFF") || !b.IdIs(8, "ACON"))
        Raise(fileName, "it does not begin with RIFF ACON");
    const std::uint32_t riffLength = b.U32(4);
    // The size must cover at least the 4-byte ACON id and fit in the file; bytes past end are
    // ignored.
    if (riffLength < 4 || riffLength > b.Size() - 8)
        Raise(fileName, "its RIFF size reaches past the end of the file");
    const std::size_t end = 8 + std::size_t(riffLength);

    bool haveHeader = false;
    std::uint32_t frames = 0, steps = 0, rate = 0;
    std::size_t rateAt = 0, rateLength = 0, seqAt = 0, seqLength = 0;
    std::vector<QByteArray> icons;
    // A repeated anih, rate or seq chunk replaces the earlier one, while icons from every LIST
    // fram chunk are appended in file order.
    ForEachChunk(b, 12, end, [&](std::size_t id, TChunk chunk) {
        if (b.IdIs(id, "anih")) {
            // The frame count, step count and default rate in jiffies lie at offsets 4, 8 and 28
            // of the 36-byte header.
            if (chunk.Length < 36)
                Raise(fileName, "its header is too short");
            frames = b.U32(chunk.Data + 4);
            steps = b.U32(chunk.Data + 8);
            rate = b.U32(chunk.Data + 28);
            haveHeader = true;
        } else if (b.IdIs(id, "rate")) {
            rateAt = chunk.Data;
            rateLength = chunk.Length;
        } else if (b.IdIs(id, "seq ")) {
            seqAt = chunk.Data;
            seqLength = chunk.Length;
        } else if (b.IdIs(id, "LIST") && chunk.Length >= 4 && b.IdIs(chunk.Data, "fram")) {
            ForEachChunk(b, chunk.Data + 4, chunk.Data + chunk.Length,
                         [&](std::size_t sub, TChunk frame) {
                             if (!b.IdIs(sub, "icon"))
                                 return;
                             // Checked before each push, so at most kMaxAniFrames icons are ever
                             // kept.
                             if (icons.size() >= kMaxAniFrames)
                                 Raise(fileName, "it has more than 4096 frames");
                             icons.push_back(b.Mid(frame.Data, frame.Length));
                         });
        }
    });
    if (!haveHeader)
        Raise(fileName, "it has no anih header");
    if (frames == 0 || icons.empty())
        Raise(fileName, "it has no frame");
    if (frames > kMaxAniFrames)
        Raise(fileName, "it has more than 4096 frames");
    // Icons beyond the header's frame count are kept but never decoded.
    if (icons.size() < frames)
        Raise(fileName, "its header names more frames than it holds");
    // A step count of 0 means one step per frame, in order.
    if (steps == 0)
        steps = frames;
    if (steps > kMaxAniFrames)
        Raise(fileName, "it has more than 4096 steps");
    // An offset of 0 means the chunk was absent, since any chunk's payload starts at 20 or later.
    if (seqAt != 0 && seqLength < std::size_t(steps) * 4)
        Raise(fileName, "its sequence is shorter than its steps");
    if (rateAt != 0 && rateLength < std::size_t(steps) * 4)
        Raise(fileName, "its rates are fewer than its steps");
    // Without a sequence, step i shows frame i, so there must be a frame for every step.
    if (seqAt == 0 && steps > frames)
        Raise(fileName, "it has more steps than frames and no sequence");

    std::vector<QImage> decoded;
    decoded.reserve(frames);
    std::int64_t decodedBytes = 0;
    for (std::uint32_t i = 0; i < frames; ++i) {
        decoded.push_back(DecodeIcon(fileName, icons[i], i));
        decodedBytes += decoded.back().sizeInBytes();
        // The total is checked after each frame, so decoding stops at the first frame that goes
        // over.
        if (decodedBytes > kMaxDecodedPictureBytes)
            Raise(fileName, "its frames take more than 256 MiB");
    }

    TAniAnimation animation;
    for (std::uint32_t step = 0; step < steps; ++step) {
        const std::uint32_t frame = seqAt != 0 ? b.U32(seqAt + 4 * std::size_t(step)) : step;
        if (frame >= frames)
            Raise(fileName, "its sequence names frame " + std::to_string(frame + 1) + " of " +
                                std::to_string(frames));
        // Example: a rate entry of 6 jiffies gives 6 * 1000 / 60 = 100 ms; an entry of 0 falls
        // back to the header rate, then to kDefaultJiffies.
        std::uint32_t jiffies = rateAt != 0 ? b.U32(rateAt + 4 * std::size_t(step)) : rate;
        if (jiffies == 0)
            jiffies = rate != 0 ? rate : kDefaultJiffies;
        animation.Frames.push_back(decoded[frame]);
        // A jiffy is 1/60 s; a step of more than a minute is held to a minute.
        animation.DelaysMs.push_back(
            static_cast<int>(std::min<std::uint32_t>(jiffies, 3600u) * 1000u / 60u));
    }
    return animation;
}

} // namespace lurvika

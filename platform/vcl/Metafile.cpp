/*
 * Turns enhanced and Windows metafile bytes into a picture in two stages: cheap header checks in
 * this process, then a bounded child run of the helper on the host path. The helper's output, a
 * size line and then SVG, is drawn with Qt's SVG renderer. RenderEmf also checks the header's size
 * before starting the helper, and both formats share RenderMetafile. Each failure, from the
 * header, the child's ending or its output, goes through RaiseInvalid, so callers see one
 * exception type carrying a reason.
 */
#include "platform/vcl/Metafile.h"

#include "platform/proc/BoundedChild.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/MetafileHeader.h"

#include <QPainter>
#include <QSvgRenderer>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace lurvika {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// GCC defines the macro and Clang answers through __has_feature; HelperLimits reads the result.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

[[noreturn]] void RaiseInvalid(std::string_view fileName, const char* kind, std::string_view why) {
    throw EInvalidGraphic("The picture \"" + std::string(fileName) + "\" is not a valid " + kind +
                          ": " + std::string(why));
}

// A metafile's picture is no larger than any other picture may be once
// decoded; its SVG is bounded alike. The helper's own memory: the libraries,
// the file and its SVG, with room to spare. Under AddressSanitizer the
// address space cannot be limited: the helper's allocator refuses instead.
TChildLimits HelperLimits() {
    TChildLimits limits;
    // 1 << 30 bytes is 1 GiB.
    limits.AddressSpaceBytes = kAddressSanitizer ? 0 : std::uint64_t{1} << 30;
    limits.CpuSeconds = 10;
    limits.WallTime = std::chrono::seconds(30);
    // The SVG text may be no longer than a decoded picture; longer output ends the child as
    // OutputTooLong.
    limits.MaxOutputBytes = static_cast<std::size_t>(kMaxDecodedPictureBytes);
    return limits;
}

void CheckSize(std::string_view fileName, const char* kind, std::int64_t width,
               std::int64_t height) {
    // Each side at most 32767 so the int casts in RenderSvg hold. Four bytes per ARGB32 pixel; at
    // the largest sides the product is about 4.3e9, well inside int64_t.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767 ||
        width * height * 4 > kMaxDecodedPictureBytes)
        RaiseInvalid(fileName, kind, "its size is empty or too large");
}

// An SVG document drawn into a transparent picture of `size`.
QImage RenderSvg(std::string_view fileName, const char* kind, const QByteArray& svg,
                 std::int64_t width, std::int64_t height) {
    CheckSize(fileName, kind, width, height);
    const QSize size(static_cast<int>(width), static_cast<int>(height));
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        RaiseInvalid(fileName, kind, "its drawing could not be read");
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so it is cleared before the SVG is drawn over it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The SVG's view is stretched to fill the whole picture.
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return image;
}

// Why the helper gave no picture, in the words of the error box.
std::string HelperFailure(const TChildResult& result, const TChildLimits& limits) {
    using E = TChildResult::TEnd;
    switch (result.End) {
    case E::NotStarted:
        return "its reader " + MetafileHelperPath() + " cannot be run (error " +
               std::to_string(result.ExitCode) + ")";
    case E::TimedOut:
        return "its reader took longer than " +
               std::to_string(
                   std::chrono::duration_cast<std::chrono::seconds>(limits.WallTime).count()) +
               " seconds";
    case E::OutputTooLong:
        return "its drawing is too large";
    case E::Signalled:
        return "its reader stopped on signal " + std::to_string(result.Signal);
    case E::Exited:
        break;
    }
    // Only the first line of the helper's errors is shown: "bad record\nat 40" gives "bad record".
    // Empty errors fall back to the exit code.
    std::string why = result.Errors.substr(0, result.Errors.find('\n'));
    if (why.empty())
        why = "its reader failed with exit code " + std::to_string(result.ExitCode);
    return why;
}

QImage RenderMetafile(std::string_view fileName, const std::string& hostPath, const char* kind,
                      const char* helperKind) {
    const TChildLimits limits = HelperLimits();
    const TChildResult result =
        RunBoundedChild(MetafileHelperPath(), {helperKind, hostPath}, limits);
    // Any ending but a clean exit with code 0 raises, with the reason from HelperFailure.
    if (result.End != TChildResult::TEnd::Exited || result.ExitCode != 0)
        RaiseInvalid(fileName, kind, HelperFailure(result, limits));
    // "WIDTH HEIGHT\n", then the SVG document.
    const std::string& out = result.Output;
    const std::size_t lineEnd = out.find('\n');
    const std::size_t blank = out.find(' ');
    std::int64_t width = 0, height = 0;
    // The space must come before the newline; with no space at all, npos exceeds lineEnd and is
    // rejected. "640 480\n<svg…" gives width 640 and height 480, and the SVG is the rest.
    if (lineEnd == std::string::npos || blank > lineEnd ||
        std::from_chars(out.data(), out.data() + blank, width).ec != std::errc() ||
        std::from_chars(out.data() + blank + 1, out.data() + lineEnd, height).ec != std::errc())
        RaiseInvalid(fileName, kind, "its reader gave no size");
    // RenderSvg checks the helper's own size again, since it need not match the header's.
    return RenderSvg(
        fileName, kind,
        QByteArray(out.data() + lineEnd + 1, static_cast<qsizetype>(out.size() - lineEnd - 1)),
        width, height);
}

std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

} // namespace

std::string MetafileHelperPath() {
    // A set but empty variable is ignored.
    if (const char* helper = std::getenv("LURVIKA_METAFILE_HELPER"); helper && *helper)
        return helper;
    return ProgramFolder() + "/" LURVIKA_PRIVATE_DIR "/lurvika-metafile";
}

QImage RenderEmf(std::string_view fileName, const std::string& hostPath, const QByteArray& bytes) {
    constexpr const char* kKind = "enhanced metafile";
    std::int64_t width = 0, height = 0;
    // The header yields the size, which is checked before any child is started.
    if (const std::string problem = CheckEmfHeader(View(bytes), width, height); !problem.empty())
        RaiseInvalid(fileName, kKind, problem);
    CheckSize(fileName, kKind, width, height);
    return RenderMetafile(fileName, hostPath, kKind, "emf");
}

QImage RenderWmf(std::string_view fileName, const std::string& hostPath, const QByteArray& bytes) {
    constexpr const char* kKind = "Windows metafile";
    // A Windows metafile header gives no size here, so only the helper's reported size is checked.
    if (const std::string problem = CheckWmfHeader(View(bytes)); !problem.empty())
        RaiseInvalid(fileName, kKind, problem);
    return RenderMetafile(fileName, hostPath, kKind, "wmf");
}

} // namespace lurvika

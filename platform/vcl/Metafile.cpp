#include "platform/vcl/Metafile.h"

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Graphics.h"

#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>
#include <memory>
#include <string>

namespace lurvika {

namespace {

[[noreturn]] void RaiseInvalid(std::string_view fileName, const char* kind, const char* why) {
    throw EInvalidGraphic("The picture \"" + std::string(fileName) + "\" is not a valid " + kind +
                          ": " + why);
}

std::uint32_t ReadU32(const QByteArray& bytes, qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}
std::int32_t ReadI32(const QByteArray& bytes, qsizetype at) {
    return static_cast<std::int32_t>(ReadU32(bytes, at));
}

// An SVG document drawn into a transparent picture of `size`.
QImage RenderSvg(std::string_view fileName, const char* kind, const QByteArray& svg,
                 std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767 ||
        width * height * 4 > kMaxDecodedPictureBytes)
        RaiseInvalid(fileName, kind, "its size is empty or too large");
    const QSize size(static_cast<int>(width), static_cast<int>(height));
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        RaiseInvalid(fileName, kind, "its drawing could not be read");
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return image;
}

struct TFreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

// The libwmf session: its API handle, its open memory input, its output.
// Everything libwmf allocates is freed by wmf_api_destroy.
class TWmfSession {
public:
    explicit TWmfSession(std::string_view fileName) : FFileName(fileName) {
        wmfAPI_Options options{};
        options.function = wmf_svg_function;
        const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_DEBUG;
        if (wmf_api_create(&FApi, flags, &options) != wmf_E_None) {
            FApi = nullptr;
            RaiseInvalid(FFileName, "Windows metafile", "the metafile library could not start");
        }
    }
    ~TWmfSession() {
        if (FOut != nullptr) {
            char* memory = nullptr;
            unsigned long length = 0;
            wmf_stream_destroy(FApi, FOut, &memory, &length);
        }
        if (FOpen)
            wmf_mem_close(FApi);
        if (FApi != nullptr)
            wmf_api_destroy(FApi);
    }
    TWmfSession(const TWmfSession&) = delete;
    TWmfSession& operator=(const TWmfSession&) = delete;

    QImage Render(QByteArray bytes) {
        if (wmf_mem_open(FApi, reinterpret_cast<unsigned char*>(bytes.data()), bytes.size()) !=
            wmf_E_None)
            RaiseInvalid(FFileName, "Windows metafile", "it cannot be opened");
        FOpen = true;
        wmfD_Rect box{};
        if (wmf_scan(FApi, 0, &box) != wmf_E_None)
            RaiseInvalid(FFileName, "Windows metafile", "its records cannot be read");
        unsigned int width = 0, height = 0;
        if (wmf_display_size(FApi, &width, &height, 96, 96) != wmf_E_None)
            RaiseInvalid(FFileName, "Windows metafile", "it gives no size");
        wmf_svg_t* svg = WMF_SVG_GetData(FApi);
        FOut = wmf_stream_create(FApi, nullptr);
        svg->out = FOut;
        svg->Description = const_cast<char*>("");
        svg->bbox = box;
        svg->width = width;
        svg->height = height;
        if (wmf_play(FApi, 0, &box) != wmf_E_None)
            RaiseInvalid(FFileName, "Windows metafile", "its records cannot be drawn");
        char* memory = nullptr;
        unsigned long length = 0;
        wmf_stream_destroy(FApi, FOut, &memory, &length);
        FOut = nullptr;
        // The memory belongs to the API, which frees it with itself.
        return RenderSvg(FFileName, "Windows metafile",
                         QByteArray(memory, static_cast<qsizetype>(length)), width, height);
    }

private:
    std::string_view FFileName;
    wmfAPI* FApi = nullptr;
    wmfStream* FOut = nullptr;
    bool FOpen = false;
};

} // namespace

QImage RenderEmf(std::string_view fileName, const QByteArray& bytes) {
    constexpr const char* kKind = "enhanced metafile";
    // The header: type 1, its own size, the bounds, the frame in 0.01 mm,
    // the signature " EMF" and the file's size.
    if (bytes.size() < 88 || ReadU32(bytes, 0) != 1 || ReadU32(bytes, 40) != 0x464D4520)
        RaiseInvalid(fileName, kKind, "it has no metafile header");
    if (ReadU32(bytes, 4) < 88 || ReadU32(bytes, 4) > std::uint32_t(bytes.size()) ||
        ReadU32(bytes, 48) > std::uint32_t(bytes.size()))
        RaiseInvalid(fileName, kKind, "it is shorter than its header says");
    const auto span = [&bytes](qsizetype from, qsizetype to) {
        return std::int64_t{ReadI32(bytes, to)} - ReadI32(bytes, from);
    };
    std::int64_t width = std::llround(double(span(24, 32)) * 96 / 2540);
    std::int64_t height = std::llround(double(span(28, 36)) * 96 / 2540);
    if (width <= 0 || height <= 0) { // no frame: the bounds, in pixels
        width = span(8, 16) + 1;
        height = span(12, 20) + 1;
    }

    generatorOptions options{};
    options.nameSpace = const_cast<char*>("");
    options.svgDelimiter = true;
    options.emfplus = false;
    QByteArray input = bytes;
    char* out = nullptr;
    std::size_t length = 0;
    const int ok =
        emf2svg(input.data(), static_cast<std::size_t>(input.size()), &out, &length, &options);
    const std::unique_ptr<char, TFreeDeleter> owned(out);
    if (!ok || out == nullptr || length == 0)
        RaiseInvalid(fileName, kKind, "its records cannot be read");
    return RenderSvg(fileName, kKind, QByteArray(out, static_cast<qsizetype>(length)), width,
                     height);
}

QImage RenderWmf(std::string_view fileName, const QByteArray& bytes) {
    TWmfSession session(fileName);
    return session.Render(bytes);
}

} // namespace lurvika

#include "platform/vcl/Graphics.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/PictureFormats.h"
#include "platform/rtl/WrappingInt.h"
#include "platform/vcl/AniReader.h"
#include "platform/vcl/AnsiText.h"
#include "platform/vcl/Metafile.h"
#include "platform/vcl/PngScaledReader.h"

#include <QFile>
#include <QImageReader>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace lurvika {
namespace {

std::string HostPathOf(std::string_view fileName) {
    return HostPath(fileName).value_or(std::string(fileName));
}

// Opened by its own bytes: Qt would pass the name through UTF-8, which the
// file names of a single-byte locale do not survive. Null, with errno set,
// when it cannot be opened.
std::unique_ptr<QFile> OpenPictureFile(std::string_view fileName) {
    const int fd = ::open(HostPathOf(fileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        errno = EIO;
        return nullptr;
    }
    return file;
}

[[noreturn]] void ThrowUnreadable(std::string_view fileName, const char* what) {
    throw EInvalidGraphic("The picture \"" + std::string(fileName) + "\" " + what +
                          std::strerror(errno));
}

// The extension of the file name's last segment, lower-cased, without the dot.
std::string ExtensionOf(std::string_view fileName) {
    return PictureExtensionOf(fileName);
}

bool IsOpaque(const QImage& image) {
    // Two pixels at a time: a picture the size of the screen is looked at
    // before every start.
    constexpr std::uint64_t kAlphas = 0xFF000000FF000000u;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        std::uint64_t alphas = kAlphas;
        int x = 0;
        for (; x + 2 <= width; x += 2) {
            std::uint64_t pair;
            std::memcpy(&pair, line + 4 * x, sizeof pair);
            alphas &= pair;
        }
        if ((alphas & kAlphas) != kAlphas ||
            (x < width && qAlpha(reinterpret_cast<const QRgb*>(line)[x]) != 255))
            return false;
    }
    return true;
}

// The painter draws opaque and premultiplied pixels directly, but converts a
// picture with plain alpha anew at every paint, for a whole background in
// several threads. Readers give plain alpha for any picture with an alpha
// channel, even one whose every pixel is opaque, as most are.
void MakeReadyToDraw(QImage& image) {
    if (image.format() != QImage::Format_ARGB32 &&
        image.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    if (IsOpaque(image))
        image.reinterpretAsFormat(QImage::Format_RGB32); // the same bytes
    else
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
}

// Over twice the pixels it is drawn with: worth decoding smaller.
bool IsMuchLarger(QSize picture, QSize drawn) {
    return std::int64_t{picture.width()} * picture.height() >
           2 * std::int64_t{drawn.width()} * drawn.height();
}

QImage ReadImage(std::string_view fileName, const char* format, const char* formatName,
                 QSize drawnSize = {}) {
    const auto file = OpenPictureFile(fileName);
    if (!file)
        ThrowUnreadable(fileName,
                        (std::string("is not a valid ") + formatName + " image: ").c_str());
    if (!drawnSize.isEmpty() && std::string_view(format) == "png") {
        // Only a picture that Qt's reader would take too (it holds 8 bytes a
        // pixel within its allocation limit): the same pictures are refused.
        const std::optional<QSize> deep = DeepPngSize(file->peek(64));
        const std::int64_t limit = std::int64_t{QImageReader::allocationLimit()} << 20;
        if (deep && IsMuchLarger(*deep, drawnSize) && deep->width() >= drawnSize.width() &&
            deep->height() >= drawnSize.height() &&
            (limit == 0 || std::int64_t{deep->width()} * deep->height() * 8 <= limit)) {
            std::string error;
            QImage image = ReadPngShrunk(*file, drawnSize, error);
            if (image.isNull())
                throw EInvalidGraphic("The picture \"" + std::string(fileName) +
                                      "\" is not a valid " + formatName + " image: " + error);
            MakeReadyToDraw(image);
            return image;
        }
    }
    QImageReader reader(file.get(), format);
    reader.setAutoTransform(false);
    reader.setAutoDetectImageFormat(false); // the extension's reader, or none
    // A picture that will only ever be drawn much smaller is decoded at that
    // size, so that the whole picture is never held. Scaling while decoding
    // costs more than stretching at paint time, so a picture only a little
    // larger than drawn (a background made for a slightly larger skin) is
    // decoded as it is.
    if (!drawnSize.isEmpty()) {
        const QSize full = reader.size();
        if (full.isValid() && IsMuchLarger(full, drawnSize))
            reader.setScaledSize(drawnSize);
    }
    QImage image = reader.read();
    if (image.isNull())
        throw EInvalidGraphic("The picture \"" + std::string(fileName) + "\" is not a valid " +
                              formatName + " image: " + reader.errorString().toStdString());
    MakeReadyToDraw(image);
    return image;
}

QByteArray ReadBytes(std::string_view fileName) {
    const auto file = OpenPictureFile(fileName);
    if (!file)
        ThrowUnreadable(fileName, "cannot be read: ");
    return file->readAll();
}

// A GIF with every frame, each as a whole picture, and the frames' delays.
TPicture ReadGif(std::string_view fileName) {
    const auto file = OpenPictureFile(fileName);
    if (!file)
        ThrowUnreadable(fileName, "is not a valid GIF image: ");
    QImageReader reader(file.get(), "gif");
    reader.setAutoDetectImageFormat(false);
    TPicture picture;
    picture.Kind = TGraphicKind::Gif;
    std::int64_t decoded = 0;
    for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read()) {
        decoded += frame.sizeInBytes();
        if (decoded > kMaxDecodedPictureBytes)
            throw EInvalidGraphic("The picture \"" + std::string(fileName) +
                                  "\" is too large: its frames take more than 256 MiB");
        picture.Frames.push_back(frame);
        // Like browsers: no delay, or one of 10 ms or less, counts as 100 ms.
        const int delay = reader.nextImageDelay();
        picture.DelaysMs.push_back(delay > 10 ? delay : 100);
        if (!reader.supportsAnimation() || picture.Frames.size() >= 4096)
            break;
    }
    if (picture.Frames.empty())
        throw EInvalidGraphic("The picture \"" + std::string(fileName) +
                              "\" is not a valid GIF image: " + reader.errorString().toStdString());
    picture.Image = picture.Frames.front();
    if (!picture.Animated()) {
        picture.Frames.clear();
        picture.DelaysMs.clear();
    }
    return picture;
}

} // namespace

QColor ToQColor(TColor color) {
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

TColor FromQColor(const QColor& color) {
    return RGB(std::uint8_t(color.red()), std::uint8_t(color.green()), std::uint8_t(color.blue()));
}

QFont TFont::ToQFont() const {
    QFont font(AnsiToQString(Name));
    int pixels = Size >= 0 ? static_cast<int>(std::lround(Size * 96.0 / 72.0)) : WrapNeg(Size);
    font.setPixelSize(pixels > 0 ? pixels : 1);
    font.setBold(Style.Has(TFontStyle::fsBold));
    font.setItalic(Style.Has(TFontStyle::fsItalic));
    font.setUnderline(Style.Has(TFontStyle::fsUnderline));
    font.setStrikeOut(Style.Has(TFontStyle::fsStrikeOut));
    return font;
}

namespace {

// The picture in `fileName`, read by the reader that extension `ext` names.
TPicture LoadPictureAs(std::string_view fileName, const std::string& ext, QSize drawnSize = {}) {
    TPicture picture;
    if (ext == "bmp") {
        picture.Kind = TGraphicKind::Bitmap;
        // Bitmaps are drawn opaque; transparency comes only from TImage.
        const QImage bitmap = ReadImage(fileName, "bmp", "bitmap");
        picture.Monochrome = bitmap.depth() == 1;
        picture.Image = bitmap.convertToFormat(QImage::Format_RGB32);
    } else if (ext == "ico") {
        picture.Kind = TGraphicKind::Icon;
        picture.Image = ReadImage(fileName, "ico", "icon");
    } else if (ext == "jpg" || ext == "jpeg") {
        picture.Kind = TGraphicKind::Jpeg;
        picture.Image = ReadImage(fileName, "jpeg", "JPEG", drawnSize);
    } else if (ext == "png") {
        picture.Kind = TGraphicKind::Png;
        picture.Image = ReadImage(fileName, "png", "PNG", drawnSize);
    } else if (ext == "gif") {
        picture = ReadGif(fileName);
    } else if (ext == "wmf") {
        picture.Kind = TGraphicKind::Metafile;
        picture.Image = RenderWmf(fileName, HostPathOf(fileName), ReadBytes(fileName));
    } else if (ext == "emf") {
        picture.Kind = TGraphicKind::Metafile;
        picture.Image = RenderEmf(fileName, HostPathOf(fileName), ReadBytes(fileName));
    } else if (ext == "ani") {
        TAniAnimation animation = ReadAni(fileName, ReadBytes(fileName));
        picture.Kind = TGraphicKind::Ani;
        picture.Image = animation.Frames.front();
        if (animation.Frames.size() > 1) {
            picture.Frames = std::move(animation.Frames);
            picture.DelaysMs = std::move(animation.DelaysMs);
        }
    } else {
        throw EInvalidGraphic("Unknown picture file extension (." + ext + "): \"" +
                              std::string(fileName) + "\"");
    }
    return picture;
}

} // namespace

TPicture LoadPictureFromFile(std::string_view location, QSize drawnSize) {
    // Readers and messages alike take the host path: one form, even for a
    // folder joined to a cache name by a backslash.
    const std::string hostPath = HostPathOf(location);
    return LoadPictureAs(hostPath, ExtensionOf(hostPath), drawnSize);
}

QImage LoadPngFromFile(std::string_view location) {
    return ReadImage(HostPathOf(location), "png", "PNG");
}

bool CanReadDownloadedPicture(const std::string& path, std::string_view name) {
    try {
        LoadPictureAs(path, ExtensionOf(name));
        const std::optional<TPictureFormat> format = PictureFormatOf(name);
        if (!format)
            return true;
        const QByteArray bytes = ReadBytes(path);
        if (PictureEndsWhole(*format, {bytes.constData(), std::size_t(bytes.size())}))
            return true;
    } catch (const std::exception&) {
    }
    // Button, label and link images are read as PNG whatever their name.
    try {
        LoadPngFromFile(path);
        return true;
    } catch (const std::exception&) {
    }
    return false;
}

} // namespace lurvika

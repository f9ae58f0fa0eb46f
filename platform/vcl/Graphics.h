#pragma once

#include "platform/rtl/AnsiStrings.h"
#include "platform/rtl/Color.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lurvika {

QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);

enum class TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A set of font styles.
class TFontStyles {
public:
    bool Has(TFontStyle style) const { return (FBits & Bit(style)) != 0; }
    TFontStyles& Include(TFontStyle style) {
        FBits |= Bit(style);
        return *this;
    }
    bool operator==(const TFontStyles&) const = default;

private:
    static std::uint8_t Bit(TFontStyle style) { return std::uint8_t(1u << std::uint8_t(style)); }
    std::uint8_t FBits = 0;
};

// A font as skins describe it: colour, size in points, face name, styles.
struct TFont {
    TColor Color = clBlack;
    int Size = 8; // points at 96 dpi; a negative size is a character height in pixels
    AnsiString Name = "MS Sans Serif";
    TFontStyles Style;

    // The font for drawing. Pixel sizes are fixed at 96 dpi, so a skin lays
    // out the same on every screen.
    QFont ToQFont() const;
};

// The most memory one picture may take once decoded, all its frames
// together: a small file must not be able to claim gigabytes.
inline constexpr std::int64_t kMaxDecodedPictureBytes = std::int64_t{256} << 20;

// What a picture file holds; it decides how transparency applies.
enum class TGraphicKind { Bitmap, Icon, Metafile, Jpeg, Png, Gif, Ani };

struct TPicture {
    TGraphicKind Kind = TGraphicKind::Bitmap;
    // A bitmap of one bit per pixel: drawn transparent, it leaves out white.
    bool Monochrome = false;
    QImage Image; // the first frame; null when there is no picture
    // Moving pictures only: every frame, the first included, and how long
    // each stays, in milliseconds.
    std::vector<QImage> Frames;
    std::vector<int> DelaysMs;

    bool Animated() const { return Frames.size() > 1; }
    bool Empty() const { return Image.isNull(); }
    int Width() const { return Image.width(); }
    int Height() const { return Image.height(); }
};

// Loads a picture with the reader that the file name's extension names,
// without regard to case. An unknown extension, or a file its reader rejects,
// raises EInvalidGraphic. A JPEG or PNG picture of over twice the pixels of a
// non-empty `drawnSize` is decoded at that size instead, for a picture that is only
// ever drawn stretched over it. (A bitmap is not: its transparent colour must
// be found in its own pixels, before any scaling blends them.)
TPicture LoadPictureFromFile(std::string_view fileName, QSize drawnSize = {});

// Reads a file as PNG whatever its extension; EInvalidGraphic when it is not one.
QImage LoadPngFromFile(std::string_view fileName);

// Whether the downloaded file at `path` (a host path) can be shown under its
// cache name `name`: read by the reader that the name's extension names, or
// as PNG, which is how button, label and link images are read. A cut-off or
// still-encoded body fails both, and must not be cached.
bool CanReadDownloadedPicture(const std::string& path, std::string_view name);

} // namespace lurvika

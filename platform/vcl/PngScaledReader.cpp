#include "platform/vcl/PngScaledReader.h"

#include <cstdint>
#include <memory>
#include <png.h>
#include <vector>

namespace lurvika {
namespace {

std::uint32_t BigEndian32(const QByteArray& bytes, int at) {
    return std::uint32_t(std::uint8_t(bytes[at])) << 24 |
           std::uint32_t(std::uint8_t(bytes[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint8_t(bytes[at + 3]);
}

// Averages the rows of a picture, given one by one from the top, into a
// picture of `target` size, no larger than the source in either direction.
class TAreaAverage {
public:
    TAreaAverage(int sourceWidth, int sourceHeight, QSize target)
        : FSourceHeight(sourceHeight), FResult(target, QImage::Format_ARGB32_Premultiplied),
          FColumn(std::size_t(sourceWidth)), FColumnCount(std::size_t(target.width())),
          FSums(std::size_t(target.width()) * 4) {
        for (int x = 0; x < sourceWidth; ++x) {
            FColumn[std::size_t(x)] = int(std::int64_t{x} * target.width() / sourceWidth);
            ++FColumnCount[std::size_t(FColumn[std::size_t(x)])];
        }
    }

    // One row of the source, as 8-bit B, G, R, A (not premultiplied).
    void AddRow(const std::uint8_t* row) {
        const int targetRow = int(std::int64_t{FRow} * FResult.height() / FSourceHeight);
        if (targetRow != FTargetRow)
            Emit();
        FTargetRow = targetRow;
        for (std::size_t x = 0; x < FColumn.size(); ++x) {
            const std::uint8_t* p = row + 4 * x;
            const std::uint32_t a = p[3];
            std::uint64_t* sum = &FSums[std::size_t(FColumn[x]) * 4];
            sum[0] += std::uint32_t(p[0]) * a;
            sum[1] += std::uint32_t(p[1]) * a;
            sum[2] += std::uint32_t(p[2]) * a;
            sum[3] += a;
        }
        ++FRowsInSum;
        ++FRow;
    }

    QImage Result() {
        Emit();
        return FResult;
    }

private:
    void Emit() {
        if (FRowsInSum == 0)
            return;
        auto* line = reinterpret_cast<QRgb*>(FResult.scanLine(FTargetRow));
        for (std::size_t x = 0; x < FColumnCount.size(); ++x) {
            const std::uint64_t n = std::uint64_t(FColumnCount[x]) * FRowsInSum;
            std::uint64_t* sum = &FSums[x * 4];
            // Colours were weighed by alpha: divided by 255 more, they are
            // premultiplied.
            const auto colour = [&](int i) { return int((sum[i] + n * 255 / 2) / (n * 255)); };
            line[x] = qRgba(colour(2), colour(1), colour(0), int((sum[3] + n / 2) / n));
            sum[0] = sum[1] = sum[2] = sum[3] = 0;
        }
        FRowsInSum = 0;
    }

    int FSourceHeight;
    QImage FResult;
    std::vector<int> FColumn;      // the target column of each source column
    std::vector<int> FColumnCount; // how many source columns each target column has
    std::vector<std::uint64_t> FSums;
    int FRow = 0;
    int FTargetRow = 0;
    int FRowsInSum = 0;
};

// Everything that must outlive a jump out of libpng.
struct TPngRead {
    QIODevice* Device = nullptr;
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    std::string Error;
    std::vector<std::uint8_t> Row;
    std::unique_ptr<TAreaAverage> Average;
    QSize Target;
};

extern "C" void OnPngError(png_structp png, png_const_charp message) {
    static_cast<TPngRead*>(png_get_error_ptr(png))->Error = message != nullptr ? message : "";
    png_longjmp(png, 1);
}

extern "C" void OnPngWarning(png_structp, png_const_charp) {}

extern "C" void OnPngRead(png_structp png, png_bytep data, png_size_t length) {
    auto* read = static_cast<TPngRead*>(png_get_io_ptr(png));
    if (read->Device->read(reinterpret_cast<char*>(data), qint64(length)) != qint64(length))
        png_error(png, "the file ends inside the picture");
}

// libpng reports errors by a long jump back here: nothing in this function
// has a destructor, and all that outlives the jump lies in `read`.
bool DecodeRows(TPngRead& read) {
    if (setjmp(png_jmpbuf(read.Png)) != 0)
        return false;
    png_read_info(read.Png, read.Info);
    const int width = int(png_get_image_width(read.Png, read.Info));
    const int height = int(png_get_image_height(read.Png, read.Info));
    const int colourType = png_get_color_type(read.Png, read.Info);
    if (png_get_interlace_type(read.Png, read.Info) != PNG_INTERLACE_NONE ||
        width < read.Target.width() || height < read.Target.height())
        png_error(read.Png, "not a picture this reader takes");
    png_set_scale_16(read.Png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(read.Png);
    if (png_get_valid(read.Png, read.Info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(read.Png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(read.Png);
    png_set_bgr(read.Png);
    png_set_filler(read.Png, 0xFF, PNG_FILLER_AFTER); // no-op where there is alpha
    png_read_update_info(read.Png, read.Info);
    if (png_get_rowbytes(read.Png, read.Info) != png_size_t(width) * 4)
        png_error(read.Png, "unexpected row layout");
    read.Row.resize(std::size_t(width) * 4);
    read.Average = std::make_unique<TAreaAverage>(width, height, read.Target);
    for (int y = 0; y < height; ++y) {
        png_read_row(read.Png, read.Row.data(), nullptr);
        read.Average->AddRow(read.Row.data());
    }
    png_read_end(read.Png, nullptr);
    return true;
}

} // namespace

std::optional<QSize> DeepPngSize(const QByteArray& head) {
    // The signature, then the header chunk: its length and name, width,
    // height, bit depth, colour type, compression, filter, interlace.
    if (head.size() < 29 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR")
        return std::nullopt;
    const std::uint32_t width = BigEndian32(head, 16), height = BigEndian32(head, 20);
    if (std::uint8_t(head[24]) != 16 || head[28] != 0 || width == 0 || height == 0 ||
        width > 0x7FFF || height > 0x7FFF)
        return std::nullopt;
    return QSize(int(width), int(height));
}

QImage ReadPngShrunk(QIODevice& device, QSize target, std::string& error) {
    TPngRead read;
    read.Device = &device;
    read.Target = target;
    read.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, OnPngError, OnPngWarning);
    if (read.Png == nullptr) {
        error = "out of memory";
        return {};
    }
    read.Info = png_create_info_struct(read.Png);
    png_set_read_fn(read.Png, &read, OnPngRead);
    png_set_user_limits(read.Png, 0x7FFF, 0x7FFF);
    const bool whole = read.Info != nullptr && DecodeRows(read);
    png_destroy_read_struct(&read.Png, read.Info != nullptr ? &read.Info : nullptr, nullptr);
    if (!whole) {
        error = read.Error.empty() ? "out of memory" : read.Error;
        return {};
    }
    return read.Average->Result();
}

} // namespace lurvika

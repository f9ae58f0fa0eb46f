#include "platform/rtl/Exceptions.h"
#include "platform/rtl/PictureFormats.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/PngScaledReader.h"
#include "support/PictureFixtures.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace lurvika;

namespace {

TEST(PictureLoader, ChoosesTheReaderByExtension) {
    TempDir dir;
    QImage image(30, 20, QImage::Format_ARGB32);
    image.fill(QColor(1, 2, 3));
    struct {
        const char* name;
        const char* format;
        TGraphicKind kind;
    } const cases[] = {
        {"a.bmp", "BMP", TGraphicKind::Bitmap}, {"a.PNG", "PNG", TGraphicKind::Png},
        {"a.Jpg", "JPEG", TGraphicKind::Jpeg},  {"a.jpeg", "JPEG", TGraphicKind::Jpeg},
        {"a.ico", "ICO", TGraphicKind::Icon},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(image.save(QString::fromStdString(dir.File(c.name)), c.format)) << c.name;
        const TPicture picture = LoadPictureFromFile(dir.DriveForm() + "\\" + c.name);
        EXPECT_EQ(picture.Kind, c.kind) << c.name;
        EXPECT_EQ(picture.Width(), 30) << c.name;
        EXPECT_EQ(picture.Height(), 20) << c.name;
    }
}

// A picture with an alpha channel is held in a form the painter draws without
// converting it at every paint, and with the colours it was saved with.
TEST(PictureLoader, PicturesWithAlphaAreHeldReadyToDraw) {
    TempDir dir;
    struct {
        const char* name;
        QColor corner; // the one pixel that differs from the rest
        QImage::Format held;
    } const cases[] = {
        {"opaque.png", QColor(200, 10, 20), QImage::Format_RGB32},
        {"translucent.png", QColor(200, 10, 20, 128), QImage::Format_ARGB32_Premultiplied},
        {"clear.png", QColor(0, 0, 0, 0), QImage::Format_ARGB32_Premultiplied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(41, 30, QImage::Format_ARGB32); // an odd width: pixels are looked at in pairs
        image.fill(QColor(1, 2, 3));
        image.setPixelColor(40, 29, c.corner);
        ASSERT_TRUE(image.save(QString::fromStdString(dir.File(c.name)), "PNG"));
        const QImage held = LoadPictureFromFile(dir.File(c.name)).Image;
        EXPECT_EQ(held.format(), c.held);
        EXPECT_EQ(held.pixelColor(0, 0), QColor(1, 2, 3));
        const QColor corner = held.pixelColor(40, 29);
        EXPECT_EQ(corner.alpha(), c.corner.alpha());
        if (c.corner.alpha() > 0) { // premultiplied: within rounding
            EXPECT_LE(std::abs(corner.red() - c.corner.red()) +
                          std::abs(corner.green() - c.corner.green()) +
                          std::abs(corner.blue() - c.corner.blue()),
                      3);
        }
    }
}

QByteArray JpegBytes(bool progressive) {
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(x * 4, y * 5, (x * y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.setQuality(90);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// A download cut off without a length announced: the JPEG and GIF readers
// show what came, so the picture's own structure has to tell.
TEST(PictureLoader, CutShortJpegsAndGifsAreToldFromWholeOnes) {
    const QByteArray jpeg = JpegBytes(false);
    const QByteArray progressive = JpegBytes(true);
    const QByteArray gif =
        fixtures::MakeGif(6, 4, {Qt::red, Qt::green, Qt::blue}, {10, 10, 10}); // three frames
    const QByteArray noTrailer = gif.left(gif.size() - 1);
    struct {
        const char* name;
        TPictureFormat format;
        QByteArray bytes;
        bool whole;
    } const cases[] = {
        {"JPEG", TPictureFormat::Jpeg, jpeg, true},
        {"JPEG with bytes after its end", TPictureFormat::Jpeg, jpeg + "trailing data", true},
        {"JPEG without its end marker", TPictureFormat::Jpeg, jpeg.left(jpeg.size() - 2), false},
        {"JPEG cut in its picture data", TPictureFormat::Jpeg, jpeg.left(jpeg.size() / 2), false},
        {"JPEG cut in its header", TPictureFormat::Jpeg, jpeg.left(30), false},
        {"progressive JPEG", TPictureFormat::Jpeg, progressive, true},
        {"progressive JPEG cut between its scans", TPictureFormat::Jpeg,
         progressive.left(progressive.size() * 2 / 3), false},
        {"GIF", TPictureFormat::Gif, gif, true},
        {"GIF without its trailer", TPictureFormat::Gif, noTrailer, true},
        {"GIF cut inside a frame", TPictureFormat::Gif, gif.left(gif.size() - 5), false},
        {"GIF cut before its first frame", TPictureFormat::Gif, gif.left(40), false},
        {"PNG: left to its reader", TPictureFormat::Png, QByteArray("\x89PNG"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureEndsWhole(c.format, c.bytes.toStdString()), c.whole) << c.name;
    // Every shorter copy of the JPEG is cut short.
    for (qsizetype size = 4; size < jpeg.size() - 1; size += 7)
        EXPECT_FALSE(PictureEndsWhole(TPictureFormat::Jpeg, jpeg.left(size).toStdString())) << size;
}

// A PNG of 16 bits per channel drawn much smaller is read row by row into
// the smaller picture: the same picture as Qt's reader and scaling give,
// without ever holding it whole.
TEST(PictureLoader, DeepPngsAreShrunkWhileRead) {
    TempDir dir;
    const QSize size(403, 301), drawn(100, 75); // not multiples of each other
    struct {
        const char* name;
        QImage::Format format;
        bool translucent;
    } const cases[] = {
        {"colour", QImage::Format_RGBA64, false},
        {"translucent colour", QImage::Format_RGBA64, true},
        {"grey", QImage::Format_Grayscale16, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture(size, QImage::Format_ARGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                picture.setPixelColor( // smooth: the two averaging filters agree on it
                    x, y,
                    QColor(x * 255 / (size.width() - 1), y * 255 / (size.height() - 1),
                           (x + y) * 255 / (size.width() + size.height() - 2),
                           c.translucent ? 64 + x * 191 / (size.width() - 1) : 255));
        picture.convertTo(c.format);
        const std::string file = dir.File(std::string(c.name) + ".png");
        ASSERT_TRUE(picture.save(QString::fromStdString(file), "PNG"));
        QFile opened(QString::fromStdString(file));
        ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
        ASSERT_EQ(DeepPngSize(opened.peek(64)), size); // the 16-bit reader's kind of file

        const QImage shrunk = LoadPictureFromFile(file, drawn).Image;
        ASSERT_EQ(shrunk.size(), drawn);
        const QImage expected = QImage(QString::fromStdString(file))
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                    .scaled(drawn, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int worst = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = shrunk.pixel(x, y), b = expected.pixel(x, y);
                for (int shift : {0, 8, 16, 24})
                    worst = std::max(worst,
                                     std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
            }
        EXPECT_LE(worst, 4); // two averaging filters, same picture
    }
    // Over the picture readers' allocation limit it is refused, as Qt's own
    // reader refuses it, though this reader would never hold it whole.
    {
        struct TLimit {
            const int Saved = QImageReader::allocationLimit();
            ~TLimit() { QImageReader::setAllocationLimit(Saved); }
        } const restore;
        QImageReader::setAllocationLimit(1); // MB: the 403 x 301 ones take 0.97 at 8 bytes a pixel
        QImage large(600, 400, QImage::Format_RGBA64); // 1.8 MB at 8 bytes a pixel
        large.fill(Qt::red);
        ASSERT_TRUE(large.save(QString::fromStdString(dir.File("large.png")), "PNG"));
        EXPECT_THROW(LoadPictureFromFile(dir.File("large.png"), drawn), EInvalidGraphic);
        EXPECT_EQ(LoadPictureFromFile(dir.File("colour.png"), drawn).Image.size(), drawn);
    }
    // Cut short, it is the picture error of a PNG, as from Qt's reader.
    const std::string whole = ReadFile(dir.File("colour.png"));
    dir.Write("cut.png", whole.substr(0, whole.size() / 2));
    try {
        LoadPictureFromFile(dir.File("cut.png"), drawn);
        ADD_FAILURE() << "a cut 16-bit PNG was read";
    } catch (const EInvalidGraphic& e) {
        EXPECT_NE(e.Message().find("is not a valid PNG image: "), std::string::npos) << e.Message();
    }
}

TEST(PictureLoader, WrongContentOrExtensionIsThePictureError) {
    TempDir dir;
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    image.save(QString::fromStdString(dir.File("png-inside.gif")), "PNG");
    image.save(QString::fromStdString(dir.File("real.png")), "PNG");
    dir.Write("text.bmp", "not a bitmap");
    struct {
        std::string name;
        std::string message;
    } const cases[] = {
        {"png-inside.gif", "is not a valid GIF image"},
        {"text.bmp", "is not a valid bitmap image"},
        {"real.txt", "Unknown picture file extension (.txt)"},
        {"noextension", "Unknown picture file extension (.)"},
        {"missing.WMF", "cannot be read: No such file or directory"},
    };
    for (const auto& c : cases) {
        try {
            LoadPictureFromFile(dir.File(c.name));
            ADD_FAILURE() << "no picture error for " << c.name;
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        }
    }
    // A program folder joined to a cache name by a backslash: the message
    // names the file in one form.
    for (const auto load : {+[](const std::string& f) { LoadPictureFromFile(f); },
                            +[](const std::string& f) { LoadPngFromFile(f); }}) {
        try {
            load(dir.Path().string() + "\\text.bmp");
            ADD_FAILURE() << "no picture error";
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(e.Message().find("\"" + dir.File("text.bmp") + "\""), std::string::npos)
                << e.Message();
        }
    }
    EXPECT_THROW(LoadPngFromFile(dir.File("text.bmp")), EInvalidGraphic);
    EXPECT_EQ(LoadPngFromFile(dir.File("png-inside.gif")).width(), 8);
}

} // namespace

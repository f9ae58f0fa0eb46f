#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Graphics.h"
#include "support/TempDir.h"

#include <QImage>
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

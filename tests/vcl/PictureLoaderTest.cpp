#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Graphics.h"
#include "support/TempDir.h"

#include <QImage>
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

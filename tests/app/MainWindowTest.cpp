/*
 * Tests of the main window that a skin document builds: its size and place on the primary screen,
 * its border and panel, the background colour and image, the close button, and what remains when
 * the build stops at an error. Each test builds through WindowHarness, with a body wrapped by Skin
 * or a whole document, and reads the JSON description, the form's widgets or a grab of the window.
 * Table cases run in a loop with a fresh harness each, so nothing carries over from one build to
 * the next. Further cases cover borders that wrap in 32 bits, the size a stretched background is
 * held at, bitmap transparency, plain-text hints and errors, locale decoding, and the close button
 * ending the event loop.
 */
#include "support/ScopedLocale.h"
#include "support/WindowHarness.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPalette>
#include <QTimer>
#include <gtest/gtest.h>

using namespace lurvika;

namespace {

QColor PixelAt(const QImage& image, int x, int y) {
    // QColor built from a QRgb drops the alpha channel, so every comparison here is on the opaque
    // colour alone.
    return QColor(image.pixel(x, y));
}

TEST(MainWindow, NoDocumentGivesTheDefaultWindow) {
    WindowHarness h;
    h.BuildWith({"lurvika", "/CONF:" + h.Location("missing.xml"),
                 "/BCONF:" + h.Location("missing-too.xml")});
    EXPECT_FALSE(h.Error());
    const QJsonObject form = h.Description["form"].toObject();
    EXPECT_EQ(form["width"].toInt(), 1024);
    EXPECT_EQ(form["height"].toInt(), 768);
    // The default window is centred on the harness's 1280 x 1024 screen: (1280 - 1024) / 2 = 128
    // and (1024 - 768) / 2 = 128.
    EXPECT_EQ(form["left"].toInt(), 128); // centred on 1280 x 1024
    EXPECT_EQ(form["top"].toInt(), 128);
    EXPECT_EQ(form["borderWidth"].toInt(), 0);
    EXPECT_EQ(form["color"].toString(), "000000");
    EXPECT_EQ(h.Description["panel"].toObject()["color"].toString(), "000000");
    EXPECT_EQ(h.Description["panel"].toObject()["width"].toInt(), 1024);
    // Only the three design controls exist, and the background picture stays hidden because no
    // image is given.
    EXPECT_EQ(h.Description["controls"].toArray().size(), 3);
    EXPECT_FALSE(h.Control("BackGroundImg")["visible"].toBool());
    const QJsonObject close = h.Control("CloseBtn");
    EXPECT_EQ(close["left"].toInt(), 0);
    EXPECT_EQ(close["top"].toInt(), 0);
    EXPECT_EQ(close["width"].toInt(), 32);
    EXPECT_TRUE(close["visible"].toBool());
    EXPECT_EQ(close["caption"].toString(), "");
    EXPECT_FALSE(close["hasImage"].toBool());
    EXPECT_TRUE(h.Form->isVisible());
    // Black everywhere: the flat button draws nothing until the pointer is over it.
    const QImage shot = h.Grab();
    EXPECT_EQ(PixelAt(shot, 0, 0), QColor(0, 0, 0));
    EXPECT_EQ(PixelAt(shot, 16, 16), QColor(0, 0, 0));
    EXPECT_EQ(PixelAt(shot, 1023, 767), QColor(0, 0, 0));
}

TEST(MainWindow, ExampleDocumentOfTheFormatGuide) {
    WindowHarness h;
    WritePicture(h.Dir, "back.jpg", 200, 100, QColor(200, 0, 0));
    const std::string skin =
        Skin("<WIDTH>800</WIDTH><HEIGHT>600</HEIGHT>"
             "<BORDER><SIZE>4</SIZE><COLOR>3366CC</COLOR></BORDER>"
             "<BACKGROUND><COLOR>FFFFFF</COLOR>"
             "<IMAGE><FILENAME>" +
             h.Location("back.jpg") +
             "</FILENAME><STRETCH>1</STRETCH></IMAGE>"
             "</BACKGROUND>"
             "<BUTTONCLOSE><HINT>Quit</HINT><RIGHT>8</RIGHT><TOP>8</TOP></BUTTONCLOSE>");
    h.Build(skin);
    EXPECT_FALSE(h.Error());
    const QJsonObject form = h.Description["form"].toObject();
    EXPECT_EQ(form["width"].toInt(), 800);
    EXPECT_EQ(form["height"].toInt(), 600);
    // The window is centred: (1280 - 800) / 2 = 240 and (1024 - 600) / 2 = 212. The form takes the
    // border colour, and the panel takes the background colour.
    EXPECT_EQ(form["left"].toInt(), 240);
    EXPECT_EQ(form["top"].toInt(), 212);
    EXPECT_EQ(form["color"].toString(), "3366CC");
    EXPECT_EQ(h.Description["panel"].toObject()["color"].toString(), "FFFFFF");

    const QJsonObject back = h.Control("BackGroundImg");
    EXPECT_TRUE(back["visible"].toBool());
    EXPECT_EQ(back["align"].toString(), "client");
    EXPECT_TRUE(back["stretch"].toBool());
    EXPECT_EQ(back["pictureWidth"].toInt(), 200);
    // The panel is the window less the border on both sides: 800 - 2 * 4 = 792 and 600 - 2 * 4 =
    // 592. The client-aligned picture fills it.
    EXPECT_EQ(back["width"].toInt(), 792);
    EXPECT_EQ(back["height"].toInt(), 592);

    const QJsonObject close = h.Control("CloseBtn");
    EXPECT_EQ(close["hint"].toString(), "Quit");
    // RIGHT 8 counts from the panel's right edge, so left = 792 - 32 (the button's width) - 8 =
    // 752.
    EXPECT_EQ(close["left"].toInt(), 792 - 32 - 8);
    EXPECT_EQ(close["top"].toInt(), 8);
    EXPECT_EQ(h.CloseButtonToolTip(), "Quit");

    // The stretched picture fills the whole panel; the frame shows the border colour.
    const QImage shot = h.Grab();
    // Column 2 lies inside the 4-pixel frame. Points 5, 5 and 794, 594 lie just inside the panel,
    // which runs from 4 to 795, so the stretched red reaches both corners.
    EXPECT_EQ(PixelAt(shot, 2, 300), QColor(0x33, 0x66, 0xCC));
    const QColor inside = PixelAt(shot, 400, 300);
    EXPECT_GT(inside.red(), 180);
    EXPECT_LT(inside.green(), 30);
    EXPECT_GT(PixelAt(shot, 5, 5).red(), 180);
    EXPECT_GT(PixelAt(shot, 794, 594).red(), 180);
}

TEST(MainWindow, BorderInsetsThePanel) {
    WindowHarness h;
    h.Build(Skin("<WIDTH>800</WIDTH><HEIGHT>600</HEIGHT>"
                 "<BORDER><SIZE>10</SIZE><COLOR>00FF00</COLOR></BORDER>"
                 "<BACKGROUND><COLOR>0000FF</COLOR></BACKGROUND>"
                 "<BUTTONCLOSE><LABEL>X</LABEL><RIGHT>0</RIGHT></BUTTONCLOSE>"));
    const QJsonObject panel = h.Description["panel"].toObject();
    // A border of 10 takes 20 off each axis and sets the panel 10, 10 into the window.
    EXPECT_EQ(panel["width"].toInt(), 780);
    EXPECT_EQ(panel["height"].toInt(), 580);
    EXPECT_EQ(h.Form->BackGroundPnl->pos(), QPoint(10, 10));
    // RIGHT 0: the button's right edge ten pixels from the window's right edge.
    const QPoint closeInWindow = h.Form->CloseBtn->mapTo(h.Form, QPoint(0, 0));
    // Placement is relative to the panel, so RIGHT 0 puts the button's right edge at 800 - 10 =
    // 790 in window coordinates.
    EXPECT_EQ(closeInWindow.x() + 32, 790);
    const QImage shot = h.Grab();
    for (QPoint p : {QPoint(0, 0), QPoint(9, 300), QPoint(795, 300), QPoint(400, 595)})
        EXPECT_EQ(PixelAt(shot, p.x(), p.y()), QColor(0, 255, 0)) << p.x() << "," << p.y();
    for (QPoint p : {QPoint(10, 10), QPoint(400, 300), QPoint(789, 589)})
        EXPECT_EQ(PixelAt(shot, p.x(), p.y()), QColor(0, 0, 255)) << p.x() << "," << p.y();
}

TEST(MainWindow, ExtremeBordersWrapAsThePanelsEdges) {
    // The panel's edges are the border and the window's size less 1 less the
    // border, in 32 bits that wrap; when they cross, the panel is empty.
    struct {
        const char* border;
        QPoint at;
        int width, height;
    } const cases[] = {
        {"-5", QPoint(-5, -5), 810, 610},
        {"400", QPoint(400, 400), 0, 0},
        // 799 + 2^31 wraps below the left edge 2^31 - 1: crossed, empty.
        {"2147483647", QPoint(2147483647, 2147483647), 0, 0},
        // The right edge 799 + 2^31 wraps to -2^31 + 799: 800 wide again.
        {"-2147483648", QPoint(-2147483647 - 1, -2147483647 - 1), 800, 600},
    };
    // For example, border 400 gives a left edge of 400 and a right edge of 800 - 1 - 400 = 399, so
    // the edges cross and the width is 0. Border -5 gives edges of -5 and 804, so the width is 804
    // + 5 + 1 = 810.
    for (const auto& c : cases) {
        WindowHarness h;
        h.Build(Skin(std::string("<WIDTH>800</WIDTH><HEIGHT>600</HEIGHT><BORDER><SIZE>") +
                     c.border + "</SIZE></BORDER>"));
        EXPECT_FALSE(h.Error()) << c.border;
        EXPECT_EQ(h.Form->BackGroundPnl->pos(), c.at) << c.border;
        EXPECT_EQ(h.Form->BackGroundPnl->Width(), c.width) << c.border;
        EXPECT_EQ(h.Form->BackGroundPnl->Height(), c.height) << c.border;
    }
}

// Only the exact text "1" turns full screen on: no "true" and no leading blank. Windowed, 640 x
// 480 is centred at (1280 - 640) / 2 = 320 and (1024 - 480) / 2 = 272.
TEST(MainWindow, FullScreenOnlyForExactlyOne) {
    struct {
        const char* text;
        bool full;
    } const cases[] = {{"1", true}, {"true", false}, {" 1", false}, {"yes", false}, {"0", false}};
    for (const auto& c : cases) {
        WindowHarness h(QSize(1280, 1024));
        h.Build(Skin(std::string("<FULLSCREEN>") + c.text +
                     "</FULLSCREEN><WIDTH>640</WIDTH><HEIGHT>480</HEIGHT>"));
        const QJsonObject form = h.Description["form"].toObject();
        EXPECT_EQ(form["width"].toInt(), c.full ? 1280 : 640) << c.text;
        EXPECT_EQ(form["height"].toInt(), c.full ? 1024 : 480) << c.text;
        EXPECT_EQ(form["left"].toInt(), c.full ? 0 : 320) << c.text;
        EXPECT_EQ(form["top"].toInt(), c.full ? 0 : 272) << c.text;
    }
}

TEST(MainWindow, WindowLargerThanTheScreenLandsAtZeroOnThatAxis) {
    WindowHarness h(QSize(1024, 768));
    h.Build(Skin("<WIDTH>1200</WIDTH><HEIGHT>500</HEIGHT>"));
    // 1200 is wider than 1024, so x is 0. The height fits, so y = (768 - 500) / 2 = 134.
    EXPECT_EQ(h.Form->pos(), QPoint(0, 134));
}

// The primary monitor right of another one: the window is centred on the
// primary's own geometry and a full-screen window covers exactly it.
TEST(MainWindow, PlacedOnThePrimaryScreenWhereverItLies) {
    struct {
        const char* name;
        QRect screen;
        const char* body;
        QRect expected;
    } const cases[] = {
        {"centred", QRect(1280, 0, 1600, 1000), "<WIDTH>480</WIDTH><HEIGHT>320</HEIGHT>",
         QRect(1280 + 560, 340, 480, 320)},
        {"full screen", QRect(1280, 0, 1600, 1000), "<FULLSCREEN>1</FULLSCREEN>",
         QRect(1280, 0, 1600, 1000)},
        {"wider than it", QRect(1280, 0, 1600, 1000), "<WIDTH>2000</WIDTH><HEIGHT>500</HEIGHT>",
         QRect(1280, 250, 2000, 500)},
        {"below another", QRect(0, 768, 1024, 768), "<WIDTH>1024</WIDTH><HEIGHT>900</HEIGHT>",
         QRect(0, 768, 1024, 900)},
    };
    for (const auto& c : cases) {
        WindowHarness h(c.screen);
        h.Build(Skin(c.body));
        EXPECT_EQ(h.Form->geometry(), c.expected) << c.name;
    }
}

TEST(MainWindow, UnstretchedBackgroundIsPlaced) {
    WindowHarness h;
    WritePicture(h.Dir, "back.png", 300, 200, QColor(10, 20, 30));
    h.Build(Skin("<WIDTH>800</WIDTH><HEIGHT>600</HEIGHT><BACKGROUND><IMAGE><FILENAME>" +
                 h.Location("back.png") +
                 "</FILENAME><STRETCH>0</STRETCH><RIGHT>0</RIGHT><BOTTON>0</BOTTON></IMAGE>"
                 "</BACKGROUND>"));
    const QJsonObject back = h.Control("BackGroundImg");
    EXPECT_FALSE(back["stretch"].toBool());
    EXPECT_EQ(back["align"].toString(), "none");
    // RIGHT 0 and BOTTON 0 put the picture's far edges on the panel's: 800 - 300 = 500 and 600 -
    // 200 = 400.
    EXPECT_EQ(back["left"].toInt(), 500);
    EXPECT_EQ(back["top"].toInt(), 400);
    EXPECT_EQ(back["width"].toInt(), 300);
    EXPECT_EQ(back["height"].toInt(), 200);
    const QImage shot = h.Grab();
    EXPECT_EQ(PixelAt(shot, 799, 599), QColor(10, 20, 30));
    EXPECT_EQ(PixelAt(shot, 499, 599), QColor(0, 0, 0));

    // A text other than "0" or "1" counts as absent: stretched.
    WindowHarness yes;
    WritePicture(yes.Dir, "back.png", 300, 200, QColor(10, 20, 30));
    yes.Build(Skin("<BACKGROUND><IMAGE><FILENAME>" + yes.Location("back.png") +
                   "</FILENAME><STRETCH>yes</STRETCH></IMAGE></BACKGROUND>"));
    EXPECT_TRUE(yes.Control("BackGroundImg")["stretch"].toBool());
    // STRETCH "yes" takes the default, stretched, so the picture fills the default 1024-pixel
    // panel.
    EXPECT_EQ(yes.Control("BackGroundImg")["width"].toInt(), 1024);
}

// A stretched background of over twice the panel's pixels is held at the panel's size,
// and still shows each part of the picture where the stretch puts it.
TEST(MainWindow, StretchedBackgroundIsHeldAtTheSizeItIsDrawn) {
    struct {
        const char* file;
        const char* format;
        QSize picture;
        // The panel is 400 - 2 * 10 by 300 - 2 * 10, that is 380 x 280, or 106400 pixels. Twice
        // that is 212800. 1600 x 1200 (1920000) and 2400 x 100 (240000) are over the limit and are
        // held at 380 x 280. 400 x 300 (120000) and 200 x 100 are under it and are kept as they
        // are.
        QSize held; // with a 400 x 300 window and a border of 10
        QColor bottomLeft;
        bool deep = false; // 16 bits per channel
    } cases[] = {
        {"big.png", "PNG", {1600, 1200}, {380, 280}, Qt::blue},
        {"deep.png", "PNG", {1600, 1200}, {380, 280}, Qt::blue, true},
        {"big.jpg", "JPEG", {1600, 1200}, {380, 280}, Qt::blue},
        {"wide.png", "PNG", {2400, 100}, {380, 280}, Qt::blue}, // over twice the drawn pixels
        {"near.png", "PNG", {400, 300}, {400, 300}, Qt::blue},  // a little larger: kept as it is
        {"small.png", "PNG", {200, 100}, {200, 100}, Qt::blue}, // fewer: kept as it is
        // A bitmap's transparent colour is found per pixel at its own size;
        // the background leaves it out, so the green panel shows there.
        {"big.bmp", "BMP", {1600, 1200}, {1600, 1200}, Qt::green},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WindowHarness h;
        // Four quadrants of their own colour.
        QImage picture(c.picture, QImage::Format_RGB32);
        {
            QPainter painter(&picture);
            const int w = c.picture.width() / 2, ht = c.picture.height() / 2;
            painter.fillRect(0, 0, w, ht, Qt::red);
            painter.fillRect(w, 0, w, ht, Qt::yellow);
            painter.fillRect(0, ht, w, ht, Qt::blue);
            painter.fillRect(w, ht, w, ht, Qt::white);
        }
        if (c.deep)
            picture.convertTo(QImage::Format_RGBA64);
        // JPEG quality 100 keeps the quadrant colours within the tolerance of 24 per channel
        // checked below.
        ASSERT_TRUE(picture.save(QString::fromStdString(h.Dir.File(c.file)), c.format, 100));
        h.Build(Skin("<WIDTH>400</WIDTH><HEIGHT>300</HEIGHT><BORDER><SIZE>10</SIZE></BORDER>"
                     "<BACKGROUND><COLOR>00FF00</COLOR><IMAGE><FILENAME>" +
                     h.Location(c.file) + "</FILENAME></IMAGE></BACKGROUND>"));
        ASSERT_FALSE(h.Error()) << *h.Error();
        EXPECT_EQ(h.Form->BackGroundImg->Picture().Image.size(), c.held);
        const QImage shot = h.Grab();
        const auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
                   std::abs(a.blue() - b.blue()) < 24;
        };
        EXPECT_TRUE(near(PixelAt(shot, 100, 80), Qt::red));
        EXPECT_TRUE(near(PixelAt(shot, 300, 80), Qt::yellow));
        EXPECT_TRUE(near(PixelAt(shot, 100, 220), c.bottomLeft));
        EXPECT_TRUE(near(PixelAt(shot, 300, 220), Qt::white));
    }
    // Unstretched, a picture is held whole, however large.
    WindowHarness h;
    WritePicture(h.Dir, "big.png", 1600, 1200, QColor(10, 20, 30));
    h.Build(Skin("<WIDTH>400</WIDTH><HEIGHT>300</HEIGHT><BACKGROUND><IMAGE><FILENAME>" +
                 h.Location("big.png") + "</FILENAME><STRETCH>0</STRETCH></IMAGE></BACKGROUND>"));
    // Even when far larger than the panel, the unstretched picture is not scaled down.
    EXPECT_EQ(h.Form->BackGroundImg->Picture().Image.size(), QSize(1600, 1200));
}

TEST(MainWindow, TransparentBitmapShowsThePanelWhereItsBottomLeftColourWas) {
    WindowHarness h;
    QImage bitmap(20, 20, QImage::Format_RGB32);
    bitmap.fill(QColor(255, 0, 0));
    for (int y = 5; y < 15; ++y)
        for (int x = 5; x < 15; ++x)
            bitmap.setPixelColor(x, y, QColor(0, 0, 255));
    bitmap.save(QString::fromStdString(h.Dir.File("back.bmp")));
    h.Build(Skin("<BACKGROUND><COLOR>00FF00</COLOR><IMAGE><FILENAME>" + h.Location("back.bmp") +
                 "</FILENAME><STRETCH>0</STRETCH><LEFT>100</LEFT><TOP>100</TOP></IMAGE>"
                 "</BACKGROUND>"));
    const QImage shot = h.Grab();
    // The bottom-left pixel is red, so every red pixel drops out and shows the green panel. The
    // blue centre at 110, 110 stays.
    EXPECT_EQ(PixelAt(shot, 101, 101), QColor(0, 255, 0));
    EXPECT_EQ(PixelAt(shot, 110, 110), QColor(0, 0, 255));
}

// A 1-bit bitmap leaves out its white pixels, whatever colour its
// bottom-left pixel has; a deeper one leaves out its bottom-left colour.
TEST(MainWindow, TransparentMonochromeBitmapLeavesOutWhite) {
    struct {
        const char* name;
        QImage::Format format;
        bool bottomLeftBlack;
        QColor atWhite, atBlack;
    } const cases[] = {
        {"1-bit, black corner", QImage::Format_Mono, true, QColor(0, 255, 0), QColor(0, 0, 0)},
        {"1-bit, white corner", QImage::Format_Mono, false, QColor(0, 255, 0), QColor(0, 0, 0)},
        {"24-bit, black corner", QImage::Format_RGB32, true, QColor(255, 255, 255),
         QColor(0, 255, 0)},
    };
    for (const auto& c : cases) {
        WindowHarness h;
        QImage bitmap(20, 20, QImage::Format_RGB32);
        bitmap.fill(Qt::white);
        for (int y = 10; y < 20; ++y) // the lower half black, bottom-left included
            for (int x = 0; x < 10; ++x)
                bitmap.setPixelColor(x, y, Qt::black);
        if (!c.bottomLeftBlack)
            bitmap = bitmap.mirrored(true, false); // black now on the right
        // Threshold dithering keeps exact black and white, so the 1-bit file holds the same two
        // halves.
        const QImage saved = bitmap.convertToFormat(c.format, Qt::ThresholdDither);
        ASSERT_TRUE(saved.save(QString::fromStdString(h.Dir.File("mono.bmp")), "BMP"));
        const std::string file = ReadFile(h.Dir.File("mono.bmp"));
        ASSERT_GT(file.size(), 28u);
        // In a BMP file, the byte at offset 28 holds the bits per pixel. This confirms that the
        // Mono case really saved a 1-bit file.
        ASSERT_EQ(file[28] == 1, c.format == QImage::Format_Mono) << c.name; // bits per pixel
        h.Build(Skin("<BACKGROUND><COLOR>00FF00</COLOR><IMAGE><FILENAME>" + h.Location("mono.bmp") +
                     "</FILENAME><STRETCH>0</STRETCH><LEFT>100</LEFT><TOP>100</TOP></IMAGE>"
                     "</BACKGROUND>"));
        const QImage shot = h.Grab();
        // Mirroring moves the black from columns 0..9 to 10..19, so the black sample moves from x
        // 102 to x 112.
        const int blackX = c.bottomLeftBlack ? 102 : 112;
        // Point 105, 102 lies in the white upper half. At 1-bit the white drops out for green and
        // the black stays. At 24 bits the black corner colour drops out instead.
        EXPECT_EQ(PixelAt(shot, 105, 102), c.atWhite) << c.name;
        EXPECT_EQ(PixelAt(shot, blackX, 115), c.atBlack) << c.name;
    }
}

// Hints and error messages are shown as written, whatever looks like markup.
TEST(MainWindow, HintAndErrorMessageArePlainText) {
    WindowHarness h;
    h.Build(Skin("<BUTTONCLOSE><HINT>&lt;b&gt;Quit&lt;/b&gt;  now &amp;amp; x&lt;br&gt;y</HINT>"
                 "</BUTTONCLOSE>"));
    // The XML turns "&amp;amp;" into "&amp;" only once, and the tooltip shows that text and the
    // tags literally.
    EXPECT_EQ(h.CloseButtonToolTip(), "<b>Quit</b>  now &amp; x<br>y");
    WindowHarness failing;
    failing.Dir.Write("x<br>y.tif", "not a picture");
    // The file name holds markup, so it is escaped inside the document. The error must name the
    // file as written, and the box must show it as plain text.
    failing.Build(Skin("<BACKGROUND><IMAGE><FILENAME>" + failing.Location("x&lt;br&gt;y.tif") +
                       "</FILENAME></IMAGE></BACKGROUND>"));
    ASSERT_TRUE(failing.Error().has_value());
    ASSERT_NE(failing.Error()->find("x<br>y.tif"), std::string::npos);
    const auto box = TMessageBoxErrorBox::CreateBox(failing.Caption, *failing.Error());
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text().toStdString(), *failing.Error());
}

// Under a single-byte locale the skin's texts are held in its code page and
// shown decoded with it, not as UTF-8.
TEST(MainWindow, TextsOfASingleByteLocaleAreShownDecoded) {
    ScopedLocale locale("en_US.ISO-8859-1");
    ASSERT_TRUE(locale.Active()) << "locale en_US.ISO-8859-1 is not generated";
    WindowHarness h;
    h.Build(Skin("<BUTTONCLOSE><HINT>Caf\xC3\xA9</HINT></BUTTONCLOSE>"
                 "<TJVLABEL><CAPTION>Caf\xC3\xA9</CAPTION></TJVLABEL>"));
    // The hint's bytes come back unchanged as the tooltip's text.
    EXPECT_EQ(h.CloseButtonToolTip(), "Caf\xC3\xA9");
    QString caption;
    for (const auto& c : h.Description["controls"].toArray())
        if (c.toObject()["kind"] == "label")
            caption = c.toObject()["caption"].toString();
    EXPECT_EQ(caption, QString::fromUtf8("Caf\xC3\xA9"));
    // The box is given the single-byte form and shows the same characters as the UTF-8 form, so it
    // decodes with the locale's code page.
    const auto box = TMessageBoxErrorBox::CreateBox("lurvika", "Caf\xE9");
    EXPECT_EQ(box->text(), QString::fromUtf8("Caf\xC3\xA9"));
}

TEST(MainWindow, CloseButtonVisibility) {
    struct {
        const char* element;
        bool visible;
    } const cases[] = {{"", true},
                       {"<VISIBLE></VISIBLE>", true},
                       {"<VISIBLE>1</VISIBLE>", true},
                       {"<VISIBLE>0</VISIBLE>", false},
                       {"<VISIBLE>true</VISIBLE>", false},
                       {"<VISIBLE>yes</VISIBLE>", false}};
    for (const auto& c : cases) {
        WindowHarness h;
        h.Build(Skin(std::string("<BUTTONCLOSE>") + c.element + "</BUTTONCLOSE>"));
        EXPECT_EQ(h.Control("CloseBtn")["visible"].toBool(), c.visible) << c.element;
        EXPECT_EQ(h.Form->CloseBtn->isVisible(), c.visible) << c.element;
    }
}

TEST(MainWindow, CloseButtonShowsImageAndCaption) {
    WindowHarness h;
    // Named .img: the button reads PNG whatever the extension.
    WritePicture(h.Dir, "close.img", 16, 16, QColor(255, 0, 255), "PNG");
    h.Build(Skin("<BACKGROUND><COLOR>000000</COLOR></BACKGROUND>"
                 "<BUTTONCLOSE><IMAGE>" +
                 h.Location("close.img") + "</IMAGE><LEFT>100</LEFT><TOP>50</TOP></BUTTONCLOSE>"));
    EXPECT_FALSE(h.Error());
    EXPECT_TRUE(h.Control("CloseBtn")["hasImage"].toBool());
    const QImage shot = h.Grab();
    // The 16 x 16 image is centred in the 32 x 32 button at 100, 50, offset by (32 - 16) / 2 = 8,
    // so it spans 108..123 by 58..73. Point 105, 55 lies outside it.
    EXPECT_EQ(PixelAt(shot, 116, 66), QColor(255, 0, 255)); // centred in 32 x 32
    EXPECT_EQ(PixelAt(shot, 105, 55), QColor(0, 0, 0));
}

TEST(MainWindow, JpegAsButtonImageEndsTheBuild) {
    WindowHarness h;
    WritePicture(h.Dir, "close.jpg", 16, 16, QColor(255, 0, 0));
    h.Build(Skin("<WIDTH>500</WIDTH><BUTTONCLOSE><LABEL>Bye</LABEL><IMAGE>" +
                 h.Location("close.jpg") +
                 "</IMAGE><VISIBLE>0</VISIBLE><LEFT>100</LEFT></BUTTONCLOSE>"));
    ASSERT_TRUE(h.Error());
    EXPECT_NE(h.Error()->find("is not a valid PNG image"), std::string::npos) << *h.Error();
    EXPECT_NE(h.Error()->find("close.jpg"), std::string::npos) << *h.Error();
    EXPECT_EQ(h.Caption, "test_app");
    EXPECT_FALSE(h.WindowVisibleAtError);
    // The window was hidden when the error was shown and is visible afterwards.
    EXPECT_TRUE(h.Form->isVisible());
    // Built up to the image: the caption is set, visibility and place are not.
    const QJsonObject close = h.Control("CloseBtn");
    EXPECT_EQ(close["caption"].toString(), "Bye");
    // VISIBLE 0 and LEFT 100 were never applied, so the button stays visible at the design's left
    // of 9. WIDTH comes earlier in the build and is applied.
    EXPECT_TRUE(close["visible"].toBool());
    EXPECT_EQ(close["left"].toInt(), 9);
    EXPECT_EQ(h.Description["form"].toObject()["width"].toInt(), 500);
}

TEST(MainWindow, MalformedBorderColourKeepsTheDesignColours) {
    WindowHarness h;
    h.Build(Skin("<WIDTH>700</WIDTH><HEIGHT>500</HEIGHT>"
                 "<BORDER><SIZE>6</SIZE><COLOR>FF00</COLOR></BORDER>"
                 "<BACKGROUND><COLOR>FFFFFF</COLOR></BACKGROUND>"
                 "<BUTTONCLOSE><HINT>Quit</HINT><LEFT>50</LEFT></BUTTONCLOSE>"));
    ASSERT_TRUE(h.Error());
    EXPECT_EQ(*h.Error(), "'$' is not a valid integer value");
    EXPECT_FALSE(h.WindowVisibleAtError);
    const QJsonObject form = h.Description["form"].toObject();
    EXPECT_EQ(form["width"].toInt(), 700);
    // Width and border size are read before the border colour, so both took effect.
    EXPECT_EQ(form["borderWidth"].toInt(), 6);
    // Both colours keep the design's values: FF8080 for the form, and the palette's button face
    // for the panel. The close button's hint and place were never reached either.
    EXPECT_EQ(form["color"].toString(), "FF8080");
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    EXPECT_EQ(h.Description["panel"].toObject()["color"].toString(),
              ColorText(FromQColor(buttonFace)));
    EXPECT_EQ(h.Control("CloseBtn")["hint"].toString(), "");
    EXPECT_EQ(h.Control("CloseBtn")["left"].toInt(), 9);
    EXPECT_EQ(PixelAt(h.Grab(), 2, 2), QColor(255, 128, 128));
}

TEST(MainWindow, CloseButtonClickEndsTheLoop) {
    WindowHarness h;
    h.Build(Skin(""));
    // Destroying this object at the end of the test cancels any timer still pending.
    QObject scope; // ends the timers with the test
    QTimer::singleShot(0, &scope, [&] { h.Form->CloseBtn->OnClick(h.Form->CloseBtn); });
    // The first timer runs once exec starts and clicks the button. If the click fails to end the
    // loop, the guard ends it with 99 after five seconds, so the test fails instead of hanging.
    QTimer::singleShot(5000, &scope, [] { QCoreApplication::exit(99); }); // a guard
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

} // namespace

/*
 * Tests for the three item lists a skin adds to the window's panel: labels, links and pictures.
 * Each test builds a window through WindowHarness from a skin body. It then checks either the JSON
 * description of the controls or pixels grabbed from the window. The helpers pick items out of the
 * description, find the label widgets among the panel's children, and render one label alone on a
 * coloured panel, so that shadow, angle and line-break cases can be compared as whole images. The
 * tests cover image numbering and sharing, items whose image fails, painting order, defaults, and
 * a build stopped by a bad value.
 */
#include "platform/vcl/Image.h"
#include "platform/vcl/Label.h"
#include "support/LoopbackServer.h"
#include "support/WindowHarness.h"

#include <gtest/gtest.h>

using namespace lurvika;

namespace {

// Keeps the described controls whose kind matches. Unless designToo is set, it keeps only those
// with an empty name. The design's own controls (BackGroundImg, Image1, CloseBtn) carry names, as
// PaintingOrder shows, so the default picks out the items the skin added.
QJsonArray ControlsOfKind(const WindowHarness& h, const QString& kind, bool designToo = false) {
    QJsonArray out;
    for (const auto& c : h.Description["controls"].toArray())
        if (c.toObject()["kind"] == kind &&
            (designToo || c.toObject()["name"].toString().isEmpty()))
            out.append(c);
    return out;
}

std::string Label(const std::string& body) {
    return "<TJVLABEL>" + body + "</TJVLABEL>";
}

// The labels on the panel (the controls have no meta-object of their own,
// so findChildren cannot tell them apart).
std::vector<TJvLabel*> Labels(const WindowHarness& h) {
    std::vector<TJvLabel*> out;
    // The order is the panel's child order, which the tests below take as the order the items were
    // added.
    for (QObject* child : h.Form->BackGroundPnl->children())
        if (auto* label = dynamic_cast<TJvLabel*>(child))
            out.push_back(label);
    return out;
}

// The smallest rectangle holding every pixel that is not `background`.
QRect InkBox(const QImage& image, QColor background) {
    // The box starts as a null QRect. Uniting it with each pixel rectangle grows it, so an empty
    // result means every pixel equals the background.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

// A label alone on a panel (green unless told), as a picture.
QImage RenderLabel(const std::string& body, const std::string& caption = "M.",
                   const std::string& panel = "00FF00", const std::string& ink = "FFFFFF") {
    // The font is fixed at 20 points, DejaVu Sans, placed at 10, 10, so that renders differ only
    // by the caller's body. The body is appended last inside the label, so it adds SHADOW or ANGLE
    // elements. at(0) throws if no label was built.
    WindowHarness h;
    h.Build(Skin("<BACKGROUND><COLOR>" + panel + "</COLOR></BACKGROUND>" +
                 Label("<CAPTION>" + caption +
                       "</CAPTION><FONT><SIZE>20</SIZE><NAME>DejaVu Sans</NAME>"
                       "<COLOR>" +
                       ink + "</COLOR></FONT><LEFT>10</LEFT><TOP>10</TOP>" + body)));
    // Grabbed from the window, so that the panel shows behind the label.
    const TJvLabel* label = Labels(h).at(0);
    // The grab is exactly the label's size, so size comparisons between renders measure the label
    // itself, shadow room included.
    return h.Form->grab(QRect(label->mapTo(h.Form, QPoint(0, 0)), label->size())).toImage();
}

// Labels are numbered before links. So a.png gets 0, the second label gets -1 for having no image,
// b.img gets 1, and the first link's c.png gets 2. The link without an image has no image list and
// stays under 64 pixels tall.
TEST(Items, ImagesAreNumberedInTheOrderItemsAddThem) {
    WindowHarness h;
    WritePicture(h.Dir, "a.png", 64, 64, Qt::red);
    WritePicture(h.Dir, "b.img", 64, 64, Qt::blue, "PNG"); // PNG whatever the extension
    WritePicture(h.Dir, "c.png", 32, 16, Qt::green);
    h.Build(Skin(Label("<IMAGE>" + h.Location("a.png") + "</IMAGE><CAPTION>one</CAPTION>") +
                 Label("<CAPTION>two</CAPTION>") +
                 Label("<IMAGE>" + h.Location("b.img") + "</IMAGE>") + "<TTBXLINK2><IMAGE>" +
                 h.Location("c.png") +
                 "</IMAGE></TTBXLINK2>"
                 "<TTBXLINK2><CAPTION>plain</CAPTION></TTBXLINK2>"));
    ASSERT_FALSE(h.Error()) << *h.Error();
    EXPECT_EQ(h.Description["imageCount"].toInt(), 3);
    const QJsonArray labels = ControlsOfKind(h, "label");
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels[0].toObject()["imageIndex"].toInt(), 0);
    EXPECT_EQ(labels[1].toObject()["imageIndex"].toInt(), -1);
    EXPECT_EQ(labels[2].toObject()["imageIndex"].toInt(), 1);
    EXPECT_GE(labels[0].toObject()["height"].toInt(), 64);
    const QJsonArray links = ControlsOfKind(h, "link");
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0].toObject()["imageIndex"].toInt(), 2);
    EXPECT_TRUE(links[0].toObject()["hasImageList"].toBool());
    EXPECT_GE(links[0].toObject()["height"].toInt(), 64);
    EXPECT_EQ(links[1].toObject()["imageIndex"].toInt(), -1);
    EXPECT_FALSE(links[1].toObject()["hasImageList"].toBool());
    EXPECT_LT(links[1].toObject()["height"].toInt(), 64);
    // The 32 x 16 picture is fitted into 64 x 64, keeping its shape, centred.
    const QImage fitted = h.Form->PngImageList64.Image(2);
    EXPECT_EQ(fitted.size(), QSize(64, 64));
    EXPECT_EQ(QColor(fitted.pixel(32, 32)), QColor(Qt::green));
    // Doubling 32 x 16 gives 64 x 32, placed (64 - 32) / 2 = 16 rows down. Row 5 therefore lies in
    // the transparent margin, while (32, 32) is inside the picture.
    EXPECT_EQ(qAlpha(fitted.pixel(32, 5)), 0);
}

// Many items showing one picture: each keeps its own number, and all share
// one reading and one fitted copy, so that memory does not grow with them.
TEST(Items, ItemsShowingOnePictureShareIt) {
    WindowHarness h;
    WritePicture(h.Dir, "same.png", 32, 16, Qt::red);
    WritePicture(h.Dir, "other.png", 32, 16, Qt::blue);
    const std::string same = "<IMAGE>" + h.Location("same.png") + "</IMAGE>";
    const std::string picture =
        "<TIMAGE><FILENAME>" + h.Location("same.png") + "</FILENAME></TIMAGE>";
    h.Build(Skin(Label(same) + Label("<IMAGE>" + h.Location("other.png") + "</IMAGE>") +
                 "<TTBXLINK2>" + same + "</TTBXLINK2>" + Label(same) + picture + picture));
    ASSERT_FALSE(h.Error()) << *h.Error();
    const TPngImageList& list = h.Form->PngImageList64;
    ASSERT_EQ(list.Count(), 4); // one number per item, as before
    // Labels are numbered first: same gets 0, other gets 1, and the later same label gets 2. The
    // link, though it comes earlier in the document, gets 3. So 0, 2 and 3 share one image's bits,
    // and 1 does not.
    for (int i : {0, 2, 3}) {
        EXPECT_EQ(list.Image(i).constBits(), list.Image(0).constBits()) << i;
        EXPECT_EQ(QColor(list.Image(i).pixel(32, 32)), QColor(Qt::red)) << i;
    }
    EXPECT_NE(list.Image(1).constBits(), list.Image(0).constBits());
    EXPECT_EQ(QColor(list.Image(1).pixel(32, 32)), QColor(Qt::blue));
    std::vector<const TImage*> pictures;
    // The design's two pictures, BackGroundImg and Image1, are children of the panel too, so they
    // are left out. Only the two TIMAGE items remain.
    for (QObject* child : h.Form->BackGroundPnl->children())
        if (auto* image = dynamic_cast<TImage*>(child);
            image && image != h.Form->BackGroundImg && image != h.Form->Image1)
            pictures.push_back(image);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0]->Picture().Image.constBits(), pictures[1]->Picture().Image.constBits());
    EXPECT_EQ(QColor(pictures[1]->Picture().Image.pixel(5, 5)), QColor(Qt::red));
}

// A missing file and a URL answered with 404 both leave their label at -1 without ending the
// build. Neither takes a number, so the count stays at 1. The server sees exactly one request.
TEST(Items, ImageThatDoesNotResolveLeavesTheItemWithout) {
    LoopbackServer server;
    server.Server().Get("/gone.png",
                        [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    server.Start();
    WindowHarness h;
    WritePicture(h.Dir, "a.png", 64, 64, Qt::red);
    h.Build(Skin(Label("<IMAGE>" + h.Location("a.png") + "</IMAGE>") +
                 Label("<IMAGE>" + h.Location("missing.png") + "</IMAGE>") +
                 Label("<IMAGE>" + server.Url("/gone.png") + "</IMAGE>")));
    ASSERT_FALSE(h.Error());
    const QJsonArray labels = ControlsOfKind(h, "label");
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels[1].toObject()["imageIndex"].toInt(), -1);
    EXPECT_EQ(labels[2].toObject()["imageIndex"].toInt(), -1);
    EXPECT_EQ(h.Description["imageCount"].toInt(), 1);
    EXPECT_EQ(server.Requests(), 1);
}

TEST(Items, LabelShadow) {
    // A black shadow of size 0: under the caption, as a position of 7 leaves it.
    const QImage none = RenderLabel("<SHADOW><COLOR>000000</COLOR></SHADOW>");
    const QImage rightDown =
        RenderLabel("<SHADOW><COLOR>000000</COLOR><SIZE>2</SIZE><POSITION>2</POSITION></SHADOW>");
    const QImage hidden =
        RenderLabel("<SHADOW><COLOR>000000</COLOR><SIZE>2</SIZE><POSITION>7</POSITION></SHADOW>");
    const QImage wrapped =
        RenderLabel("<SHADOW><COLOR>000000</COLOR><SIZE>258</SIZE><POSITION>2</POSITION></SHADOW>");
    const QColor green(0, 255, 0);
    const QRect ink = InkBox(none, green);
    const QRect shadowed = InkBox(rightDown, green);
    ASSERT_FALSE(ink.isEmpty());
    // A position of 2 moves a shadow of size 2 right and down. The ink keeps its top-left corner,
    // its bottom-right corner moves by 2, 2, and the label grows by 2 each way to make room.
    EXPECT_EQ(shadowed.topLeft(), ink.topLeft());
    EXPECT_EQ(shadowed.bottomRight(), ink.bottomRight() + QPoint(2, 2));
    EXPECT_EQ(rightDown.size(), none.size() + QSize(2, 2)); // room for the shadow
    bool black = false;
    for (int y = 0; y < rightDown.height() && !black; ++y)
        for (int x = 0; x < rightDown.width() && !black; ++x)
            black = QColor(rightDown.pixel(x, y)) == QColor(0, 0, 0);
    EXPECT_TRUE(black);
    // A position of 7 draws the same picture as no shadow at all.
    EXPECT_EQ(hidden, none);
    // Size 258 draws exactly as size 2, that is 258 - 256. The next test also treats 256 as 0.
    EXPECT_EQ(wrapped, rightDown);
}

// A shadow that lies under the caption is not seen: a black caption with a
// white shadow on a black panel leaves every pixel black, its smoothed edges
// included.
TEST(Items, ShadowUnderTheCaptionLeavesNoFringe) {
    // According to the test's own claim, every one of these leaves the shadow under the caption.
    // That includes position 4 with size 3, and position 255 with size 5.
    const char* const cases[] = {
        "",                                                      // size 0 by default
        "<SHADOW><SIZE>0</SIZE><POSITION>2</POSITION></SHADOW>", // moved by nothing
        "<SHADOW><SIZE>3</SIZE><POSITION>4</POSITION></SHADOW>",
        "<SHADOW><SIZE>5</SIZE><POSITION>255</POSITION></SHADOW>",
        "<SHADOW><SIZE>256</SIZE><POSITION>1</POSITION></SHADOW>", // 256 is 0
    };
    for (const char* shadow : cases) {
        // Ink and panel are both black. Any white from a shadow, even a smoothed edge, would
        // therefore make the ink box non-empty. The caption holds the character that "&amp;"
        // stands for.
        const QImage shot = RenderLabel(shadow, "Wg&amp;Qy", "000000", "000000");
        ASSERT_FALSE(shot.isNull()) << shadow;
        EXPECT_TRUE(InkBox(shot, QColor(0, 0, 0)).isEmpty()) << shadow;
    }
    // The same label with a shadow that is moved does show it.
    const QImage moved = RenderLabel("<SHADOW><SIZE>2</SIZE><POSITION>2</POSITION></SHADOW>",
                                     "Wg&amp;Qy", "000000", "000000");
    // This is the control case. Size 2 at position 2 moves the shadow, so the same check must find
    // white here.
    EXPECT_FALSE(InkBox(moved, QColor(0, 0, 0)).isEmpty());
}

// A line break in a caption, from a CR LF skin file or a character
// reference, is drawn as a blank on the caption's one line, and the label is
// sized for all of it: it looks exactly like the caption with a blank.
TEST(Items, LineBreakInCaptionIsDrawnWhole) {
    // The reference image has a single blank. CR LF must match it too, so the pair counts as one
    // blank, not two.
    const QImage blank = RenderLabel("", "Go home");
    struct {
        const char* name;
        std::string caption;
    } const cases[] = {
        {"line feed reference", "Go&#10;home"},
        {"carriage return reference", "Go&#13;home"},
        {"CR LF in the file", "Go\r\nhome"},
        {"lone CR in the file", "Go\rhome"},
    };
    for (const auto& c : cases) {
        const QImage shot = RenderLabel("", c.caption);
        EXPECT_EQ(shot.size(), blank.size()) << c.name;
        EXPECT_EQ(shot, blank) << c.name;
    }
}

// An angle of 90 swaps width and height. Angles are taken modulo 360: -90 + 360 = 270 and 450 -
// 360 = 90, so those renders must be identical.
TEST(Items, LabelAngle) {
    const QImage flat = RenderLabel("");
    const QImage up = RenderLabel("<ANGLE>90</ANGLE>");
    const QImage minus90 = RenderLabel("<ANGLE>-90</ANGLE>");
    const QImage down = RenderLabel("<ANGLE>270</ANGLE>");
    const QImage plus360 = RenderLabel("<ANGLE>450</ANGLE>");
    EXPECT_EQ(up.width(), flat.height());
    EXPECT_EQ(up.height(), flat.width());
    EXPECT_EQ(minus90, down);
    EXPECT_EQ(plus360, up);
    // "M." read upward: the heavy M at the bottom; downward: at the top.
    const auto ink = [](const QImage& image, QRect part) {
        int n = 0;
        for (int y = part.top(); y <= part.bottom(); ++y)
            for (int x = part.left(); x <= part.right(); ++x)
                n += QColor(image.pixel(x, y)) != QColor(0, 255, 0);
        return n;
    };
    const QRect top(0, 0, up.width(), up.height() / 2);
    // The bottom half takes the extra row when the height is odd, so the two halves cover every
    // row.
    const QRect bottom(0, up.height() / 2, up.width(), up.height() - up.height() / 2);
    EXPECT_GT(ink(up, bottom), ink(up, top));
    EXPECT_GT(ink(down, top), ink(down, bottom));
    // Flat, the left half (the M) holds more ink than the right (the period). This is the baseline
    // for reading which end the M lands at in the turned renders.
    EXPECT_GT(
        ink(flat, QRect(0, 0, flat.width() / 2, flat.height())),
        ink(flat, QRect(flat.width() / 2, 0, flat.width() - flat.width() / 2, flat.height())));
}

// The second picture's file is missing, and its AUTOSIZE text "x" is not valid. The build still
// ends without trouble, that item is skipped, and the described pictures have lefts 1 and 3. The
// third takes the default auto-size, so it is 20 wide.
TEST(Items, PictureThatDoesNotResolveIsSkipped) {
    WindowHarness h;
    WritePicture(h.Dir, "p.png", 20, 10, Qt::red);
    h.Build(Skin("<TIMAGE><FILENAME>" + h.Location("p.png") +
                 "</FILENAME><LEFT>1</LEFT></TIMAGE>"
                 "<TIMAGE><FILENAME>" +
                 h.Location("none.png") +
                 "</FILENAME><LEFT>2</LEFT>"
                 "<AUTOSIZE>x</AUTOSIZE></TIMAGE>"
                 "<TIMAGE><FILENAME>" +
                 h.Location("p.png") + "</FILENAME><LEFT>3</LEFT></TIMAGE>"));
    const QJsonArray pictures = ControlsOfKind(h, "image");
    ASSERT_EQ(pictures.size(), 2);
    EXPECT_EQ(pictures[0].toObject()["left"].toInt(), 1);
    EXPECT_EQ(pictures[1].toObject()["left"].toInt(), 3);
    EXPECT_EQ(pictures[1].toObject()["width"].toInt(), 20); // auto-sized
}

TEST(Items, PictureWithoutAutoSize) {
    WindowHarness h;
    // Each pixel's colour is (x, y, 0), so a colour in the grab tells which source pixel is drawn
    // there.
    QImage picture(200, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            picture.setPixelColor(x, y, QColor(x, y, 0));
    picture.save(QString::fromStdString(h.Dir.File("grid.bmp")));
    const std::string file =
        "<FILENAME>" + h.Location("grid.bmp") + "</FILENAME><AUTOSIZE>0</AUTOSIZE>";
    h.Build(Skin("<TIMAGE>" + file +
                 "<LEFT>10</LEFT></TIMAGE>"
                 "<TIMAGE>" +
                 file +
                 "<WIDTH>100</WIDTH><HEIGHT>50</HEIGHT>"
                 "<LEFT>300</LEFT><TOP>300</TOP></TIMAGE>"
                 "<TIMAGE>" +
                 file +
                 "<CENTER>0</CENTER><WIDTH>100</WIDTH><HEIGHT>50</HEIGHT>"
                 "<LEFT>500</LEFT><TOP>300</TOP></TIMAGE>"));
    const QJsonArray pictures = ControlsOfKind(h, "image");
    ASSERT_EQ(pictures.size(), 3);
    // With auto-size off and no WIDTH or HEIGHT, the picture takes the defaults of 0 x 0.
    EXPECT_EQ(pictures[0].toObject()["width"].toInt(), 0);
    EXPECT_EQ(pictures[0].toObject()["height"].toInt(), 0);
    EXPECT_EQ(pictures[1].toObject()["width"].toInt(), 100);
    const QImage shot = h.Grab();
    // Centred by default, a 100 x 50 box on a 200 x 200 picture shows source x from (200 - 100) /
    // 2 = 50 and y from (200 - 50) / 2 = 75. The box's far corner at 399, 349 shows 149, 124.
    EXPECT_EQ(QColor(shot.pixel(300, 300)), QColor(50, 75, 0)); // the middle 100 x 50
    EXPECT_EQ(QColor(shot.pixel(399, 349)), QColor(149, 124, 0));
    // With CENTER 0 the box shows source 0..99 by 0..49. Column 600 is past the box and shows the
    // black panel, since lighter(100) leaves the colour as it is.
    EXPECT_EQ(QColor(shot.pixel(500, 300)), QColor(0, 0, 0)); // the top-left 100 x 50
    EXPECT_EQ(QColor(shot.pixel(599, 349)), QColor(99, 49, 0));
    EXPECT_EQ(QColor(shot.pixel(600, 300)), QColor(0, 0, 0).lighter(100)); // panel beyond
}

// The description lists the design controls first, then the label, the picture and the link. The
// picture (60..109) and the label (from 55) overlap at 75, 75, where the grab shows the picture's
// red. At 139, 101, the link's last column, the blue panel shows through.
TEST(Items, PaintingOrder) {
    WindowHarness h;
    WritePicture(h.Dir, "p.png", 50, 50, QColor(255, 0, 0));
    h.Build(Skin("<BACKGROUND><COLOR>0000FF</COLOR></BACKGROUND>"
                 "<TTBXLINK2><CAPTION>link</CAPTION><WIDTH>40</WIDTH><LEFT>100</LEFT><TOP>100</TOP>"
                 "</TTBXLINK2>"
                 "<TIMAGE><FILENAME>" +
                 h.Location("p.png") +
                 "</FILENAME>"
                 "<LEFT>60</LEFT><TOP>60</TOP></TIMAGE>" +
                 Label("<CAPTION>WWWWWW</CAPTION><FONT><SIZE>40</SIZE><COLOR>FFFF00</COLOR></FONT>"
                       "<LEFT>55</LEFT><TOP>55</TOP>")));
    QStringList kinds;
    for (const auto& c : h.Description["controls"].toArray())
        kinds << c.toObject()["kind"].toString() + ":" + c.toObject()["name"].toString();
    EXPECT_EQ(kinds.join(" "),
              "image:BackGroundImg image:Image1 button:CloseBtn label: image: link:");
    const QImage shot = h.Grab();
    EXPECT_EQ(QColor(shot.pixel(75, 75)), QColor(255, 0, 0));   // the picture over the label
    EXPECT_EQ(QColor(shot.pixel(139, 101)), QColor(0, 0, 255)); // the link: panel colour
}

// The bad colour is on the second label. Only the first label exists afterwards, in the
// description and on the panel alike. No link or picture was added, so nothing after the failing
// value is built.
TEST(Items, MalformedFontColourEndsTheBuildAtThatLabel) {
    WindowHarness h;
    WritePicture(h.Dir, "p.png", 10, 10, Qt::red);
    h.Build(Skin(Label("<CAPTION>first</CAPTION>") +
                 Label("<CAPTION>second</CAPTION><FONT><COLOR>12345G</COLOR></FONT>") +
                 Label("<CAPTION>third</CAPTION>") + "<TTBXLINK2/><TIMAGE><FILENAME>" +
                 h.Location("p.png") + "</FILENAME></TIMAGE>"));
    ASSERT_TRUE(h.Error());
    EXPECT_EQ(*h.Error(), "'$5G' is not a valid integer value");
    const QJsonArray labels = ControlsOfKind(h, "label");
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].toObject()["caption"].toString(), "first");
    EXPECT_TRUE(ControlsOfKind(h, "link").isEmpty());
    EXPECT_TRUE(ControlsOfKind(h, "image").isEmpty());
    EXPECT_EQ(Labels(h).size(), 1u);
}

TEST(Items, LinkValuesAndDefaults) {
    WindowHarness h;
    // "BOTTON" is the format's spelling, used both in MARGINS and for placement.
    h.Build(
        Skin("<TTBXLINK2><CAPTION>Editor</CAPTION><COMMAND>C:\\Tools\\editor.exe %HOME%</COMMAND>"
             "<SHOWWINDOWS>1</SHOWWINDOWS><MARGINS><BOTTON>1</BOTTON><LEFT>2</LEFT>"
             "<RIGHT>3</RIGHT><TOP>4</TOP></MARGINS><FONT><STYLE>0</STYLE></FONT>"
             "<LEFT>40</LEFT><BOTTON>40</BOTTON></TTBXLINK2><TTBXLINK2/>"));
    const QJsonArray links = ControlsOfKind(h, "link");
    ASSERT_EQ(links.size(), 2);
    const QJsonObject a = links[0].toObject(), b = links[1].toObject();
    EXPECT_EQ(a["command"].toString(), "C:\\Tools\\editor.exe %HOME%");
    EXPECT_EQ(a["showWindow"].toInt(), 1);
    EXPECT_EQ(a["startMode"].toInt(), 0);
    EXPECT_EQ(a["width"].toInt(), 50);
    EXPECT_EQ(a["margins"].toObject(),
              (QJsonObject{{"left", 2}, {"top", 4}, {"right", 3}, {"bottom", 1}}));
    // Placed by BOTTON 40 on the default 768-pixel panel, the link's bottom edge sits at 768 - 40
    // = 728.
    EXPECT_EQ(a["top"].toInt() + a["height"].toInt(), 768 - 40);
    EXPECT_EQ(a["font"].toObject()["name"].toString(), "Arial Black");
    // The font name falls back to the default, Arial Black. The test expects STYLE 0 to give a
    // bold font.
    EXPECT_TRUE(a["font"].toObject()["bold"].toBool());
    // The empty second link takes every default: showWindow 2, an empty command and zero margins.
    EXPECT_EQ(b["showWindow"].toInt(), 2);
    EXPECT_EQ(b["command"].toString(), "");
    EXPECT_EQ(b["margins"].toObject(),
              (QJsonObject{{"left", 0}, {"top", 0}, {"right", 0}, {"bottom", 0}}));
}

TEST(Items, TwoLurvikaElementsGiveFourLabels) {
    WindowHarness h;
    // Four labels are counted across both LURVIKA elements. Each numbered expression matches the
    // nth label of every LURVIKA, so items 3 and 4 match nothing and take defaults. Item 1's
    // caption comes from the second element's label. Its LEFT 5 comes from the first, the only one
    // that has it.
    h.Build("<MASTER><LURVIKA>" + Label("<CAPTION>a1</CAPTION><LEFT>5</LEFT>") +
            Label("<CAPTION>a2</CAPTION>") + "</LURVIKA><LURVIKA>" +
            Label("<CAPTION>b1</CAPTION>") + Label("") + "</LURVIKA></MASTER>");
    const QJsonArray labels = ControlsOfKind(h, "label");
    ASSERT_EQ(labels.size(), 4);
    EXPECT_EQ(labels[0].toObject()["caption"].toString(), "b1");
    EXPECT_EQ(labels[0].toObject()["left"].toInt(), 5);
    EXPECT_EQ(labels[1].toObject()["caption"].toString(), "a2");
    EXPECT_EQ(labels[2].toObject()["caption"].toString(), "");
    EXPECT_EQ(labels[3].toObject()["caption"].toString(), "");
}

} // namespace

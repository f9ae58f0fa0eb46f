/*
 * Tests TTBXLink2 links placed on the main form's background panel. It covers the process flags
 * each start mode gives, which keys, clicks and accelerators start a link, and how auto size
 * derives height from font, margins and image. It also covers painting, tab order, and how a
 * failed waiting start is reported. The fixture builds the application with a RecordingErrorBox
 * that collects its messages into Messages. Each link gets the fixture's RecordingProcessLayer, so
 * each start shows up as an entry in Layer.Calls. AddLink routes OnClick through Form->LinkClick,
 * the same path the window build uses.
 */
#include "app/Main.h"
#include "launch/TBXLink2.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/PngImageList.h"
#include "support/RecordingErrorBox.h"
#include "support/RecordingProcessLayer.h"

#include <QFontMetrics>
#include <QTest>
#include <gtest/gtest.h>

using namespace lurvika;

namespace {

// A panel on a shown window with links on it, as the window build makes them.
class LinkTest : public testing::Test {
protected:
    // Messages is declared before FApplication, so it already exists when MakeBox hands it to the
    // error box.
    LinkTest() : FApplication(MakeBox()) {
        Form = &FApplication.CreateForm<TFrmMain>(std::vector<std::string>{"lurvika"});
        Form->SetClientSize(400, 300);
        // A navy panel, which the paint checks read back as QColor(0, 0, 128).
        Form->BackGroundPnl->SetColor(RGB(0, 0, 128));
        Form->SetVisible(true);
    }

    // Every link starts with command mode 0, show value 1 and "prog". Tests that need another
    // command change it afterwards.
    TTBXLink2& AddLink(const std::string& caption, int width = 300, int top = 10) {
        auto* link = new TTBXLink2();
        link->SetCaption(caption);
        link->SetWidth(width);
        TFont font;
        font.Name = "DejaVu Sans";
        font.Size = 12;
        font.Color = clWhite;
        link->SetFont(font);
        link->SetCommand(0, 1, "prog");
        // Clicks go through the form's handler, so LinkClick's sender check is part of every test.
        link->OnClick = [this](QObject* sender) { Form->LinkClick(sender); };
        link->SetProcessLayer(Layer);
        link->SetAutoSize(true);
        link->SetParentControl(Form->BackGroundPnl);
        link->SetTop(top);
        return *link;
    }

    std::unique_ptr<TErrorBox> MakeBox() { return std::make_unique<RecordingErrorBox>(Messages); }

    RecordingProcessLayer Layer;
    std::vector<std::string> Messages; // what the error box was given
    TApplication FApplication;
    TFrmMain* Form;
};

// Modes 0 and 2 give CREATE_NEW_CONSOLE and mode 1 gives NORMAL_PRIORITY_CLASS. Modes 3 and -1
// give an empty list, meaning Execute started nothing.
TEST_F(LinkTest, StartModes) {
    struct {
        std::int32_t mode;
        std::vector<std::uint32_t> flags;
    } const cases[] = {{0, {CREATE_NEW_CONSOLE}},
                       {1, {NORMAL_PRIORITY_CLASS}},
                       {2, {CREATE_NEW_CONSOLE}},
                       {3, {}},
                       {-1, {}}};
    TTBXLink2& link = AddLink("Run");
    for (const auto& c : cases) {
        // Cleared per case so that Flags covers only this case's Execute.
        Layer.Calls.clear();
        link.SetCommand(c.mode, 1, "prog");
        link.Execute();
        EXPECT_EQ(Layer.Flags(), c.flags) << c.mode;
    }
}

TEST_F(LinkTest, LinkClickStartsOnlyLinks) {
    TTBXLink2& link = AddLink("Run");
    Form->LinkClick(&link);
    Form->LinkClick(Form->CloseBtn);
    Form->LinkClick(nullptr);
    // Only the link as sender starts something; the close button and a null sender are ignored.
    EXPECT_EQ(Layer.Calls.size(), 1u);
}

TEST_F(LinkTest, EnterAndSpaceActivateOnce) {
    TTBXLink2& link = AddLink("Run");
    link.setFocus();
    QTest::keyClick(&link, Qt::Key_Return);
    EXPECT_EQ(Layer.Calls.size(), 1u);
    QTest::keyClick(&link, Qt::Key_Space);
    EXPECT_EQ(Layer.Calls.size(), 2u);
    QTest::keyClick(&link, Qt::Key_A);
    // Return and Space each start exactly once, and another key starts nothing.
    EXPECT_EQ(Layer.Calls.size(), 2u);
}

TEST_F(LinkTest, OnlyTheCaptionReactsToTheMouse) {
    TTBXLink2& link = AddLink("Go", 300);
    const QRect hot = link.HotRect();
    // The caption "Go" is narrow inside a 300-wide link, so x = 250 is on the widget but outside
    // the caption.
    ASSERT_LT(hot.right(), 100);
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(250, link.height() / 2));
    EXPECT_TRUE(Layer.Calls.empty());
    QTest::mouseClick(&link, Qt::LeftButton, {}, hot.center());
    EXPECT_EQ(Layer.Calls.size(), 1u);
}

TEST_F(LinkTest, AcceleratorAndAmpersands) {
    TTBXLink2& accel = AddLink("&Xterm", 300, 10);
    TTBXLink2& plain = AddLink("Xterm", 300, 60);
    TTBXLink2& doubled = AddLink("a&&b", 300, 110);
    QApplication::setActiveWindow(Form);
    QTest::keyClick(Form, Qt::Key_X, Qt::AltModifier);
    // Alt+X starts only the "&Xterm" link; "Xterm" has no accelerator.
    EXPECT_EQ(Layer.Calls.size(), 1u);
    // "&&" is one drawn "&", and no accelerator.
    const QFontMetrics metrics(doubled.Font().ToQFont());
    // The measured caption equals "a&b", so the doubled ampersand draws a single '&'.
    EXPECT_EQ(doubled.HotRect().width(), metrics.size(Qt::TextSingleLine, "a&b").width());
    // Alt+B starts nothing, because "&&b" marks no accelerator.
    QTest::keyClick(Form, Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(Layer.Calls.size(), 1u);
    // "&X" draws "Xterm" with the X underlined: the same glyphs, one line more.
    EXPECT_EQ(accel.HotRect().width(), plain.HotRect().width());
    accel.clearFocus(); // no focus frame in either picture
    const QImage a = accel.grab().toImage(), p = plain.grab().toImage();
    ASSERT_EQ(a.size(), p.size());
    EXPECT_NE(a, p);
    // The baseline of text centred vertically. For example, a height of 30, a font height of 20
    // and a descent of 4 give 25 - 4 = 21. Every row above it must match, so the two pictures
    // differ only at the underline.
    const int baseline = (a.height() + metrics.height()) / 2 - metrics.descent();
    for (int y = 0; y < baseline - 1; ++y)
        for (int x = 0; x < a.width(); ++x)
            ASSERT_EQ(a.pixel(x, y), p.pixel(x, y)) << x << "," << y;
}

// Links that share an accelerator: every press starts exactly one of them,
// the first made that is shown, wherever it lies on the panel.
TEST_F(LinkTest, SharedAcceleratorStartsTheFirstLinkMadeOnEveryPress) {
    struct {
        const char* name;
        bool hideFirst;
        std::vector<std::string> expected;
    } const cases[] = {
        {"both shown", false, {"go", "go", "go"}},
        {"first hidden", true, {"gone", "gone", "gone"}},
    };
    for (const auto& c : cases) {
        Layer.Calls.clear();
        // Made in the order Go, Gone, Game, but placed at tops 200, 10 and 100. The first one made
        // is the lowest, so the choice cannot follow position. "Ga&me" has the accelerator M and
        // never starts.
        std::vector<TTBXLink2*> links{&AddLink("&Go", 300, 200), &AddLink("&Gone", 300, 10),
                                      &AddLink("Ga&me", 300, 100)};
        links[0]->SetCommand(0, 1, "go");
        links[1]->SetCommand(0, 1, "gone");
        links[2]->SetCommand(0, 1, "game");
        // With "&Go" hidden, every press goes to "&Gone", the next one made.
        if (c.hideFirst)
            links[0]->SetVisible(false);
        QApplication::setActiveWindow(Form);
        for (int press = 0; press < 3; ++press)
            QTest::keyClick(Form, Qt::Key_G, Qt::AltModifier);
        std::vector<std::string> started;
        for (const auto& call : Layer.Calls)
            started.push_back(call.CommandLine);
        EXPECT_EQ(started, c.expected) << c.name;
        // Deleted per case so that the second case's presses do not meet the first case's links.
        for (TTBXLink2* link : links)
            delete link;
    }
}

TEST_F(LinkTest, AutoHeightFollowsCaptionMarginsAndImage) {
    TTBXLink2& link = AddLink("Plain");
    const int plainHeight = link.Height();
    EXPECT_GE(plainHeight, QFontMetrics(link.Font().ToQFont()).height());
    EXPECT_EQ(link.Width(), 300); // the width stays

    auto* withMargins = new TTBXLink2();
    withMargins->SetCaption("Plain");
    withMargins->SetFont(link.Font());
    withMargins->SetWidth(300);
    // Left, top, right, bottom: top 3 plus bottom 5 adds the 8 pixels expected below.
    withMargins->SetMargins({4, 3, 4, 5});
    withMargins->SetAutoSize(true);
    withMargins->SetParentControl(Form->BackGroundPnl);
    EXPECT_EQ(withMargins->Height(), plainHeight + 8);

    TPngImageCollection collection;
    QImage icon(64, 64, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    // A solid red 64x64 icon at index 0, so a red pixel proves where the image is drawn.
    collection.Add(icon);
    Form->PngImageList64.AssignFrom(collection);
    auto* withImage = new TTBXLink2();
    withImage->SetCaption("Image");
    withImage->SetFont(link.Font());
    withImage->SetWidth(300);
    withImage->SetImages(&Form->PngImageList64);
    withImage->SetImageIndex(0);
    withImage->SetAutoSize(true);
    withImage->SetParentControl(Form->BackGroundPnl);
    withImage->SetTop(100);
    EXPECT_GE(withImage->Height(), 64);
    // The image at the left, the caption to the right of it.
    const QImage shot = withImage->grab().toImage();
    // A pixel 10 from the left, halfway down, is red, so the image sits at the left edge.
    EXPECT_EQ(QColor(shot.pixel(10, withImage->Height() / 2)), QColor(255, 0, 0));
    // The hot area covers at least the 64-pixel image plus the caption's advance.
    EXPECT_GT(withImage->HotRect().width(),
              64 + QFontMetrics(link.Font().ToQFont()).horizontalAdvance("Image") - 1);
}

TEST_F(LinkTest, ExtremeMarginsWrapAndStillPaint) {
    const int plainHeight = AddLink("Plain").Height();
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
    constexpr int kMin = -2147483647 - 1;
    constexpr int kMax = 2147483647;
    struct {
        const char* name;
        TTBXControlMargins margins; // left, top, right, bottom
        int height;
    } const cases[] = {
        // Top and bottom together add 2^32 - 2: two pixels less than no margins.
        {"largest top and bottom", {0, kMax, 0, kMax}, plainHeight - 2},
        // 2^31 twice is 2^32: as if there were no margins.
        {"most negative top and bottom", {0, kMin, 0, kMin}, plainHeight},
        {"most negative left and right", {kMin, 0, kMin, 0}, plainHeight},
        {"largest left, most negative right", {kMax, 0, kMin, 0}, plainHeight},
    };
    // Each case's link goes 40 pixels lower so the links do not overlap.
    int top = 40;
    for (const auto& c : cases) {
        TTBXLink2& link = AddLink("Go", 300, top);
        top += 40;
        link.SetMargins(c.margins);
        EXPECT_EQ(link.Height(), c.height) << c.name;
        // Hovering and painting with the focus lay the caption's box out.
        link.setFocus();
        QTest::mouseMove(&link, QPoint(5, 5));
        const QImage shot = link.grab().toImage();
        // Whatever the margins, the far right of the link still shows the panel's navy.
        EXPECT_EQ(QColor(shot.pixel(290, 1)), QColor(0, 0, 128)) << c.name;
    }
}

TEST_F(LinkTest, PaintsThePanelColourBehindItsCaption) {
    TTBXLink2& link = AddLink("x", 200);
    const QImage shot = link.grab().toImage();
    // Caption "x" is narrow within width 200, so at x = 190 the panel colour shows through rather
    // than a background of the link's own.
    EXPECT_EQ(QColor(shot.pixel(190, 1)), QColor(0, 0, 128));
}

TEST_F(LinkTest, TabMovesFromLinkToLinkInCreationOrder) {
    TTBXLink2& first = AddLink("One", 300, 10);
    TTBXLink2& second = AddLink("Two", 300, 60);
    TTBXLink2& third = AddLink("Three", 300, 110);
    QApplication::setActiveWindow(Form);
    first.setFocus();
    QTest::keyClick(&first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &second);
    QTest::keyClick(&second, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &third);
}

TEST_F(LinkTest, WaitingStartFailureGoesToTheErrorBoxAndTheLinkStaysUsable) {
    TTBXLink2& link = AddLink("Run");
    // Mode 1 is the waiting start, the one that raises on failure.
    link.SetCommand(1, 1, "prog");
    Layer.Error = ENOENT;
    link.setFocus();
    QTest::keyClick(&link, Qt::Key_Return);
    EXPECT_EQ(Messages,
              std::vector<std::string>{"System error. Code: 2. No such file or directory"});
    Layer.Error = 0;
    QTest::keyClick(&link, Qt::Key_Return);
    // The second press still starts, so the failure left the link working; the failed call also
    // counts as a call.
    EXPECT_EQ(Layer.Calls.size(), 2u);
    EXPECT_EQ(Messages.size(), 1u);
}

} // namespace

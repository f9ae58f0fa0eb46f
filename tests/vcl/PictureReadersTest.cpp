/*
 * Tests picture loading: metafiles drawn to pixels, files whose declared size is too big refused,
 * GIF content under a PNG name refused, animation timing inside TImage, and the ANI reader's
 * errors and robustness. Each test builds its input bytes with the fixtures, writes them into a
 * TempDir, and reads them back through LoadPictureFromFile, TImage::LoadFromFile or ReadAni.
 * Animated checks swap in a FakeClock through SetAnimationClock, so the shown frame depends only
 * on how far the test moves the clock.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/AniReader.h"
#include "platform/vcl/Animation.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Image.h"
#include "support/PictureFixtures.h"
#include "support/TempDir.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace lurvika;

namespace {

using fixtures::WriteBytes;

// Both metafiles draw a filled rectangle at (10,10) sized 40x30, which covers x 10..49 and y
// 10..39. So (25,20) must show the fill colour and (60,40), outside it, the white background.
TEST(PictureFormats, MetafilesAreDrawn) {
    TempDir dir;
    WriteBytes(dir, "a.wmf", fixtures::MakeWmf(96, 48, 96, QRect(10, 10, 40, 30), Qt::blue));
    WriteBytes(dir, "a.emf", fixtures::MakeEmf(96, 48, QRect(10, 10, 40, 30), Qt::red));
    const QImage wmf = LoadPictureFromFile(dir.File("a.wmf")).Image;
    EXPECT_EQ(QColor(wmf.pixel(25, 20)), QColor(Qt::blue));
    EXPECT_EQ(QColor(wmf.pixel(60, 40)), QColor(Qt::white));
    const QImage emf = LoadPictureFromFile(dir.File("a.emf")).Image;
    EXPECT_EQ(QColor(emf.pixel(25, 20)), QColor(Qt::red));
    EXPECT_EQ(QColor(emf.pixel(60, 40)), QColor(Qt::white));
}

// A small file must not make the loader allocate what its header claims. Each case must end in
// EInvalidGraphic with "too large" in its message, and not in a decoded image.
TEST(PictureFormats, SmallFilesCannotClaimHugeMemory) {
    TempDir dir;
    // Tiny frames on a 4000 x 4000 canvas: 64 MiB each once decoded.
    WriteBytes(dir, "canvas.gif",
               fixtures::MakeGif(4000, 4000, {Qt::red, Qt::green, Qt::blue, Qt::red, Qt::green},
                                 {10, 10, 10, 10, 10}, QSize(1, 1)));
    // A metafile whose frame claims 10,000 x 10,000 pixels.
    WriteBytes(dir, "huge.emf", fixtures::MakeEmf(10000, 10000, QRect(0, 0, 5, 5), Qt::red));
    // A load that returns normally counts as a failure. Any exception other than EInvalidGraphic
    // escapes and fails the test.
    for (const char* name : {"canvas.gif", "huge.emf"}) {
        try {
            LoadPictureFromFile(dir.File(name));
            ADD_FAILURE() << "no picture error for " << name;
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(e.Message().find("too large"), std::string::npos) << e.Message();
        }
    }
}

// The bytes are a valid one-frame GIF, but the file is named .png. The load must be refused with
// EInvalidGraphic instead of being read as a GIF.
TEST(PictureFormats, GifNamedPngFailsAsThePngReaderFails) {
    TempDir dir;
    WriteBytes(dir, "moving.png", fixtures::MakeGif(4, 4, {Qt::red}, {10}));
    EXPECT_THROW(LoadPictureFromFile(dir.File("moving.png")), EInvalidGraphic);
}

// A clock the test moves by hand, so frame changes happen only when Now is changed.
struct FakeClock : TAnimationClock {
    std::int64_t Now = 1000;
    std::int64_t NowMs() const override { return Now; }
};

// Renders the widget and samples its centre pixel, so the colour is the frame the widget paints at
// that moment.
QColor CentreOf(TImage& image) {
    const QImage shot = image.grab().toImage();
    return QColor(shot.pixel(shot.width() / 2, shot.height() / 2));
}

TEST(PictureFormats, MovingPicturesFollowTheirOwnTiming) {
    TempDir dir;
    // GIF delays are in hundredths of a second, so the three frames last 100, 200 and 300 ms, and
    // one full cycle takes 600 ms.
    WriteBytes(dir, "a.gif",
               fixtures::MakeGif(12, 8, {Qt::red, Qt::green, Qt::blue}, {10, 20, 30}));
    FakeClock clock;
    TImage image;
    image.SetAutoSize(true);
    image.SetAnimationClock(&clock);
    image.LoadFromFile(dir.File("a.gif"));
    EXPECT_TRUE(image.Animating());
    EXPECT_EQ(CentreOf(image), QColor(Qt::red));
    // At 99 ms the first frame's 100 ms are not yet over.
    clock.Now += 99;
    EXPECT_EQ(image.CurrentFrame(), 0);
    clock.Now += 1; // frame one's 100 ms are over
    EXPECT_EQ(CentreOf(image), QColor(Qt::green));
    clock.Now += 200;
    EXPECT_EQ(CentreOf(image), QColor(Qt::blue));
    // 100 + 200 + 300 = 600 ms since the start brings the cycle back to the first frame.
    clock.Now += 300; // and round again
    EXPECT_EQ(CentreOf(image), QColor(Qt::red));

    // An animated cursor: 6 jiffies a step, in the order of its sequence.
    WriteBytes(dir, "a.ani", fixtures::MakeAni(16, {Qt::red, Qt::green}, 6, {1, 1, 0}));
    TImage cursor;
    cursor.SetAutoSize(true);
    cursor.SetAnimationClock(&clock);
    cursor.LoadFromFile(dir.File("a.ani"));
    // 6 jiffies at 60 a second is 100 ms. There is one delay per step of the sequence {1, 1, 0},
    // not one per stored frame.
    EXPECT_EQ(cursor.Picture().DelaysMs, (std::vector<int>{100, 100, 100}));
    // The sequence starts with frame 1, which is green. After 200 ms it has passed two 100 ms
    // steps and reaches step three, frame 0, which is red.
    EXPECT_EQ(CentreOf(cursor), QColor(Qt::green));
    clock.Now += 200;
    EXPECT_EQ(CentreOf(cursor), QColor(Qt::red));

    // A still picture runs no timer.
    QImage still(8, 8, QImage::Format_ARGB32);
    still.fill(Qt::red);
    still.save(QString::fromStdString(dir.File("still.png")));
    TImage plain;
    plain.LoadFromFile(dir.File("still.png"));
    EXPECT_FALSE(plain.Animating());
    // A GIF with a single frame must not animate either, whatever its delay.
    WriteBytes(dir, "one.gif", fixtures::MakeGif(4, 4, {Qt::red}, {10}));
    plain.LoadFromFile(dir.File("one.gif"));
    EXPECT_FALSE(plain.Animating());
}

TEST(AniReader, Malformed) {
    // Every malformed copy starts from this valid two-frame cursor, so each case breaks exactly
    // one thing.
    const QByteArray good = fixtures::MakeAni(16, {Qt::red, Qt::green}, 6);
    QByteArray wrongMagic = good;
    // Offset 8 is where the RIFF form type follows "RIFF" and the 4-byte size.
    wrongMagic[8] = 'X';
    QByteArray riffPastEnd = good;
    // Overwrites the first byte of the RIFF chunk's size field.
    riffPastEnd[4] = char(0x7F);
    QByteArray tooMany = good;
    tooMany[12 + 8 + 4] = char(0x89); // anih frames: 0x1389 = 5001
    tooMany[12 + 8 + 5] = char(0x13);
    const QByteArray noFrames = fixtures::MakeAni(16, {}, 6);
    struct {
        const char* name;
        QByteArray bytes;
        const char* why;
    } const cases[] = {
        {"wrong magic", wrongMagic, "does not begin with RIFF ACON"},
        {"riff past the end", riffPastEnd, "reaches past the end of the file"},
        {"truncated", good.left(good.size() - 10), "past the end"},
        {"no frame", noFrames, "has no frame"},
        {"too many frames", tooMany, "more than 4096 frames"},
        {"bad sequence", fixtures::MakeAni(16, {Qt::red}, 6, {0, 3}), "names frame 4 of 1"},
        {"empty", QByteArray(), "does not begin with RIFF ACON"},
    };
    // Each case must fail with EInvalidGraphic, and its message must contain the case's expected
    // phrase. A read that returns is reported under the case's name.
    for (const auto& c : cases) {
        try {
            ReadAni("x.ani", c.bytes);
            ADD_FAILURE() << "no picture error for " << c.name;
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(e.Message().find(c.why), std::string::npos) << c.name << ": " << e.Message();
        }
    }
    QByteArray badFrame = good;
    const qsizetype icon = badFrame.indexOf("icon");
    // Skips the chunk's 4-byte id and 4-byte size, then the directory's 2 reserved bytes.
    badFrame[icon + 8 + 2] = 9; // the icon directory's type
    EXPECT_THROW(ReadAni("x.ani", badFrame), EInvalidGraphic);
}

// Feeds the reader every prefix of a valid cursor and 3000 copies with 1 to 4 flipped bits. Each
// result must be either a refusal with EInvalidGraphic or an animation with at least one frame and
// one delay per frame.
TEST(AniReader, SurvivesTruncatedAndBitFlippedCopies) {
    const QByteArray good = fixtures::MakeAni(16, {Qt::red, Qt::green, Qt::blue}, 6, {2, 1, 0, 1});
    // A fixed seed makes the flipped copies the same on every run.
    QRandomGenerator random(20261215);
    int readable = 0, refused = 0;
    const auto attempt = [&](const QByteArray& bytes) {
        try {
            const TAniAnimation a = ReadAni("fuzz.ani", bytes);
            EXPECT_FALSE(a.Frames.empty());
            EXPECT_EQ(a.Frames.size(), a.DelaysMs.size());
            ++readable;
        } catch (const EInvalidGraphic&) {
            ++refused;
        }
    };
    // Prefixes run from length 0, the empty input, up to the whole file.
    for (qsizetype n = 0; n <= good.size(); ++n)
        attempt(good.left(n));
    for (int i = 0; i < 3000; ++i) {
        QByteArray bytes = good;
        const int flips = 1 + int(random.bounded(4));
        for (int f = 0; f < flips; ++f) {
            const qsizetype at = random.bounded(bytes.size());
            bytes[at] = char(bytes[at] ^ (1 << random.bounded(8)));
        }
        attempt(bytes);
    }
    // Both outcomes must occur, so the reader neither refuses everything nor accepts everything.
    EXPECT_GT(readable, 0);
    EXPECT_GT(refused, 0);
}

} // namespace

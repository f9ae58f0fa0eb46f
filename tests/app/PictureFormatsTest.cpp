/*
 * Tests that the picture loader gives each supported format its size, that damaged files stop a
 * window build with the picture error after what was already built, and that metafile headers and
 * the external metafile helper are checked before their output is used. Build tests write fixtures
 * into the harness's folder, put one TIMAGE item per file in a skin, build it, then read the built
 * controls back from the harness's description. Metafile tests call LoadPictureFromFile directly
 * and match EInvalidGraphic messages, which must name both the fault and the file.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Graphics.h"
#include "support/PictureFixtures.h"
#include "support/ScopedEnv.h"
#include "support/WindowHarness.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace lurvika;

namespace {

using fixtures::WriteBytes;

// Only unnamed image controls are kept, so any named image control is left out and index i lines
// up with the skin's i-th TIMAGE item.
QJsonArray Pictures(const WindowHarness& h) {
    QJsonArray out;
    for (const auto& c : h.Description["controls"].toArray())
        if (c.toObject()["kind"] == "image" && c.toObject()["name"].toString().isEmpty())
            out.append(c);
    return out;
}

// The left offset lets a test tell copies of the same file apart once built: the broken-file test
// puts one good copy at 7 before the broken item and another at 9 after it.
std::string PictureItem(const WindowHarness& h, const std::string& name, int left = 0) {
    return "<TIMAGE><FILENAME>" + h.Location(name) + "</FILENAME><LEFT>" + std::to_string(left) +
           "</LEFT></TIMAGE>";
}

// One fixture of every format the loader names, with the size it must give.
struct Fixture {
    std::string Name;
    QSize Size;
};

// Returns the fixtures in the order they are written into the skin, each with the size the built
// control must report. UPPER.EMF must still be read as an enhanced metafile despite its upper-case
// extension.
std::vector<Fixture> WriteEveryFormat(const TempDir& dir) {
    QImage image(30, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    image.save(QString::fromStdString(dir.File("a.bmp")), "BMP");
    image.save(QString::fromStdString(dir.File("a.jpg")), "JPEG");
    image.save(QString::fromStdString(dir.File("a.jpeg")), "JPEG");
    image.save(QString::fromStdString(dir.File("a.png")), "PNG");
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    icon.save(QString::fromStdString(dir.File("a.ico")), "ICO");
    fixtures::WriteBytes(dir, "a.wmf",
                         fixtures::MakeWmf(96, 48, 96, QRect(10, 10, 30, 20), Qt::blue));
    fixtures::WriteBytes(dir, "half.wmf",
                         fixtures::MakeWmf(400, 200, 200, QRect(0, 0, 10, 10), Qt::blue));
    fixtures::WriteBytes(dir, "a.emf", fixtures::MakeEmf(96, 48, QRect(10, 10, 40, 30), Qt::red));
    fixtures::WriteBytes(dir, "a.gif",
                         fixtures::MakeGif(12, 8, {Qt::red, Qt::green, Qt::blue}, {10, 20, 30}));
    fixtures::WriteBytes(dir, "a.ani", fixtures::MakeAni(32, {Qt::red, Qt::green}, 6));
    fixtures::WriteBytes(dir, "UPPER.EMF", fixtures::MakeEmf(48, 24, QRect(0, 0, 10, 10), Qt::red));
    return {{"a.bmp", {30, 20}}, {"a.jpg", {30, 20}}, {"a.jpeg", {30, 20}},    {"a.png", {30, 20}},
            {"a.ico", {32, 32}}, {"a.wmf", {96, 48}}, {"half.wmf", {192, 96}}, {"a.emf", {96, 48}},
            {"a.gif", {12, 8}},  {"a.ani", {32, 32}}, {"UPPER.EMF", {48, 24}}};
}

TEST(PictureFormats, EveryFormatGivesItsSizeToAnAutoSizedPicture) {
    WindowHarness h;
    const std::vector<Fixture> fixtures = WriteEveryFormat(h.Dir);
    std::string items;
    for (const Fixture& f : fixtures)
        items += PictureItem(h, f.Name);
    h.Build(Skin(items));
    ASSERT_FALSE(h.Error()) << *h.Error();
    const QJsonArray pictures = Pictures(h);
    ASSERT_EQ(pictures.size(), qsizetype(fixtures.size()));
    // Compares by index, so a skipped or reordered picture shows up as a size mismatch at the
    // first fixture that moved.
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        const QJsonObject p = pictures[qsizetype(i)].toObject();
        EXPECT_EQ(QSize(p["width"].toInt(), p["height"].toInt()), fixtures[i].Size)
            << fixtures[i].Name;
    }
}

// Each case builds good, broken, good: exactly one picture, the one at left 7, must come out, so
// the build stops at the broken item and keeps what came before it.
TEST(PictureFormats, BrokenFilesRaiseThePictureErrorAfterWhatWasBuilt) {
    TempDir fixtureDir;
    WriteEveryFormat(fixtureDir);
    const QByteArray ani = fixtures::MakeAni(32, {Qt::red}, 6);
    struct {
        std::string name;
        QByteArray bytes;
        std::string message;
    } const cases[] = {
        {"broken.wmf", QByteArray("\xD7\xCD\xC6\x9A not a metafile at all, really", 34),
         "is not a valid Windows metafile"},
        {"broken.emf", fixtures::MakeEmf(96, 48, QRect(1, 1, 5, 5), Qt::red).left(60),
         "is not a valid enhanced metafile"},
        {"broken.ani", ani.left(ani.size() - 40), "is not a valid animated cursor"},
        {"broken.gif", QByteArray("GIF89a\x01\x00", 8), "is not a valid GIF image"},
        {"png-inside.gif", ReadFile(fixtureDir.File("a.png")).c_str(), "is not a valid GIF image"},
    };
    for (const auto& c : cases) {
        WindowHarness h;
        QFile::copy(QString::fromStdString(fixtureDir.File("a.png")),
                    QString::fromStdString(h.Dir.File("good.png")));
        // This case is a whole, readable PNG under a .gif name; it must still raise the GIF error.
        if (c.name == "png-inside.gif")
            QFile::copy(QString::fromStdString(fixtureDir.File("a.png")),
                        QString::fromStdString(h.Dir.File(c.name)));
        else
            fixtures::WriteBytes(h.Dir, c.name, c.bytes);
        h.Build(Skin(PictureItem(h, "good.png", 7) + PictureItem(h, c.name) +
                     PictureItem(h, "good.png", 9)));
        ASSERT_TRUE(h.Error()) << c.name;
        EXPECT_NE(h.Error()->find(c.message), std::string::npos) << *h.Error();
        const QJsonArray pictures = Pictures(h);
        ASSERT_EQ(pictures.size(), 1) << c.name;
        EXPECT_EQ(pictures[0].toObject()["left"].toInt(), 7);
    }
}

// Copies `bytes` with the 32-bit little-endian `value` written at `at`.
QByteArray With32(QByteArray bytes, int at, std::uint32_t value) {
    // Byte i takes bits 8i to 8i+7, e.g. value 88 at offset 64 puts 88, 0, 0, 0 into bytes 64 to
    // 67.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

TEST(Metafiles, HeaderChecksStopFilesBeforeTheirReaderSeesThem) {
    const QByteArray emf = fixtures::MakeEmf(96, 48, QRect(1, 1, 9, 9), Qt::red);
    const QByteArray wmf = fixtures::MakeWmf(96, 48, 96, QRect(1, 1, 9, 9), Qt::blue);
    constexpr int kWmfHeader = 22; // after the placeable header
    // A header record grown by a description of four UTF-16 characters.
    QByteArray described = emf.left(88) + QByteArray("L\0u\0r\0v\0", 8) + emf.mid(88);
    // After 8 bytes are inserted at 88, offset 4 (the header record's size) grows from 88 to 96,
    // and offset 48 (the file's total size) takes the new length; offset 60 then says four
    // characters.
    described =
        With32(With32(With32(described, 4, 96), 48, std::uint32_t(described.size())), 60, 4);
    // The description now starts at 88 and ends at 96, exactly the header's new end, so this file
    // must still be drawn.
    described = With32(described, 64, 88);
    // In the failing cases the description would run from 84 to 92, past an 88-byte header, or sit
    // at 40 among the fixed fields; the size at 48 is set to a number that disagrees with the
    // bytes actually present.
    struct {
        const char* name;
        QByteArray bytes;
        const char* message; // empty: the file is drawn
    } const cases[] = {
        {"good.emf", emf, ""},
        {"good.wmf", wmf, ""},
        // Offset 60: the description's length in characters, 64: its offset.
        {"described.emf", described, ""},
        {"description-past-header.emf", With32(With32(emf, 60, 4), 64, 84),
         "its description lies outside its header"},
        {"description-without-length.emf", With32(emf, 64, 88),
         "its description lies outside its header"},
        {"description-inside-fields.emf", With32(With32(emf, 60, 1), 64, 40),
         "its description lies outside its header"},
        {"file-shorter-than-header.emf", With32(emf, 48, 60), "is shorter than its header says"},
        {"file-longer-than-bytes.emf", With32(emf, 48, 1 << 20), "is shorter than its header says"},
        {"no-signature.emf", With32(emf, 40, 0), "it has no metafile header"},
        // Offset 12 of the header: its largest record, in 16-bit words.
        {"huge-record.wmf", With32(wmf, kWmfHeader + 12, 0x57710000),
         "its largest record is larger than the file"},
        {"record-past-end.wmf", With32(wmf, kWmfHeader + 12, std::uint32_t(wmf.size())),
         "its largest record is larger than the file"},
        {"header-size.wmf", With32(wmf, kWmfHeader, 0x00080001), "it has no metafile header"},
        {"short.wmf", wmf.left(kWmfHeader + 10), "it has no metafile header"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        WriteBytes(dir, c.name, c.bytes);
        try {
            // Every case that passes the checks must come out 96 by 48, the size both fixtures
            // were made with.
            const TPicture picture = LoadPictureFromFile(dir.File(c.name));
            EXPECT_STREQ(c.message, "") << c.name;
            EXPECT_EQ(picture.Image.size(), QSize(96, 48)) << c.name;
        } catch (const EInvalidGraphic& e) {
            // A failing load must expect a message, name the fault and name the file, so a picture
            // error can be traced to its source.
            EXPECT_NE(c.message[0], 0) << c.name << ": " << e.Message();
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find(c.name), std::string::npos) << e.Message();
        }
    }
}

TEST(Metafiles, FilesThatBrokeTheReadersAreThePictureError) {
    // The folder holds files that once made a metafile reader fail; each must now end as
    // EInvalidGraphic instead.
    const QDir dir(LURVIKA_METAFILE_REGRESSIONS);
    const QStringList files = dir.entryList(QDir::Files);
    // Guards against a missing or misplaced folder, where the loop below would pass on no files at
    // all.
    ASSERT_GE(files.size(), 30);
    for (const QString& file : files)
        EXPECT_THROW(LoadPictureFromFile(dir.filePath(file).toStdString()), EInvalidGraphic)
            << file.toStdString();
}

// The helper's every way of failing, as a helper that a file broke would.
TEST(Metafiles, AHelperThatFailsGivesThePictureErrorForTheFile) {
    TempDir dir;
    WriteBytes(dir, "a.emf", fixtures::MakeEmf(96, 48, QRect(1, 1, 9, 9), Qt::red));
    WriteBytes(dir, "a.wmf", fixtures::MakeWmf(96, 48, 96, QRect(1, 1, 9, 9), Qt::blue));
    struct {
        const char* helper;
        const char* mode;
        const char* message; // empty: the helper's red square is drawn
    } const cases[] = {
        {LURVIKA_HOSTILE_CHILD, "svg", ""},
        {LURVIKA_HOSTILE_CHILD, "crash", "its reader stopped on signal 11"},
        {LURVIKA_HOSTILE_CHILD, "fail", "it is not what it claims"},
        {LURVIKA_HOSTILE_CHILD, "echo", "its reader gave no size"},
        {LURVIKA_HOSTILE_CHILD, "hog", ""}, // no limit stops 2 GiB: one does below
        {"/nonexistent/lurvika-metafile", "", "cannot be run"},
    };
    for (const auto& c : cases) {
        // The helper program and its behaviour are chosen through the environment, so each case
        // runs the loader's real path against a helper that misbehaves in one way.
        const ScopedEnv helper("LURVIKA_METAFILE_HELPER", c.helper);
        const ScopedEnv mode("LURVIKA_HOSTILE", c.mode);
        for (const char* name : {"a.emf", "a.wmf"}) {
            // The hog mode asks for 2 GiB, which only the helper's address-space limit makes fail;
            // under the address sanitizer no such limit can be set, so the case is skipped there.
            if (std::string(c.mode) == "hog") {
#ifdef __SANITIZE_ADDRESS__
                continue; // no address-space limit can apply under the sanitizer
#endif
                // Under the helper's address-space limit the 2 GiB fail, and
                // with them the picture.
                EXPECT_THROW(LoadPictureFromFile(dir.File(name)), EInvalidGraphic) << name;
                continue;
            }
            try {
                // On success the picture is the helper's own 20 by 10 drawing with red at its
                // centre, not the 96 by 48 file, which shows the helper's output was used.
                const QImage image = LoadPictureFromFile(dir.File(name)).Image;
                EXPECT_STREQ(c.message, "") << c.mode << " " << name;
                EXPECT_EQ(image.size(), QSize(20, 10));
                EXPECT_EQ(QColor(image.pixel(10, 5)), QColor(Qt::red));
            } catch (const EInvalidGraphic& e) {
                // Both the fault and the file's name must appear, for both metafile kinds.
                EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
                EXPECT_NE(e.Message().find(name), std::string::npos) << e.Message();
            }
        }
    }
}

} // namespace

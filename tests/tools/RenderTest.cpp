/*
 * Runs the lurvika-render program as a child process and checks its exit code, its standard error,
 * the JSON description it writes and the PNG it writes. Render starts the program with the output
 * paths appended and waits for it to finish. It then reads both output files back, leaving an
 * empty object or a null image where a file is absent. Most tests write a skin XML into a
 * temporary folder and pass that same location as /CONF: and /BCONF:. The tests differ in the
 * environment, the screen size or the resource limits they give the child.
 */
#include "support/LoopbackServer.h"
#include "support/PictureFixtures.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// Outcome of one run. ExitCode stays -1 when the program did not end normally. Json is an empty
// object and Png a null image when the output file was not written or could not be parsed.
struct RenderResult {
    int ExitCode = -1;
    QJsonObject Json;
    QImage Png;
    QString Errors;
};

// Runs lurvika-render with `args`, writing into `dir`.
// `childSetup` runs in the child before lurvika-render starts.
RenderResult Render(const TempDir& dir, QStringList args,
                    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                    const std::function<void()>& childSetup = {}) {
    // Both output files are deleted first because callers reuse one folder across runs in a loop,
    // and a file left by an earlier run would otherwise pass for this run's output.
    const QString json = QString::fromStdString(dir.File("out.json"));
    const QString png = QString::fromStdString(dir.File("out.png"));
    QFile::remove(json);
    QFile::remove(png);
    QProcess process;
    process.setProcessEnvironment(env);
    if (childSetup)
        process.setChildProcessModifier(childSetup);
    // args is taken by value, so appending the output options changes only this copy and not the
    // caller's list; every run writes out.json and out.png in dir.
    process.start(LURVIKA_RENDER, args << "--json" << json << "--png" << png);
    process.waitForFinished(60000);
    RenderResult result;
    // A crash is mapped to -1, which lets a test tell a run ended by a signal from an ordinary
    // failing exit code.
    result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.Errors = QString::fromLocal8Bit(process.readAllStandardError());
    QFile file(json);
    if (file.open(QIODevice::ReadOnly))
        result.Json = QJsonDocument::fromJson(file.readAll()).object();
    result.Png.load(png);
    return result;
}

// Qt-string wrapper over the global DriveForm, which takes and returns std::string. The leading ::
// is needed because this overload hides the global name inside the unnamed namespace.
QString DriveForm(const QString& path) {
    return QString::fromStdString(::DriveForm(path.toStdString()));
}

// The example locations refer to %LURVIKA_EXAMPLES%, so the child needs this variable set to the
// examples folder.
QProcessEnvironment ExamplesEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LURVIKA_EXAMPLES", DriveForm(LURVIKA_EXAMPLES_DIR));
    return env;
}

// Each example skin must render at 1280x1024 with exit 0 and a null error. Its PNG must be exactly
// the form size that the description reports, and its unnamed controls must include labels, links
// and images.
TEST(Render, EveryExampleSkinBuildsWithoutError) {
    TempDir dir;
    const QStringList skins = QDir(LURVIKA_EXAMPLES_DIR).entryList({"*.xml"}, QDir::Files);
    ASSERT_FALSE(skins.isEmpty());
    for (const QString& skin : skins) {
        // location.mid(6) drops the six characters of "/CONF:", so /BCONF: receives the same
        // %LURVIKA_EXAMPLES%\name path as the primary.
        const QString location = "/CONF:%LURVIKA_EXAMPLES%\\" + skin;
        const RenderResult r =
            Render(dir, {location, "/BCONF:" + location.mid(6), "--screen", "1280x1024"},
                   ExamplesEnvironment());
        EXPECT_EQ(r.ExitCode, 0) << skin.toStdString() << r.Errors.toStdString();
        EXPECT_TRUE(r.Json["error"].isNull())
            << skin.toStdString() << ": " << r.Json["error"].toString().toStdString();
        const QJsonObject form = r.Json["form"].toObject();
        EXPECT_EQ(r.Png.size(), QSize(form["width"].toInt(), form["height"].toInt()))
            << skin.toStdString();
        // Every example shows items of each kind.
        QSet<QString> kinds;
        // Only controls with an empty name are counted. The set must equal exactly these three
        // kinds, so a missing kind fails and so does an extra one.
        for (const auto& c : r.Json["controls"].toArray())
            if (c.toObject()["name"].toString().isEmpty())
                kinds << c.toObject()["kind"].toString();
        EXPECT_EQ(kinds, (QSet<QString>{"label", "link", "image"})) << skin.toStdString();
    }
}

// Lists one picture per extension as TIMAGE items in one skin and expects nine unnamed image
// controls: five saved through QImage, plus four built from fixture bytes, including an upper-case
// .EMF name.
TEST(Render, EveryPictureFormatLoads) {
    TempDir dir;
    QImage image(30, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    std::string items;
    const auto add = [&](const std::string& name) {
        items += "<TIMAGE><FILENAME>" +
                 DriveForm(QString::fromStdString(dir.File(name))).toStdString() +
                 "</FILENAME></TIMAGE>";
    };
    for (const char* format : {"bmp", "ico", "jpg", "jpeg", "png"}) {
        const std::string name = std::string("p.") + format;
        image.save(QString::fromStdString(dir.File(name)),
                   format == std::string("jpg") ? "JPEG" : nullptr);
        add(name);
    }
    const auto write = [&](const std::string& name, const QByteArray& bytes) {
        QFile file(QString::fromStdString(dir.File(name)));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        add(name);
    };
    write("p.wmf", fixtures::MakeWmf(96, 48, 96, QRect(1, 1, 9, 9), Qt::blue));
    write("p.EMF", fixtures::MakeEmf(96, 48, QRect(1, 1, 9, 9), Qt::blue));
    write("p.gif", fixtures::MakeGif(4, 4, {Qt::red, Qt::blue}, {10, 10}));
    write("p.ani", fixtures::MakeAni(16, {Qt::red, Qt::blue}, 6));
    dir.Write("skin.xml", "<MASTER><LURVIKA>" + items + "</LURVIKA></MASTER>");
    const QString location = DriveForm(QString::fromStdString(dir.File("skin.xml")));
    const RenderResult r = Render(dir, {"/CONF:" + location, "/BCONF:" + location});
    ASSERT_EQ(r.ExitCode, 0);
    EXPECT_TRUE(r.Json["error"].isNull()) << r.Json["error"].toString().toStdString();
    int pictures = 0;
    for (const auto& c : r.Json["controls"].toArray())
        pictures += c.toObject()["kind"] == "image" && c.toObject()["name"].toString().isEmpty();
    EXPECT_EQ(pictures, 9);
}

// A non-numeric screen size, an unknown option, a zero width and an option with no value must each
// end with exit code 2, before any skin is read.
TEST(Render, BadOptionsExitWithTwo) {
    TempDir dir;
    for (const QStringList& args :
         {QStringList{"--screen", "big"}, QStringList{"--frobnicate", "x"},
          QStringList{"--screen", "0x100"}}) {
        QProcess process;
        process.start(LURVIKA_RENDER, args);
        process.waitForFinished(60000);
        EXPECT_EQ(process.exitCode(), 2) << args.join(' ').toStdString();
    }
    QProcess process;
    process.start(LURVIKA_RENDER, {"--png"});
    process.waitForFinished(60000);
    EXPECT_EQ(process.exitCode(), 2);
}

// The screen is 40000x40000, so only the window size decides. A width of 32767 still gives a
// picture and exit 0. Widths of 32768 or more, a huge height, or a full-screen window give exit 1,
// no PNG, and a message on standard error.
TEST(Render, NoPictureOfAWindowLargerThanAnyScreenCanShow) {
    struct {
        const char* size; // the skin's window size
        int exitCode;
        bool picture;
    } const cases[] = {
        {"<WIDTH>640</WIDTH><HEIGHT>32</HEIGHT>", 0, true},
        {"<WIDTH>32767</WIDTH><HEIGHT>1</HEIGHT>", 0, true},
        {"<WIDTH>32768</WIDTH><HEIGHT>10</HEIGHT>", 1, false},
        {"<WIDTH>40000</WIDTH><HEIGHT>600</HEIGHT>", 1, false},
        {"<WIDTH>600</WIDTH><HEIGHT>2147483647</HEIGHT>", 1, false},
        {"<FULLSCREEN>1</FULLSCREEN>", 1, false}, // on a 40000 x 40000 screen
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.Write("skin.xml", std::string("<MASTER><LURVIKA>") + c.size + "</LURVIKA></MASTER>");
        const QString location = DriveForm(QString::fromStdString(dir.File("skin.xml")));
        const RenderResult r =
            Render(dir, {"/CONF:" + location, "/BCONF:" + location, "--screen", "40000x40000"});
        EXPECT_EQ(r.ExitCode, c.exitCode) << c.size;
        EXPECT_EQ(!r.Png.isNull(), c.picture) << c.size;
        // The description is written all the same.
        EXPECT_GT(r.Json["form"].toObject()["width"].toInt(), 0) << c.size;
        if (!c.picture) {
            EXPECT_TRUE(r.Errors.contains("larger than the largest window")) << c.size;
        }
    }
}

// An invalid colour value makes the run exit 1. The same message appears in the JSON error field
// and, prefixed by the program name, on standard error, and the PNG is still produced.
TEST(Render, ErrorIsReportedInTheDescription) {
    TempDir dir;
    dir.Write("skin.xml",
              "<MASTER><LURVIKA><BORDER><COLOR>FF00</COLOR></BORDER></LURVIKA></MASTER>");
    const QString location = DriveForm(QString::fromStdString(dir.File("skin.xml")));
    const RenderResult r = Render(dir, {"/CONF:" + location, "/BCONF:" + location});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Json["error"].toString(), "'$' is not a valid integer value");
    EXPECT_TRUE(r.Errors.contains("lurvika-render: error: '$' is not a valid integer value"))
        << r.Errors.toStdString();
    EXPECT_FALSE(r.Png.isNull()); // written all the same
}

// For each case the test checks the exit code, the line on standard error naming what was
// previewed, and the JSON error. It also expects a PNG every time, even when nothing could be
// retrieved.
TEST(Render, ExitCodeAndStandardErrorSayWhatWasPreviewed) {
    TempDir dir;
    dir.Write("good.xml", "<MASTER><LURVIKA><WIDTH>300</WIDTH></LURVIKA></MASTER>");
    // The WIDTH element is closed with a misspelt tag, so the file is found but fails to parse.
    dir.Write("broken.xml", "<MASTER><LURVIKA><WIDTH>300</WIDHT></LURVIKA></MASTER>");
    const QString good = DriveForm(QString::fromStdString(dir.File("good.xml")));
    const QString broken = DriveForm(QString::fromStdString(dir.File("broken.xml")));
    const QString missing = DriveForm(QString::fromStdString(dir.File("missing.xml")));
    struct {
        const char* name;
        QStringList args;
        int exitCode;
        QString said;  // on standard error
        QString error; // the JSON's error, empty for null
    } const cases[] = {
        {"good", {"/CONF:" + good, "/BCONF:" + good}, 0, "lurvika-render: previewed " + good, ""},
        {"mistyped primary falls through to the backup",
         {"/CONF:" + missing, "/BCONF:" + good},
         0,
         "lurvika-render: previewed " + good,
         ""},
        {"nothing retrieved",
         {"/CONF:" + missing, "/BCONF:" + missing},
         1,
         "lurvika-render: no skin document could be retrieved",
         ""},
        {"not well-formed",
         {"/CONF:" + broken, "/BCONF:" + broken},
         1,
         "lurvika-render: previewed " + broken,
         "the skin document is not well-formed: Opening and ending tag mismatch"},
    };
    for (const auto& c : cases) {
        const RenderResult r = Render(dir, c.args);
        EXPECT_EQ(r.ExitCode, c.exitCode) << c.name << ": " << r.Errors.toStdString();
        EXPECT_TRUE(r.Errors.contains(c.said)) << c.name << ": " << r.Errors.toStdString();
        // An empty expected error means the JSON error must be null. Otherwise only the start of
        // the message is compared, since the parser's text continues after it.
        if (c.error.isEmpty())
            EXPECT_TRUE(r.Json["error"].isNull()) << c.name;
        else
            EXPECT_TRUE(r.Json["error"].toString().startsWith(c.error))
                << c.name << ": " << r.Json["error"].toString().toStdString();
        EXPECT_FALSE(r.Png.isNull()) << c.name;
    }
}

// The server sends 400 000 bytes, but the child may write files of at most 200 000 bytes, so
// caching the download fails. The run must still end normally, report "File too large" in the
// JSON, and leave no partial file in the cache.
TEST(Render, WriteOverTheFileSizeLimitIsAnErrorNotTheEnd) {
    // The cache of lurvika-render is its program folder: a unique name there.
    const std::string name = "lurvika-test-file-size-limit.png";
    LoopbackServer server;
    server.Server().Get("/" + name, [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(400'000, 'p'), "image/png");
    });
    server.Start();
    TempDir dir;
    dir.Write("skin.xml", "<MASTER><LURVIKA><BACKGROUND><IMAGE><FILENAME>" +
                              server.Url("/" + name) +
                              "</FILENAME></IMAGE></BACKGROUND></LURVIKA></MASTER>");
    const QString location = DriveForm(QString::fromStdString(dir.File("skin.xml")));
    const RenderResult r = Render(dir, {"/CONF:" + location, "/BCONF:" + location},
                                  QProcessEnvironment::systemEnvironment(), [] {
                                      // Room for the description and the picture, not for the
                                      // download.
                                      const rlimit limit{200'000, 200'000};
                                      ::setrlimit(RLIMIT_FSIZE, &limit);
                                  });
    // The cache file is looked up next to the program binary. It is removed whatever the outcome,
    // so a failed run does not leave a file that changes the next one.
    const QString cached = QFileInfo(LURVIKA_RENDER).absolutePath() + "/" + name.c_str();
    const bool leftBehind = QFile::exists(cached);
    QFile::remove(cached);
    EXPECT_NE(r.ExitCode, -1) << "ended by a signal";
    EXPECT_TRUE(r.Json["error"].toString().contains("File too large")) << r.Errors.toStdString();
    EXPECT_FALSE(leftBehind);
}

// The same skin is rendered with and without QT_SCALE_FACTOR=2. The form and the control
// descriptions must match exactly, and the second picture must be exactly twice the size of the
// first.
TEST(Render, ScaleFactorKeepsLogicalSizeAndDrawsTextAtDeviceResolution) {
    TempDir dir;
    dir.Write("skin.xml", "<MASTER><LURVIKA><WIDTH>300</WIDTH><HEIGHT>100</HEIGHT>"
                          "<BACKGROUND><COLOR>000000</COLOR></BACKGROUND>"
                          "<TJVLABEL><CAPTION>Sharp text</CAPTION><FONT><COLOR>FFFFFF</COLOR>"
                          "<NAME>DejaVu Sans</NAME><SIZE>16</SIZE></FONT><LEFT>10</LEFT>"
                          "<TOP>10</TOP></TJVLABEL></LURVIKA></MASTER>");
    const QString location = DriveForm(QString::fromStdString(dir.File("skin.xml")));
    const QStringList args{"/CONF:" + location, "/BCONF:" + location, "--screen", "1280x1024"};
    const RenderResult one = Render(dir, args);
    QProcessEnvironment scaled = QProcessEnvironment::systemEnvironment();
    scaled.insert("QT_SCALE_FACTOR", "2");
    const RenderResult two = Render(dir, args, scaled);
    ASSERT_EQ(one.ExitCode, 0);
    ASSERT_EQ(two.ExitCode, 0);
    EXPECT_EQ(one.Json["form"], two.Json["form"]);
    EXPECT_EQ(one.Json["controls"], two.Json["controls"]);
    EXPECT_EQ(two.Png.size(), one.Png.size() * 2);
    // Not a blown-up picture: on a plain background, pixel doubling would
    // give 2 x 2 blocks of one colour everywhere; text drawn at device
    // resolution has glyph edges inside the blocks.
    int finer = 0;
    // Scans non-overlapping 2x2 blocks, and the x + 1 and y + 1 bounds skip a trailing odd row or
    // column. A block counts when any of its other three pixels differs from its top-left one.
    for (int y = 0; y + 1 < two.Png.height(); y += 2)
        for (int x = 0; x + 1 < two.Png.width(); x += 2)
            finer += two.Png.pixel(x, y) != two.Png.pixel(x + 1, y) ||
                     two.Png.pixel(x, y) != two.Png.pixel(x, y + 1) ||
                     two.Png.pixel(x, y) != two.Png.pixel(x + 1, y + 1);
    EXPECT_GT(finer, 50);
}

} // namespace

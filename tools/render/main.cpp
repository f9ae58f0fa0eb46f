// lurvika-render: builds the launcher's window from a skin exactly as the
// launcher does, but offscreen, and writes a picture and a JSON description
// of it. Takes the launcher's own /CONF: and /BCONF: parameters. Exit code:
// 0 for a window built from a skin document, 1 when the build stopped with
// an error or no usable skin document was found (the picture and the JSON
// are still written), 2 for bad options.
#include "app/Main.h"

#include "data/FunctionsCommon.h"
#include "platform/rtl/InfoOptions.h"
#include "platform/vcl/Application.h"
#include "skin/FunctionsXml.h"
#include "tools/render/FormDescription.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Keeps the first message instead of showing a box.
class TRecordingErrorBox : public lurvika::TErrorBox {
public:
    explicit TRecordingErrorBox(std::optional<std::string>& first) : FFirst(first) {}
    void ShowError(const std::string&, const std::string& message) override {
        if (!FFirst)
            FFirst = message;
    }

private:
    std::optional<std::string>& FFirst;
};

constexpr int kLargestWindowSide = 32767;

struct TOptions {
    QString Png, Json;
    QSize Screen;
};

constexpr const char* kHelp =
    "Usage: lurvika-render [/CONF:LOCATION] [/BCONF:LOCATION] [--png FILE]\n"
    "                      [--json FILE] [--screen WIDTHxHEIGHT]\n"
    "Builds the launcher's window from a skin exactly as the launcher does, but\n"
    "offscreen, and writes a picture of it and a JSON description of its controls.\n"
    "\n"
    "  /CONF:, /BCONF:        the skin document's locations, as for lurvika\n"
    "  --png FILE             write the window as a PNG picture\n"
    "  --json FILE            write every control's kind, place and content\n"
    "  --screen WIDTHxHEIGHT  the size of the screen that the window is placed on\n"
    "  --help                 print this help and exit\n"
    "  --version              print the version and exit\n"
    "\n"
    "Pictures are cached where the launcher caches them: the program folder when\n"
    "the user may write there, otherwise $XDG_CACHE_HOME/lurvika.\n"
    "\n"
    "Standard error names the location that was previewed and the error that\n"
    "stopped the build; QT_LOGGING_RULES='lurvika.*.debug=true' adds every step.\n"
    "Exit status: 0 built, 1 the build stopped or no skin document could be read\n"
    "(the picture and the JSON are still written), 2 bad options. See\n"
    "lurvika-render(1).\n";

int Usage(const char* problem) {
    std::fprintf(stderr,
                 "lurvika-render: %s\n"
                 "usage: lurvika-render [/CONF:location] [/BCONF:location] [--png FILE]\n"
                 "                      [--json FILE] [--screen WIDTHxHEIGHT]\n",
                 problem);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (const auto answered = lurvika::AnswerInfoOption(argc, argv, "lurvika-render", kHelp))
        return *answered;
    TOptions options;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strncmp(arg, "--", 2) != 0)
            continue; // the launcher's own parameters, read by the window build
        if (i + 1 >= argc)
            return Usage("an option lacks its value");
        const QString value = QFile::decodeName(argv[++i]);
        if (std::strcmp(arg, "--png") == 0) {
            options.Png = value;
        } else if (std::strcmp(arg, "--json") == 0) {
            options.Json = value;
        } else if (std::strcmp(arg, "--screen") == 0) {
            const QStringList parts = value.split('x');
            bool okW = false, okH = false;
            if (parts.size() == 2)
                options.Screen = QSize(parts[0].toInt(&okW), parts[1].toInt(&okH));
            if (!okW || !okH || options.Screen.width() <= 0 || options.Screen.height() <= 0)
                return Usage("--screen takes WIDTHxHEIGHT, for example 1920x1080");
        } else {
            return Usage("unknown option");
        }
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    std::optional<std::string> error;
    lurvika::TApplication application(std::make_unique<TRecordingErrorBox>(error));
    if (options.Screen.isValid())
        application.SetScreenSize(options.Screen);
    auto& form = application.CreateForm<lurvika::TFrmMain>();
    form.ShowForm();

    // A mistyped location quietly falls through to the backup or the
    // built-in one: say which was previewed.
    const lurvika::TEnvApplication& env = lurvika::EnvApplication;
    bool failed = error.has_value();
    if (env.ConfigSource.empty()) {
        failed = true;
        std::fprintf(stderr, "lurvika-render: no skin document could be retrieved: previewed "
                             "the window's defaults\n");
    } else {
        std::fprintf(stderr, "lurvika-render: previewed %s\n", env.ConfigSource.c_str());
        if (const auto problem = lurvika::DescribeDocumentProblem(env.ConfigText)) {
            failed = true;
            if (!error)
                error = "the skin document " + *problem;
        }
    }
    if (error)
        std::fprintf(stderr, "lurvika-render: error: %s\n", error->c_str());

    if (!options.Json.isEmpty()) {
        QFile file(options.Json);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(QJsonDocument(lurvika::DescribeForm(form, error)).toJson()) < 0) {
            std::fprintf(stderr, "lurvika-render: cannot write %s\n", qPrintable(options.Json));
            return 1;
        }
    }
    if (options.Png.isEmpty())
        return failed ? 1 : 0;
    // A window system places windows in signed 16-bit coordinates, so no
    // larger window ever shows; a picture of one would take gigabytes and
    // minutes to draw.
    if (form.width() > kLargestWindowSide || form.height() > kLargestWindowSide) {
        std::fprintf(stderr,
                     "lurvika-render: the window is %d x %d pixels, larger than the largest "
                     "window the launcher can show (%d x %d); no picture is written\n",
                     form.width(), form.height(), kLargestWindowSide, kLargestWindowSide);
        return 1;
    }
    if (!form.grab().save(options.Png, "PNG")) {
        std::fprintf(stderr, "lurvika-render: cannot write %s\n", qPrintable(options.Png));
        return 1;
    }
    return failed ? 1 : 0;
}

#include "app/Main.h"

#include "data/FunctionsGetData.h"
#include "platform/rtl/InfoOptions.h"
#include "platform/vcl/Application.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QTimer>
#include <string>

namespace {

std::string HelpText() {
    return std::string(
               "Usage: lurvika [/CONF:LOCATION] [/BCONF:LOCATION]\n"
               "Shows the launcher window that a skin document describes.\n"
               "\n"
               "  /CONF:LOCATION   where the skin document is\n"
               "  /BCONF:LOCATION  where to look when the first location fails\n"
               "  --help           print this help and exit\n"
               "  --version        print the version and exit\n"
               "\n"
               "The options' letters may be of either case; other parameters are ignored.\n"
               "A location is a path relative to the program folder, a drive path such as\n"
               "'Z:\\srv\\skins\\lab.xml' (Z:\\ is the root of the file system), a network\n"
               "path such as '\\\\server\\share\\lab.xml', or an HTTP URL, and may name\n"
               "environment variables as %NAME%. A location that is not given is\n"
               "replaced by ") +
           lurvika::DefaultConfigUrl +
           ".\n"
           "\n"
           "Pictures named by URL are downloaded once and cached in the program folder\n"
           "when the user may write there, otherwise in $XDG_CACHE_HOME/lurvika\n"
           "(~/.cache/lurvika); a picture in the program folder is used first.\n"
           "\n"
           "Warnings go to standard error; set QT_LOGGING_RULES='lurvika.*.debug=true'\n"
           "for every step of the build. See lurvika(1).\n";
}

// The icon is for the task bar and the window switcher, not for the window:
// it is read once the first window has been drawn, not before.
class TIconAfterFirstPaint : public QObject {
public:
    TIconAfterFirstPaint() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !FPainted) {
            FPainted = true;
            qApp->removeEventFilter(this);
            // Queued: after the paint that is under way has reached the screen.
            QTimer::singleShot(0, this, [] { QApplication::setWindowIcon(LauncherIcon()); });
        }
        return false;
    }

private:
    static QIcon LauncherIcon() {
        // Read by the PNG reader alone: otherwise Qt asks every picture
        // plugin whether it reads the file too, which loads them all.
        QIcon icon;
        for (const int size : {16, 32, 48, 64, 128}) {
            QImageReader reader(QStringLiteral(":/lurvika/icon-%1.png").arg(size), "png");
            reader.setAutoDetectImageFormat(false);
            icon.addPixmap(QPixmap::fromImage(reader.read()));
        }
        return icon;
    }

    bool FPainted = false;
};

} // namespace

int main(int argc, char** argv) {
    if (const auto answered = lurvika::AnswerInfoOption(argc, argv, "lurvika", HelpText()))
        return *answered;
    // Qt takes options of its own (-platform, -display, -geometry, -reverse,
    // ...) from the arguments it is given, and a launcher parameter must never
    // act as one: it gets the program name alone. The launcher reads its
    // parameters from the process's own record; Qt's environment variables
    // still apply.
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 ? argv[0] : const_cast<char*>("lurvika"), nullptr};
    const bool chosen = lurvika::PreferPlaceableWindowing();
    QApplication qt(qtArgc, qtArgv);
    if (chosen)
        lurvika::ForgetWindowingChoice(); // programs that links start choose their own
    const TIconAfterFirstPaint icon;
    lurvika::TApplication application(std::make_unique<lurvika::TMessageBoxErrorBox>());
    application.CreateForm<lurvika::TFrmMain>();
    return application.Run();
}

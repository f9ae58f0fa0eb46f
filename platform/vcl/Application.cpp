#include "platform/vcl/Application.h"

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/AnsiText.h"
#include "platform/vcl/Forms.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <csignal>

namespace lurvika {

std::unique_ptr<QMessageBox> TMessageBoxErrorBox::CreateBox(const std::string& caption,
                                                            const std::string& message) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, AnsiToQString(caption),
                                             AnsiToQString(message), QMessageBox::Ok);
    // A message names files and URLs, which may hold anything that looks like markup.
    box->setTextFormat(Qt::PlainText);
    return box;
}

void TMessageBoxErrorBox::ShowError(const std::string& caption, const std::string& message) {
    CreateBox(caption, message)->exec();
}

TApplication::TApplication(std::unique_ptr<TErrorBox> errorBox) : FErrorBox(std::move(errorBox)) {
    // A write past the file-size limit must fail as a write error that the
    // error box can report, not end the launcher with its temporary file.
    std::signal(SIGXFSZ, SIG_IGN);
}

TApplication::~TApplication() {
    // Forms go before the error box and the rest of the application.
    while (!FForms.empty())
        FForms.pop_back();
}

void TApplication::AddForm(std::unique_ptr<TForm> form) {
    FForms.push_back(std::move(form));
}

int TApplication::Run() {
    if (TForm* main = MainForm())
        main->ShowForm();
    QCoreApplication::exec();
    return 0;
}

void TApplication::Terminate() {
    QCoreApplication::quit();
}

void TApplication::ShowException(const std::exception& error) {
    const auto* platformError = dynamic_cast<const Exception*>(&error);
    FErrorBox->ShowError(Title(), platformError ? platformError->Message() : error.what());
}

std::string TApplication::Title() const {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
}

QRect TApplication::ScreenGeometry() const {
    if (FScreenGeometry.isValid())
        return FScreenGeometry;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

namespace {
constexpr char kQtPlatformVariable[] = "QT_QPA_PLATFORM";
}

bool PreferPlaceableWindowing() {
    const bool waylandSession =
        qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
    if (!waylandSession || !qEnvironmentVariableIsEmpty(kQtPlatformVariable) ||
        qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    qputenv(kQtPlatformVariable, "xcb;wayland");
    return true;
}

void ForgetWindowingChoice() {
    qunsetenv(kQtPlatformVariable);
}

} // namespace lurvika

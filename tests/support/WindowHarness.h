#pragma once

// Builds the launcher's window from a skin text, offscreen, the way the
// launcher does, and keeps what the error box would have shown.

#include "app/Main.h"
#include "data/FunctionsCommon.h"
#include "platform/vcl/Application.h"
#include "support/SkinText.h"
#include "support/TempDir.h"
#include "tools/render/FormDescription.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTextDocument>
#include <optional>
#include <string>
#include <vector>

class WindowHarness {
public:
    // Records each message, and whether the window was visible at that time.
    class RecordingErrorBox : public lurvika::TErrorBox {
    public:
        explicit RecordingErrorBox(WindowHarness& owner) : FOwner(owner) {}
        void ShowError(const std::string& caption, const std::string& message) override {
            FOwner.Caption = caption;
            FOwner.Errors.push_back(message);
            FOwner.WindowVisibleAtError = FOwner.Form != nullptr && FOwner.Form->isVisible();
        }

    private:
        WindowHarness& FOwner;
    };

    explicit WindowHarness(QSize screen = QSize(1280, 1024))
        : WindowHarness(QRect(QPoint(0, 0), screen)) {}
    // A primary screen that lies elsewhere on a desktop of several monitors.
    explicit WindowHarness(QRect screen)
        : FApplication(std::make_unique<RecordingErrorBox>(*this)) {
        FApplication.SetScreenGeometry(screen);
    }

    // Builds and shows the window from `skin`, stored as a file that both
    // /CONF: and /BCONF: name.
    lurvika::TFrmMain& Build(const std::string& skin) {
        const std::string location = Dir.DriveForm() + "\\skin.xml";
        Dir.Write("skin.xml", skin);
        return BuildWith({"lurvika", "/CONF:" + location, "/BCONF:" + location});
    }

    lurvika::TFrmMain& BuildWith(std::vector<std::string> parameters) {
        lurvika::EnvApplication = lurvika::TEnvApplication{};
        Form = &FApplication.CreateForm<lurvika::TFrmMain>(std::move(parameters));
        Form->ShowForm();
        Description = lurvika::DescribeForm(*Form, Error());
        return *Form;
    }

    // A picture location for the skin: the file `name` in the harness folder.
    std::string Location(const std::string& name) const { return Dir.DriveForm() + "\\" + name; }

    std::optional<std::string> Error() const {
        return Errors.empty() ? std::nullopt : std::optional<std::string>(Errors.front());
    }

    QImage Grab() const { return Form->grab().toImage(); }

    // What the close button's tooltip shows: Qt's tooltip takes a text that
    // looks like markup for rich text and shows only what that markup says.
    std::string CloseButtonToolTip() const {
        const QString tip = Form->CloseBtn->toolTip();
        if (!Qt::mightBeRichText(tip))
            return tip.toStdString();
        QTextDocument shown;
        shown.setHtml(tip);
        return shown.toPlainText().toStdString();
    }

    // The described control with the design name `name`.
    QJsonObject Control(const QString& name) const {
        for (const auto& c : Description["controls"].toArray())
            if (c.toObject()["name"].toString() == name)
                return c.toObject();
        return {};
    }

    TempDir Dir;
    lurvika::TFrmMain* Form = nullptr;
    QJsonObject Description;
    std::vector<std::string> Errors;
    std::string Caption;
    bool WindowVisibleAtError = false;

private:
    lurvika::TApplication FApplication;
};

// A picture of one colour, saved in the format that `name`'s extension names.
inline void WritePicture(const TempDir& dir, const std::string& name, int width, int height,
                         QColor color, const char* format = nullptr) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    image.save(QString::fromStdString(dir.File(name)), format);
}

#pragma once

#include <QRect>
#include <exception>
#include <memory>
#include <string>
#include <vector>

class QMessageBox;

namespace lurvika {

class TForm;

// The standard error box: a caption, an error icon, the message and OK.
class TErrorBox {
public:
    virtual ~TErrorBox() = default;
    virtual void ShowError(const std::string& caption, const std::string& message) = 0;
};

// Shows the box on the screen and waits for OK.
class TMessageBoxErrorBox : public TErrorBox {
public:
    void ShowError(const std::string& caption, const std::string& message) override;

    // The box as ShowError shows it.
    static std::unique_ptr<QMessageBox> CreateBox(const std::string& caption,
                                                  const std::string& message);
};

// The application object: its main form, the message loop and the error box.
// A QApplication must exist for as long as it does.
class TApplication {
public:
    explicit TApplication(std::unique_ptr<TErrorBox> errorBox);
    ~TApplication();

    // The main form; the first form created becomes it.
    template <class TFormClass, class... TArgs> TFormClass& CreateForm(TArgs&&... args) {
        auto form = std::make_unique<TFormClass>(*this, std::forward<TArgs>(args)...);
        TFormClass& result = *form;
        AddForm(std::move(form));
        return result;
    }
    TForm* MainForm() const { return FForms.empty() ? nullptr : FForms.front().get(); }

    // Shows the main form (running its show sequence), then processes
    // messages until Terminate. Gives the exit code: 0.
    int Run();
    void Terminate();

    // Shows an error's message in the error box, captioned with Title().
    void ShowException(const std::exception& error);

    // The program file's base name.
    std::string Title() const;

    // The primary screen's geometry, or the one set for a preview. On a
    // desktop of several monitors its origin need not be 0,0.
    QRect ScreenGeometry() const;
    QSize ScreenSize() const { return ScreenGeometry().size(); }
    void SetScreenGeometry(QRect geometry) { FScreenGeometry = geometry; }
    void SetScreenSize(QSize size) { FScreenGeometry = QRect(QPoint(0, 0), size); }

private:
    void AddForm(std::unique_ptr<TForm> form);

    std::unique_ptr<TErrorBox> FErrorBox;
    std::vector<std::unique_ptr<TForm>> FForms;
    QRect FScreenGeometry;
};

// On a Wayland session a client cannot place its own window, so the launcher
// could not centre itself; through XWayland it can. Before the QApplication is
// made: when the session offers XWayland (DISPLAY is set) and nobody chose
// Qt's windowing system (QT_QPA_PLATFORM), chooses X11, with Wayland as the
// fallback. True when it chose.
bool PreferPlaceableWindowing();
// Forgets that choice once Qt has read it, so that started programs do not
// inherit it.
void ForgetWindowingChoice();

} // namespace lurvika

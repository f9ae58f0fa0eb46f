/*
 * Checks how a control behaves with no parent and where exceptions leaving an event handler are
 * reported. CapturedMessages installs its own Qt message handler for its lifetime so that a test
 * can read what Qt would have logged. The error test pairs it with a RecordingErrorBox that
 * collects what the application's error box shows.
 */
#include "platform/vcl/Controls.h"

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Image.h"
#include "support/RecordingErrorBox.h"

#include <QtGlobal>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using namespace lurvika;

namespace {

// Collects what Qt's message handler receives while it lives.
class CapturedMessages {
public:
    // Current() is set before the handler is installed and cleared only after the previous handler
    // is restored, so Handle finds an instance whenever it runs. Only one instance should exist at
    // a time, since the pointer is shared.
    CapturedMessages() {
        Current() = this;
        FPrevious = qInstallMessageHandler(&CapturedMessages::Handle);
    }
    ~CapturedMessages() {
        qInstallMessageHandler(FPrevious);
        Current() = nullptr;
    }
    CapturedMessages(const CapturedMessages&) = delete;
    CapturedMessages& operator=(const CapturedMessages&) = delete;

    std::vector<std::string> Lines;

private:
    static CapturedMessages*& Current() {
        static CapturedMessages* current = nullptr;
        return current;
    }
    static void Handle(QtMsgType, const QMessageLogContext&, const QString& text) {
        Current()->Lines.push_back(text.toStdString());
    }
    QtMessageHandler FPrevious = nullptr;
};

TEST(Controls, GraphicControlOnNoParentCanBeBroughtToFront) {
    TImage image;
    image.BringToFront(); // nothing to stack among; must not touch a parent
    image.SetParentControl(nullptr);
    image.BringToFront();
    EXPECT_EQ(image.parentWidget(), nullptr);
}

// Whatever a handler throws ends in the error box of the sender's window, and
// never in Qt's event loop; on no window, it still does not go unreported.
TEST(Controls, EveryErrorLeavingAHandlerIsReported) {
    // Each kind of throw is raised twice. Raised through an image on a form, it must reach the
    // error box as exactly one message. Raised through an unparented image, it must produce
    // exactly one Qt log line and add nothing to the box. A thrown int is shown as "Unknown
    // exception".
    struct {
        const char* name;
        std::function<void()> raise;
        const char* message;
    } const cases[] = {
        {"platform error", [] { throw EConvertError("'x' is not a valid integer value"); },
         "'x' is not a valid integer value"},
        {"standard error", [] { throw std::runtime_error("out of luck"); }, "out of luck"},
        {"anything else", [] { throw 42; }, "Unknown exception"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> shown;
        TApplication application(std::make_unique<RecordingErrorBox>(shown));
        TForm& form = application.CreateForm<TForm>();
        auto* onForm = new TImage();
        onForm->SetParentControl(&form);
        EXPECT_NO_THROW(DispatchEvent(onForm, [&](QObject*) { c.raise(); })) << c.name;
        EXPECT_EQ(shown, std::vector<std::string>{c.message}) << c.name;

        TImage alone;
        CapturedMessages log;
        EXPECT_NO_THROW(DispatchEvent(&alone, [&](QObject*) { c.raise(); })) << c.name;
        ASSERT_EQ(log.Lines.size(), 1u) << c.name;
        EXPECT_NE(log.Lines[0].find(c.message), std::string::npos) << log.Lines[0];
        EXPECT_EQ(shown.size(), 1u) << c.name;
    }
}

} // namespace

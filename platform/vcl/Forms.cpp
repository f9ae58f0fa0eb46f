#include "platform/vcl/Forms.h"

#include "platform/vcl/Application.h"

#include <algorithm>

namespace lurvika {

TForm::TForm(TApplication& application) : FApplication(application) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QString());
}

void TForm::ShowForm() {
    DispatchEvent(this, OnShow);
    if (FPosition == TPosition::poScreenCenter) {
        const QSize screen = FApplication.ScreenSize();
        move(std::max(0, (screen.width() - width()) / 2),
             std::max(0, (screen.height() - height()) / 2));
    }
    SetVisible(true);
}

} // namespace lurvika

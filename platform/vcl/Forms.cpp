#include "platform/vcl/Forms.h"

#include "platform/vcl/Application.h"

#include <QGuiApplication>
#include <algorithm>

namespace lurvika {

TForm::TForm(TApplication& application) : FApplication(application) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QString());
}

void TForm::ShowForm() {
    DispatchEvent(this, OnShow);
    const QRect screen = FApplication.ScreenGeometry();
    if (FPosition == TPosition::poScreenCenter) {
        // Centred on the primary screen, which need not start at 0,0; a
        // window larger than it starts at its edge.
        move(screen.x() + std::max(0, (screen.width() - width()) / 2),
             screen.y() + std::max(0, (screen.height() - height()) / 2));
    }
    if (geometry() == screen && !CanPlaceItself()) {
        // A Wayland client cannot place itself: a window of the screen's size
        // would land where the compositor likes, under its panels. Asking
        // for full screen is the one way to cover the whole output.
        setWindowState(windowState() | Qt::WindowFullScreen);
    }
    SetVisible(true);
    // Kiosk sessions run without a window manager, which would otherwise be
    // the one to hand the new window the keyboard.
    activateWindow();
}

bool TForm::CanPlaceItself() {
    return !QGuiApplication::platformName().startsWith("wayland");
}

} // namespace lurvika

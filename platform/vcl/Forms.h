#pragma once

#include "platform/vcl/Controls.h"

namespace lurvika {

class TApplication;

enum class TPosition { poDesigned, poScreenCenter };

// A borderless top-level window. Its BorderWidth is a frame painted in its
// Color, inside its size.
class TForm : public TWinControl {
public:
    explicit TForm(TApplication& application);

    TApplication& Application() const { return FApplication; }

    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition value) { FPosition = value; }
    void SetClientSize(int width, int height) { SetBounds(QRect(pos(), QSize(width, height))); }

    // The show sequence: OnShow runs while the window is still hidden (an
    // error leaving it goes to the error box first), then the window is
    // placed for its position, shown and given the keyboard. A window that
    // covers the primary screen is shown full screen where the desktop
    // places its windows itself.
    void ShowForm();

    // False where the windowing system places top-level windows itself (Wayland).
    static bool CanPlaceItself();

    TNotifyEvent OnShow;

private:
    TApplication& FApplication;
    TPosition FPosition = TPosition::poDesigned;
};

} // namespace lurvika

#pragma once

#include "platform/rtl/AnsiStrings.h"
#include "platform/rtl/Color.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace lurvika {

class TForm;

// The handler of a notify event; the sender is the control that raised it.
using TNotifyEvent = std::function<void(QObject* Sender)>;

enum class TAlign { alNone, alClient };

// Runs an event handler. An exception that leaves it is shown in the
// application's error box, and the program goes on.
void DispatchEvent(QWidget* sender, const TNotifyEvent& handler);

// A control on a parent. Graphic controls (window-less on the desktop the
// launcher was designed on) stay stacked under every windowed sibling; among
// themselves the order of creation, and BringToFront, decide.
class TControl : public QWidget {
public:
    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }
    void SetLeft(int value) { move(value, y()); }
    void SetTop(int value) { move(x(), value); }
    void SetWidth(int value);
    void SetHeight(int value);
    void SetBounds(const QRect& bounds);

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign value);

    bool Visible() const { return FVisible; }
    void SetVisible(bool value);

    const AnsiString& Hint() const { return FHint; }
    void SetHint(const AnsiString& value);

    bool IsGraphic() const { return FGraphic; }

    // Puts the control on `parent` (null: on none) in its place in the stacking order.
    void SetParentControl(QWidget* parent);
    void BringToFront();

    TNotifyEvent OnClick;

protected:
    explicit TControl(bool graphic);
    // Called after the control's size was set; a hidden widget gets no resize
    // event until it is shown, and the window is built while hidden.
    virtual void BoundsChanged() {}
    // The size the control wants for its content, or an invalid size when it
    // keeps whatever size it is given.
    virtual QSize AutoSizeExtent() const { return {}; }
    // Applies AutoSizeExtent to the control's size where alignment allows it.
    void AdjustSize();
    void Click() { DispatchEvent(this, OnClick); }

private:
    void Restack();

    bool FGraphic;
    TAlign FAlign = TAlign::alNone;
    bool FVisible = true;
    AnsiString FHint;
};

// A control that holds others and fills its client-aligned children.
class TWinControl : public TControl {
public:
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    void AlignControls();
    // The area inside the border, where client-aligned children go.
    QRect ClientRect() const;
    // Fills the client area with `control` when it is client-aligned.
    void AlignControl(TControl& control);

    // The windowed child control lowest in the stacking order, or null: the
    // place under which a graphic child goes. Kept between questions, so
    // that adding many controls does not look through all of them each time.
    TControl* LowestWindowedChild();
    // Told by a windowed child when it comes here or moves to the top.
    void WindowedChildRaised(const TControl& control);

protected:
    TWinControl() : TControl(false) {}
    void BoundsChanged() override { AlignControls(); }
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int FBorderWidth = 0;
    TColor FColor = 0x0F0F0F; // replaced by every user
    QPointer<TControl> FLowestWindowed;
    bool FHasLowestWindowed = false;
    bool FLowestWindowedKnown = false;
};

// The first windowed TControl among `parent`'s children, bottom up.
TControl* LowestWindowedChildOf(const QWidget& parent);

// A flat panel that draws only its colour.
class TPanel : public TWinControl {
public:
    TPanel() = default;
};

} // namespace lurvika

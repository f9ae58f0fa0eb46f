#include "platform/vcl/Controls.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/WrappingInt.h"
#include "platform/vcl/AnsiText.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include <QPainter>
#include <algorithm>
#include <exception>
#include <stdexcept>

namespace lurvika {

namespace {

// Shows the error in the box of the application that owns the sender's
// window. A control on no form has no application to ask; the error still
// must not vanish, so it goes to standard error.
void ReportHandlerError(QWidget* sender, const std::exception& error) {
    auto* form = sender != nullptr ? dynamic_cast<TForm*>(sender->window()) : nullptr;
    if (form != nullptr) {
        form->Application().ShowException(error);
        return;
    }
    const auto* platformError = dynamic_cast<const Exception*>(&error);
    qCritical("An event handler of a control on no window failed: %s",
              platformError ? platformError->Message().c_str() : error.what());
}

} // namespace

void DispatchEvent(QWidget* sender, const TNotifyEvent& handler) {
    if (!handler)
        return;
    try {
        handler(sender);
    } catch (const std::exception& e) {
        ReportHandlerError(sender, e);
    } catch (...) {
        // Nothing may leave a handler into Qt's event loop, which cannot pass
        // an exception on: it would end the program.
        ReportHandlerError(sender, std::runtime_error("Unknown exception"));
    }
}

TControl::TControl(bool graphic) : FGraphic(graphic) {
    // A graphic control has no background of its own: what lies under it shows.
    setAttribute(Qt::WA_NoSystemBackground, graphic);
    setAutoFillBackground(false);
}

// A control that sizes itself keeps its own size whatever is set.
void TControl::SetWidth(int value) {
    resize(value, height());
    BoundsChanged();
    AdjustSize();
}

void TControl::SetHeight(int value) {
    resize(width(), value);
    BoundsChanged();
    AdjustSize();
}

void TControl::SetBounds(const QRect& bounds) {
    setGeometry(bounds);
    BoundsChanged();
}

void TControl::SetAlign(TAlign value) {
    FAlign = value;
    if (auto* parent = dynamic_cast<TWinControl*>(parentWidget()))
        parent->AlignControl(*this);
    AdjustSize();
}

void TControl::SetVisible(bool value) {
    FVisible = value;
    if (parentWidget() != nullptr || isWindow())
        QWidget::setVisible(value);
}

void TControl::SetHint(const AnsiString& value) {
    FHint = value;
    // Qt takes a tooltip that looks like markup for rich text. A hint is shown
    // exactly as written, so it goes in escaped, its blanks and breaks kept.
    const QString plain = AnsiToQString(value);
    setToolTip(plain.isEmpty() ? QString()
                               : "<p style='white-space:pre'>" + plain.toHtmlEscaped() + "</p>");
}

void TControl::SetParentControl(QWidget* parent) {
    setParent(parent);
    if (parent == nullptr)
        return;
    Restack();
    // The newcomer changes no sibling's place, so only it is aligned.
    if (auto* container = dynamic_cast<TWinControl*>(parent))
        container->AlignControl(*this);
    AdjustSize();
    QWidget::setVisible(FVisible);
}

void TControl::BringToFront() {
    raise();
    Restack();
}

void TControl::Restack() {
    // A control on no parent has no siblings to be stacked among.
    if (parentWidget() == nullptr)
        return;
    auto* container = dynamic_cast<TWinControl*>(parentWidget());
    if (!FGraphic) {
        if (container != nullptr)
            container->WindowedChildRaised(*this);
        raise();
        return;
    }
    // Under the lowest windowed sibling, over every other graphic one.
    raise();
    TControl* lowest = container != nullptr ? container->LowestWindowedChild()
                                            : LowestWindowedChildOf(*parentWidget());
    if (lowest != nullptr && lowest != this)
        stackUnder(lowest);
}

TControl* LowestWindowedChildOf(const QWidget& parent) {
    for (QObject* child : parent.children()) {
        auto* sibling = dynamic_cast<TControl*>(child);
        if (sibling != nullptr && !sibling->IsGraphic())
            return sibling;
    }
    return nullptr;
}

void TControl::AdjustSize() {
    const QSize extent = AutoSizeExtent();
    if (extent.isValid() && FAlign == TAlign::alNone)
        SetBounds(QRect(pos(), extent));
}

void TWinControl::SetBorderWidth(int value) {
    FBorderWidth = value;
    AlignControls();
    update();
}

void TWinControl::SetColor(TColor value) {
    FColor = value;
    update();
}

void TWinControl::AlignControls() {
    for (QObject* child : children()) {
        if (auto* control = dynamic_cast<TControl*>(child))
            AlignControl(*control);
    }
}

QRect TWinControl::ClientRect() const {
    // The border comes from the skin and may be any 32-bit value: the inner
    // box's edges wrap, as skins already see, and are built from corners so
    // that no rectangle arithmetic can overflow.
    const int border = FBorderWidth;
    const QPoint topLeft(border, border);
    const QRect client(topLeft, QPoint(WrapSub(WrapSub(width(), 1), border),
                                       WrapSub(WrapSub(height(), 1), border)));
    return client.isValid() ? client
                            : QRect(topLeft, QPoint(WrapSub(border, 1), WrapSub(border, 1)));
}

void TWinControl::AlignControl(TControl& control) {
    if (control.Align() == TAlign::alClient)
        control.SetBounds(ClientRect());
}

TControl* TWinControl::LowestWindowedChild() {
    // A kept answer holds while that control is still a child here (windowed
    // controls only ever move to the top, and newcomers arrive there) and
    // while no windowed child came to a panel that had none.
    if (FLowestWindowedKnown) {
        if (!FHasLowestWindowed)
            return nullptr;
        if (FLowestWindowed != nullptr && FLowestWindowed->parentWidget() == this)
            return FLowestWindowed;
    }
    FLowestWindowed = LowestWindowedChildOf(*this);
    FHasLowestWindowed = FLowestWindowed != nullptr;
    FLowestWindowedKnown = true;
    return FLowestWindowed;
}

void TWinControl::WindowedChildRaised(const TControl& control) {
    if (!FHasLowestWindowed || FLowestWindowed == &control)
        FLowestWindowedKnown = false;
}

void TWinControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    AlignControls();
}

void TWinControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(FColor));
}

} // namespace lurvika

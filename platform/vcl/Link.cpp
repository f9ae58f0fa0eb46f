/*
 * Implements a hyperlink-like control whose setters all end in Changed, which calls AdjustSize and
 * repaints. LayoutBox gives the margins' box with wrapping edge arithmetic, and HotRect,
 * paintEvent and the mouse handlers all measure from it, so what is drawn and what reacts agree.
 * Mouse, key and accelerator input all end in Click. FPressed and FSpaceDown pair each press with
 * its release. A key shared by several links in one window goes to the oldest of them, found by
 * creation order.
 */
#include "platform/vcl/Link.h"

#include "platform/rtl/WrappingInt.h"
#include "platform/vcl/AnsiText.h"
#include "platform/vcl/PngImageList.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace lurvika {

namespace {
constexpr int kInset = 2;    // between the margins' box and the caption line
constexpr int kImageGap = 4; // between image and caption

// Margins come from the skin and may be any 32-bit value, so the layout box's
// edges wrap (as skins already see) and are never combined by QRect's own
// arithmetic, which would overflow: sizes come from here, rectangles from
// their corners.
int SpanOf(int first, int last) {
    // Both ends count: first 3 and last 7 give 5, and last one below first gives 0, the test
    // paintEvent uses for a caption with no room.
    return WrapAdd(WrapSub(last, first), 1);
}
// One line; "&" marks the accelerator. Measured with the same flags as drawn.
constexpr int kCaptionFlags = Qt::TextSingleLine | Qt::TextShowMnemonic;
// Links are told apart by the order in which they were made; all of them
// live on the one user-interface thread.
std::uint64_t NextCreationOrder() {
    // Each call returns a new value, starting at 0, so no two links share an order and
    // AcceleratorPressed always has a strict oldest.
    static std::uint64_t next = 0;
    return next++;
}
} // namespace

TTBXCustomLink::TTBXCustomLink() : TControl(false), FCreationOrder(NextCreationOrder()) {
    // Strong focus lets both Tab and a click give the link focus, which Enter and Space handling
    // needs.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Without tracking, mouseMoveEvent would only arrive with a button held and the hover
    // underline would not follow the pointer.
    setMouseTracking(true);
    // Parented to the link, so Qt deletes the shortcut with it; the window context lets it fire
    // anywhere in the link's window.
    FAccelerator = new QShortcut(this);
    FAccelerator->setContext(Qt::WindowShortcut);
    QObject::connect(FAccelerator, &QShortcut::activated, this, [this] { Click(); });
    // Qt drops a key that several shortcuts share: it reports the press to
    // one of them, in turn, as ambiguous. Each press still starts one link.
    QObject::connect(FAccelerator, &QShortcut::activatedAmbiguously, this,
                     [this] { AcceleratorPressed(); });
}

void TTBXCustomLink::AcceleratorPressed() {
    // Every link handed the ambiguous press picks the same winner: the oldest visible, enabled
    // link with an enabled shortcut on the same key. For example, if links made third and fifth
    // share Alt+S and the press reaches the fifth, the third clicks. With no older match, this
    // link clicks itself.
    TTBXCustomLink* first = this;
    for (QWidget* widget : window()->findChildren<QWidget*>()) {
        auto* link = dynamic_cast<TTBXCustomLink*>(widget);
        if (link != nullptr && link->FCreationOrder < first->FCreationOrder &&
            link->FAccelerator->key() == FAccelerator->key() && link->FAccelerator->isEnabled() &&
            link->isVisible() && link->isEnabled())
            first = link;
    }
    first->Click();
}

void TTBXCustomLink::SetCaption(const AnsiString& value) {
    FCaption = value;
    // "&Save" gives Alt+S; a caption with no "&" gives an empty sequence, so that shortcut never
    // fires.
    FAccelerator->setKey(QKeySequence::mnemonic(AnsiToQString(value)));
    Changed();
}

void TTBXCustomLink::SetFont(const TFont& value) {
    FFont = value;
    Changed();
}

void TTBXCustomLink::SetMargins(const TTBXControlMargins& value) {
    FMargins = value;
    Changed();
}

void TTBXCustomLink::SetImages(const TPngImageList* value) {
    FImages = value;
    Changed();
}

void TTBXCustomLink::SetImageIndex(int value) {
    FImageIndex = value;
    Changed();
}

void TTBXCustomLink::SetAutoSize(bool value) {
    FAutoSize = value;
    Changed();
}

void TTBXCustomLink::Changed() {
    AdjustSize();
    update();
}

bool TTBXCustomLink::HasImage() const {
    // The default index of -1 means no image. A list with a bad index still reserves the image
    // column in HotRect and paintEvent.
    return FImages != nullptr && FImageIndex >= 0 && FImageIndex < FImages->Count();
}

QString TTBXCustomLink::DisplayCaption() const {
    return AnsiToQString(FCaption);
}

QSize TTBXCustomLink::AutoSizeExtent() const {
    if (!FAutoSize)
        return {};
    // Height is one font line plus kInset above and below, raised to the image height, plus both
    // margins; the width stays as it is. For example, a 16-pixel font gives 20, 24-pixel images
    // raise that to 24, and margins of 3 and 3 give 30.
    const QFontMetrics metrics(FFont.ToQFont());
    int height = metrics.height() + 2 * kInset;
    if (FImages != nullptr)
        height = std::max(height, FImages->Height());
    return QSize(width(), WrapAdd(WrapAdd(height, FMargins.Top), FMargins.Bottom));
}

QRect TTBXCustomLink::LayoutBox() const {
    // Positive margins move each corner inward; negative ones move it outward past the widget's
    // own edges.
    const QRect all = rect();
    return QRect(
        QPoint(WrapAdd(all.left(), FMargins.Left), WrapAdd(all.top(), FMargins.Top)),
        QPoint(WrapSub(all.right(), FMargins.Right), WrapSub(all.bottom(), FMargins.Bottom)));
}

QRect TTBXCustomLink::HotRect() const {
    const QRect box = LayoutBox();
    // Runs from the box's left across the image, the gap only when there is a caption, and the
    // caption measured with kCaptionFlags so the "&" takes no width. For example, with box left 2,
    // a 16-pixel image, gap 4 and a 50-pixel caption, right is 72; the end is exclusive, and
    // subtracting 1 gives inclusive 71, capped at box.right().
    int left = box.left();
    int right = box.left();
    if (FImages != nullptr) {
        right = WrapAdd(right, FImages->Width());
        if (!FCaption.empty())
            right = WrapAdd(right, kImageGap);
    }
    if (!FCaption.empty()) {
        const QFontMetrics metrics(FFont.ToQFont());
        right = WrapAdd(right, metrics.size(kCaptionFlags, DisplayCaption()).width());
    }
    return QRect(QPoint(left, box.top()),
                 QPoint(WrapSub(std::min(right, WrapAdd(box.right(), 1)), 1), box.bottom()))
        .intersected(rect());
}

void TTBXCustomLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // No background of its own: the panel's colour, whatever lies beneath.
    if (const auto* parent = dynamic_cast<const TWinControl*>(parentWidget()))
        painter.fillRect(rect(), ToQColor(parent->Color()));
    const QRect box = LayoutBox();
    // The clip keeps image and caption out of the margins, whatever their sizes.
    painter.setClipRect(box);
    int x = box.left();
    if (FImages != nullptr) {
        if (HasImage()) {
            const QImage& image = FImages->Image(FImageIndex);
            // Centres the image in the box: a 20-pixel box and a 16-pixel image give an offset of
            // 2.
            const int top = WrapSub(SpanOf(box.top(), box.bottom()), image.height()) / 2;
            painter.drawImage(x, WrapAdd(box.top(), top), image);
        }
        // The column is kept even when HasImage fails, so captions stay aligned across links
        // sharing one list.
        x = WrapAdd(x, FImages->Width() + kImageGap);
    }
    QFont font = FFont.ToQFont();
    if (FHot)
        font.setUnderline(true);
    painter.setFont(font);
    painter.setPen(ToQColor(FFont.Color));
    // When the image column leaves no room, the text rectangle gets zero width rather than an
    // inverted one.
    const int textRight = SpanOf(x, box.right()) > 0 ? box.right() : WrapSub(x, 1);
    painter.drawText(QRect(QPoint(x, box.top()), QPoint(textRight, box.bottom())),
                     Qt::AlignLeft | Qt::AlignVCenter | kCaptionFlags, DisplayCaption());
    if (hasFocus()) {
        painter.setPen(QPen(ToQColor(FFont.Color), 1, Qt::DotLine));
        // Shrinking by one keeps the 1-pixel dotted outline inside HotRect.
        painter.drawRect(HotRect().adjusted(0, 0, -1, -1));
    }
}

void TTBXCustomLink::mouseMoveEvent(QMouseEvent* event) {
    const bool hot = HotRect().contains(event->position().toPoint());
    // Repaints only when hover actually changes, not on every move.
    if (hot != FHot) {
        FHot = hot;
        update();
    }
}

void TTBXCustomLink::leaveEvent(QEvent* event) {
    // No move event arrives once the pointer has left, so the underline is cleared here.
    FHot = false;
    update();
    TControl::leaveEvent(event);
}

void TTBXCustomLink::mousePressEvent(QMouseEvent* event) {
    // A press counts only with the left button inside HotRect, and only such a press takes focus.
    FPressed = event->button() == Qt::LeftButton && HotRect().contains(event->position().toPoint());
    if (FPressed)
        setFocus(Qt::MouseFocusReason);
}

void TTBXCustomLink::mouseReleaseEvent(QMouseEvent* event) {
    // Both press and release must fall inside HotRect, so dragging out before release cancels the
    // click.
    const bool click = FPressed && event->button() == Qt::LeftButton &&
                       HotRect().contains(event->position().toPoint());
    FPressed = false;
    if (click)
        Click();
}

void TTBXCustomLink::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter clicks on the press; auto-repeat is ignored so holding it clicks once.
        if (!event->isAutoRepeat())
            Click();
        return;
    case Qt::Key_Space:
        // Space clicks on release instead, and only after a press seen here, so a release whose
        // press happened elsewhere does nothing.
        if (!event->isAutoRepeat())
            FSpaceDown = true;
        return;
    default:
        // Other keys go to the base class so they are not swallowed.
        TControl::keyPressEvent(event);
    }
}

void TTBXCustomLink::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && FSpaceDown) {
        FSpaceDown = false;
        Click();
        return;
    }
    TControl::keyReleaseEvent(event);
}

} // namespace lurvika

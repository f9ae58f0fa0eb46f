/*
 * Draws and drives a clickable control that shows an image and a caption side by side. Each setter
 * stores its value and asks for a repaint, and paintEvent draws from the stored state alone. Enter
 * and leave events set the hover flag, and a left press sets the pressed flag. A left release ends
 * the press, calling Click only when the pointer is still over the control.
 */
#include "platform/vcl/PngSpeedButton.h"

#include "platform/vcl/AnsiText.h"

#include <QMouseEvent>
#include <QPainter>

namespace lurvika {

namespace {
constexpr int kImageCaptionGap = 4;
}

TPngSpeedButton::TPngSpeedButton() : TControl(true) {
    setMouseTracking(true);
}

void TPngSpeedButton::SetCaption(const AnsiString& value) {
    FCaption = value;
    update();
}

void TPngSpeedButton::SetPngImage(QImage image) {
    FPngImage = std::move(image);
    update();
}

void TPngSpeedButton::SetFont(const TFont& font) {
    FFont = font;
    update();
}

void TPngSpeedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The raised frame, light on top and left and dark on bottom and right, shows unless the
    // button is flat and idle; pressing swaps the colours so that it looks sunk.
    if (!FFlat || FHover || FPressed) {
        const QColor light(255, 255, 255), dark(128, 128, 128);
        painter.setPen(FPressed ? dark : light);
        painter.drawLine(0, 0, width() - 1, 0);
        painter.drawLine(0, 0, 0, height() - 1);
        painter.setPen(FPressed ? light : dark);
        painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
        painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    }
    const QFont font = FFont.ToQFont();
    const QString caption = AnsiToQString(FCaption);
    const QFontMetrics metrics(font);
    // One line, measured with the flags it is drawn with.
    constexpr int kFlags = Qt::TextSingleLine;
    const int textWidth = caption.isEmpty() ? 0 : metrics.size(kFlags, caption).width();
    const int imageWidth = FPngImage.isNull() ? 0 : FPngImage.width();
    // The gap is counted only when both an image and a caption are present, so that a lone one
    // stays exactly centred.
    const int gap = (imageWidth > 0 && textWidth > 0) ? kImageCaptionGap : 0;
    const int shift = FPressed ? 1 : 0;
    // Image, gap and caption are centred as one block, moved one pixel right and down while
    // pressed: width 60, image 16, gap 4 and caption 20 give the image at x 10 and the caption at
    // x 30.
    int x = (width() - (imageWidth + gap + textWidth)) / 2 + shift;
    if (!FPngImage.isNull()) {
        painter.drawImage(x, (height() - FPngImage.height()) / 2 + shift, FPngImage);
        x += imageWidth + gap;
    }
    if (textWidth > 0) {
        painter.setFont(font);
        painter.setPen(ToQColor(FFont.Color));
        painter.drawText(QRect(x, shift, textWidth, height()),
                         Qt::AlignVCenter | Qt::AlignLeft | kFlags, caption);
    }
}

void TPngSpeedButton::enterEvent(QEnterEvent* event) {
    FHover = true;
    update();
    TControl::enterEvent(event);
}

void TPngSpeedButton::leaveEvent(QEvent* event) {
    FHover = false;
    update();
    TControl::leaveEvent(event);
}

void TPngSpeedButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        FPressed = true;
        update();
    }
}

void TPngSpeedButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !FPressed)
        return;
    FPressed = false;
    update();
    // A release outside the control still clears the press but cancels the click.
    if (rect().contains(event->position().toPoint()))
        Click();
}

} // namespace lurvika

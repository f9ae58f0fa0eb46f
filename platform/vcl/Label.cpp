#include "platform/vcl/Label.h"

#include "platform/vcl/AnsiText.h"
#include "platform/vcl/PngImageList.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTransform>

namespace lurvika {

namespace {
constexpr int kImageGap = 4; // between the image and the caption
// One line; "&" marks the accelerator.
constexpr int kCaptionFlags = Qt::TextSingleLine | Qt::TextShowMnemonic;
} // namespace

TJvLabel::TJvLabel() : TControl(true) {}

void TJvLabel::SetCaption(const AnsiString& value) {
    FCaption = value;
    Changed();
}
void TJvLabel::SetFont(const TFont& value) {
    FFont = value;
    Changed();
}
void TJvLabel::SetShadowColor(TColor value) {
    FShadowColor = value;
    Changed();
}
void TJvLabel::SetShadowSize(std::uint8_t value) {
    FShadowSize = value;
    Changed();
}
void TJvLabel::SetShadowPos(std::uint8_t value) {
    FShadowPos = value;
    Changed();
}
void TJvLabel::SetAngle(std::int16_t value) {
    FAngle = value;
    Changed();
}
void TJvLabel::SetAutoSize(bool value) {
    FAutoSize = value;
    Changed();
}
void TJvLabel::SetTransparent(bool value) {
    FTransparent = value;
    Changed();
}
void TJvLabel::SetImages(const TPngImageList* value) {
    FImages = value;
    Changed();
}
void TJvLabel::SetImageIndex(int value) {
    FImageIndex = value;
    Changed();
}

void TJvLabel::Changed() {
    AdjustSize();
    update();
}

int TJvLabel::DrawnAngle() const {
    int angle = FAngle % 360; // above 360 or below -360: reduced
    if (angle < 0)
        angle += 360;
    return angle;
}

bool TJvLabel::HasImage() const {
    return FImages != nullptr && FImageIndex >= 0 && FImageIndex < FImages->Count();
}

int TJvLabel::TextLeft() const {
    return HasImage() ? FImages->Width() + kImageGap : 0;
}

QPoint TJvLabel::ShadowOffset() const {
    const int s = FShadowSize;
    switch (FShadowPos) {
    case spLeftTop:
        return {-s, -s};
    case spLeftBottom:
        return {-s, s};
    case spRightBottom:
        return {s, s};
    case spRightTop:
        return {s, -s};
    default:
        return {0, 0};
    }
}

QRect TJvLabel::RotatedTextBox(QPointF* origin) const {
    const QFontMetrics metrics(FFont.ToQFont());
    // Measured with the very flags the caption is drawn with, so that a line
    // break (drawn as a blank on the one line) is given its room.
    const QRectF box(0, 0, metrics.size(kCaptionFlags, AnsiToQString(FCaption)).width(),
                     metrics.height());
    QTransform rotation;
    rotation.rotate(-DrawnAngle()); // counter-clockwise on the screen
    const QRectF rotated = rotation.mapRect(box);
    if (origin != nullptr)
        *origin = -rotated.topLeft();
    return QRect(QPoint(0, 0), rotated.size().toSize());
}

QSize TJvLabel::AutoSizeExtent() const {
    if (!FAutoSize)
        return {};
    const QRect text = RotatedTextBox();
    const QPoint shadow = ShadowOffset();
    // Room for a shadow that falls right or down; one that falls left or up is cut off.
    int w = TextLeft() + text.width() + std::max(0, shadow.x());
    int h = text.height() + std::max(0, shadow.y());
    if (HasImage())
        h = std::max(h, FImages->Height());
    return QSize(w, h);
}

void TJvLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!FTransparent) {
        if (const auto* parent = dynamic_cast<const TWinControl*>(parentWidget()))
            painter.fillRect(rect(), ToQColor(parent->Color()));
    }
    if (HasImage())
        painter.drawImage(QRect(0, 0, FImages->Width(), FImages->Height()),
                          FImages->Image(FImageIndex));
    if (FCaption.empty())
        return;
    const QFont font = FFont.ToQFont();
    const QString caption = AnsiToQString(FCaption);
    QPointF origin;
    RotatedTextBox(&origin);
    const QFontMetrics metrics(font);
    const int textWidth = metrics.size(kCaptionFlags, caption).width();
    painter.setFont(font);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const auto drawAt = [&](QPoint offset, TColor color) {
        painter.save();
        painter.translate(TextLeft() + offset.x() + origin.x(), offset.y() + origin.y());
        painter.rotate(-DrawnAngle());
        painter.setPen(ToQColor(color));
        painter.drawText(QRect(0, 0, textWidth + 1, metrics.height()),
                         Qt::AlignLeft | Qt::AlignTop | kCaptionFlags | Qt::TextDontClip, caption);
        painter.restore();
    };
    // A shadow that lies exactly under the caption is not seen; drawn, its
    // smoothed edges would still show round the caption as a fringe.
    if (ShadowOffset() != QPoint(0, 0))
        drawAt(ShadowOffset(), FShadowColor);
    drawAt(QPoint(0, 0), FFont.Color);
}

} // namespace lurvika

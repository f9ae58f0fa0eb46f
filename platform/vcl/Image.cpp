#include "platform/vcl/Image.h"

#include <QPainter>

namespace lurvika {

void TImage::SetPicture(TPicture picture) {
    FPicture = std::move(picture);
    UpdateDrawn();
    AdjustSize();
    update();
}

void TImage::SetAutoSize(bool value) {
    FAutoSize = value;
    AdjustSize();
}

void TImage::SetCenter(bool value) {
    FCenter = value;
    update();
}

void TImage::SetStretch(bool value) {
    FStretch = value;
    update();
}

void TImage::SetTransparent(bool value) {
    FTransparent = value;
    UpdateDrawn();
    update();
}

QSize TImage::AutoSizeExtent() const {
    if (!FAutoSize || FPicture.Empty())
        return {};
    return FPicture.Image.size();
}

void TImage::UpdateDrawn() {
    FDrawn = FPicture.Image;
    if (!FTransparent || FPicture.Kind != TGraphicKind::Bitmap || FDrawn.isNull())
        return;
    const QRgb key = FDrawn.pixel(0, FDrawn.height() - 1);
    FDrawn = FDrawn.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < FDrawn.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(FDrawn.scanLine(y));
        for (int x = 0; x < FDrawn.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                line[x] = 0;
    }
}

void TImage::paintEvent(QPaintEvent*) {
    if (FDrawn.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, FStretch);
    if (FStretch) {
        painter.drawImage(rect(), FDrawn);
        return;
    }
    QPoint at(0, 0);
    if (FCenter)
        at = QPoint((width() - FDrawn.width()) / 2, (height() - FDrawn.height()) / 2);
    painter.drawImage(at, FDrawn);
}

} // namespace lurvika

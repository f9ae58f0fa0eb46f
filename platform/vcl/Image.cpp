/*
 * Shows a TPicture and plays its frames when it has more than one. UpdateDrawn turns the picture
 * into FDrawn, one image per frame with a bitmap's key colour taken out. Paint picks the frame
 * from the time elapsed since FStartMs on the current clock. A single-shot timer fires at each
 * frame boundary to repaint and rearm itself.
 */
#include "platform/vcl/Image.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>

namespace lurvika {

void TImage::SetPicture(TPicture picture) {
    FPicture = std::move(picture);
    UpdateDrawn();
    AdjustSize();
    // Resets FStartMs, so a new picture always starts from its first frame.
    StartAnimation();
    update();
}

void TImage::SetAnimationClock(const TAnimationClock* clock) {
    FClock = clock;
    // Restarts the animation, because FStartMs was read from the old clock's time base.
    StartAnimation();
}

const TAnimationClock& TImage::Clock() const {
    return FClock ? *FClock : static_cast<const TAnimationClock&>(*FSteadyClock);
}

bool TImage::Animating() const {
    return FTimer != nullptr && FTimer->isActive();
}

int TImage::CurrentFrame() const {
    if (!FPicture.Animated())
        return 0;
    return FrameAt(FPicture.DelaysMs, Clock().NowMs() - FStartMs).Index;
}

void TImage::StartAnimation() {
    if (!FPicture.Animated()) {
        if (FTimer != nullptr)
            FTimer->stop();
        return;
    }
    if (!FClock && !FSteadyClock)
        FSteadyClock = std::make_unique<TSteadyAnimationClock>();
    if (FTimer == nullptr) {
        FTimer = new QTimer(this);
        FTimer->setSingleShot(true);
        FTimer->setTimerType(Qt::PreciseTimer);
        // Each timeout measures from FStartMs again, so late timeouts do not pile up as drift.
        QObject::connect(FTimer, &QTimer::timeout, this, [this] {
            update();
            ScheduleNextFrame();
        });
    }
    FStartMs = Clock().NowMs();
    ScheduleNextFrame();
}

void TImage::ScheduleNextFrame() {
    const TFrameAt at = FrameAt(FPicture.DelaysMs, Clock().NowMs() - FStartMs);
    // Never arms a zero or negative interval.
    FTimer->start(static_cast<int>(std::max<std::int64_t>(at.RemainingMs, 1)));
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
    return FPicture.Image.size(); // a moving picture: its first frame's
}

namespace {

// A bitmap drawn transparent: without the pixels of its key colour.
QImage WithoutColour(const QImage& bitmap, QRgb key) {
    QImage out = bitmap.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                line[x] = 0;
    }
    return out;
}

} // namespace

void TImage::UpdateDrawn() {
    // A still picture gives exactly one entry, which is null when the picture is empty.
    FDrawn = FPicture.Animated() ? FPicture.Frames : std::vector<QImage>{FPicture.Image};
    if (!FTransparent || FPicture.Kind != TGraphicKind::Bitmap)
        return;
    for (QImage& frame : FDrawn)
        if (!frame.isNull())
            frame = WithoutColour(frame, FPicture.Monochrome ? qRgb(255, 255, 255)
                                                             : frame.pixel(0, frame.height() - 1));
}

void TImage::paintEvent(QPaintEvent*) {
    const std::size_t index = static_cast<std::size_t>(CurrentFrame());
    // An empty picture leaves the control unpainted.
    if (index >= FDrawn.size() || FDrawn[index].isNull())
        return;
    const QImage& frame = FDrawn[index];
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, FStretch);
    if (FStretch) {
        painter.drawImage(rect(), frame);
        return;
    }
    QPoint at(0, 0);
    if (FCenter)
        at = QPoint((width() - frame.width()) / 2, (height() - frame.height()) / 2);
    painter.drawImage(at, frame);
}

} // namespace lurvika

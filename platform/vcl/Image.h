#pragma once

#include "platform/vcl/Animation.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

#include <memory>
#include <vector>

class QTimer;

namespace lurvika {

// A picture on its parent. With AutoSize it takes the picture's size; with
// Stretch the picture fills the control; with Center it is centred in it,
// otherwise it stands at the top-left corner; what falls outside is cut off.
// Transparent leaves out a bitmap's pixels of its bottom-left pixel's colour;
// other kinds carry their own transparency. A moving picture plays its frames
// with their own timing; a still one runs no timer.
class TImage : public TControl {
public:
    TImage() : TControl(true) {}

    const TPicture& Picture() const { return FPicture; }
    void SetPicture(TPicture picture);
    // `drawnSize`: the size the picture will be stretched to, when it will
    // be; a larger picture is then held at that size.
    void LoadFromFile(std::string_view fileName, QSize drawnSize = {}) {
        SetPicture(LoadPictureFromFile(fileName, drawnSize));
    }

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    bool Center() const { return FCenter; }
    void SetCenter(bool value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);

    // The clock that moving pictures follow; null for the steady clock.
    void SetAnimationClock(const TAnimationClock* clock);
    bool Animating() const;
    int CurrentFrame() const;

protected:
    QSize AutoSizeExtent() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateDrawn();
    void StartAnimation();
    void ScheduleNextFrame();
    const TAnimationClock& Clock() const;

    TPicture FPicture;
    std::vector<QImage> FDrawn; // each frame as painted, transparency applied
    const TAnimationClock* FClock = nullptr;
    std::unique_ptr<TSteadyAnimationClock> FSteadyClock;
    QTimer* FTimer = nullptr; // made for moving pictures only
    std::int64_t FStartMs = 0;
    bool FAutoSize = false;
    bool FCenter = false;
    bool FStretch = false;
    bool FTransparent = false;
};

} // namespace lurvika

#pragma once

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

namespace lurvika {

// A picture on its parent. With AutoSize it takes the picture's size; with
// Stretch the picture fills the control; with Center it is centred in it,
// otherwise it stands at the top-left corner; what falls outside is cut off.
// Transparent leaves out a bitmap's pixels of its bottom-left pixel's colour;
// other kinds carry their own transparency.
class TImage : public TControl {
public:
    TImage() : TControl(true) {}

    const TPicture& Picture() const { return FPicture; }
    void SetPicture(TPicture picture);
    void LoadFromFile(std::string_view fileName) { SetPicture(LoadPictureFromFile(fileName)); }

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    bool Center() const { return FCenter; }
    void SetCenter(bool value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);

protected:
    QSize AutoSizeExtent() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateDrawn();

    TPicture FPicture;
    QImage FDrawn; // the picture as painted, transparency applied
    bool FAutoSize = false;
    bool FCenter = false;
    bool FStretch = false;
    bool FTransparent = false;
};

} // namespace lurvika

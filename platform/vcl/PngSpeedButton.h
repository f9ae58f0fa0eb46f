#pragma once

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

namespace lurvika {

// A flat button: no frame until the pointer is over it, its PNG image and
// caption side by side and centred, its hint as tooltip.
class TPngSpeedButton : public TControl {
public:
    TPngSpeedButton();

    const AnsiString& Caption() const { return FCaption; }
    void SetCaption(const AnsiString& value);
    const QImage& PngImage() const { return FPngImage; }
    void SetPngImage(QImage image);
    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& font);
    bool Flat() const { return FFlat; }
    void SetFlat(bool value) {
        FFlat = value;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AnsiString FCaption;
    QImage FPngImage;
    TFont FFont;
    bool FFlat = false;
    bool FHover = false;
    bool FPressed = false;
};

} // namespace lurvika

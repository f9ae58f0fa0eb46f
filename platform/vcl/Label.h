#pragma once

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

#include <cstdint>

namespace lurvika {

class TPngImageList;

// Where a label's shadow falls; values 4 to 255 leave it under the caption.
enum TShadowPosition : std::uint8_t { spLeftTop, spLeftBottom, spRightBottom, spRightTop };

// A graphic text label: its caption in its font at its top, left-aligned,
// optionally rotated and with a shadow; optionally its image at the left.
class TJvLabel : public TControl {
public:
    TJvLabel();

    const AnsiString& Caption() const { return FCaption; }
    void SetCaption(const AnsiString& value);
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& value);
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor value);
    std::uint8_t ShadowSize() const { return FShadowSize; }
    void SetShadowSize(std::uint8_t value);
    std::uint8_t ShadowPos() const { return FShadowPos; }
    void SetShadowPos(std::uint8_t value);
    std::int16_t Angle() const { return FAngle; }
    void SetAngle(std::int16_t value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    const TPngImageList* Images() const { return FImages; }
    void SetImages(const TPngImageList* value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);

    // The angle in degrees, 0 to 359, counter-clockwise.
    int DrawnAngle() const;

protected:
    QSize AutoSizeExtent() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool HasImage() const;
    int TextLeft() const;
    QPoint ShadowOffset() const;
    // The caption's box once rotated, its top-left at (0, 0), and where the
    // unrotated text's origin lies in it.
    QRect RotatedTextBox(QPointF* origin = nullptr) const;
    void Changed();

    AnsiString FCaption;
    TFont FFont;
    TColor FShadowColor = clWhite;
    std::uint8_t FShadowSize = 0;
    std::uint8_t FShadowPos = spLeftTop;
    std::int16_t FAngle = 0;
    bool FAutoSize = false;
    bool FTransparent = false;
    const TPngImageList* FImages = nullptr;
    int FImageIndex = -1;
};

} // namespace lurvika

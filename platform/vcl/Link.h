#pragma once

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

#include <QShortcut>
#include <cstdint>

namespace lurvika {

class TPngImageList;

// The inset of the box in which a link lays out its image and caption.
struct TTBXControlMargins {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// A windowed, focusable one-line text control drawn like a hyperlink: its
// image (from an assigned list) at the left, vertically centred, the caption
// after it, cut off at the right edge. Only the image and caption react: the
// pointer over them underlines the caption and a left click there raises
// OnClick, as do Enter and Space while it has the focus and its accelerator
// ("&x" in the caption). It paints its parent's colour behind itself.
class TTBXCustomLink : public TControl {
public:
    TTBXCustomLink();

    const AnsiString& Caption() const { return FCaption; }
    void SetCaption(const AnsiString& value);
    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& value);
    const TTBXControlMargins& Margins() const { return FMargins; }
    void SetMargins(const TTBXControlMargins& value);
    const TPngImageList* Images() const { return FImages; }
    void SetImages(const TPngImageList* value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);

    // Where image and caption lie: the only part that reacts to the mouse.
    QRect HotRect() const;

protected:
    QSize AutoSizeExtent() const override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool HasImage() const;
    QRect LayoutBox() const;
    QString DisplayCaption() const;
    void Changed();
    // The accelerator was pressed: the first link made that carries it, in
    // this window, starts.
    void AcceleratorPressed();

    AnsiString FCaption;
    TFont FFont;
    TTBXControlMargins FMargins;
    const TPngImageList* FImages = nullptr;
    int FImageIndex = -1;
    bool FAutoSize = false;
    bool FHot = false;
    bool FPressed = false;
    bool FSpaceDown = false;
    QShortcut* FAccelerator;
    std::uint64_t FCreationOrder;
};

} // namespace lurvika

#pragma once

// Qt's PNG reader scales a picture down while it reads it, row by row, but
// not a picture of 16 bits per channel: that one it holds whole, at 8 bytes a
// pixel, before scaling. This reader takes such a picture row by row
// through libpng, each row reduced to 8 bits and averaged into the smaller
// picture, so that only a row and the result are ever held.

#include <QIODevice>
#include <QImage>
#include <QSize>
#include <optional>
#include <string>

namespace lurvika {

// The size of the picture when `head` (the file's first bytes) begins a
// non-interlaced PNG of 16 bits per channel, which this reader takes;
// nullopt otherwise.
std::optional<QSize> DeepPngSize(const QByteArray& head);

// The PNG read from `device` at `target`, no larger than the picture in
// either direction, each pixel of the result the average of the pixels it
// covers, premultiplied. A null image, with `error` set to what
// libpng said, when the file is not a whole PNG.
QImage ReadPngShrunk(QIODevice& device, QSize target, std::string& error);

} // namespace lurvika

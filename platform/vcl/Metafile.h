#pragma once

#include <QByteArray>
#include <QImage>
#include <string_view>

namespace lurvika {

// Draws an enhanced metafile at its own size: its frame at 96 dpi.
// EInvalidGraphic when the file is not one that can be drawn.
QImage RenderEmf(std::string_view fileName, const QByteArray& bytes);

// Draws a Windows metafile at its own size: its placeable header's box at
// its units per inch, else the size its records give, at 96 dpi.
QImage RenderWmf(std::string_view fileName, const QByteArray& bytes);

} // namespace lurvika

#pragma once

#include <QByteArray>
#include <QImage>
#include <string>
#include <string_view>

namespace lurvika {

// Metafiles are decoded by the helper program lurvika-metafile in a child
// process with limits on memory, CPU and time (see RenderMetafile); the
// picture comes back as SVG and is drawn here. A file whose header fails the
// cheap checks never reaches the helper. Every failure, a crash or a passed
// limit of the helper included, raises EInvalidGraphic for the file.

// Draws an enhanced metafile at its own size: its frame at 96 dpi.
QImage RenderEmf(std::string_view fileName, const std::string& hostPath, const QByteArray& bytes);

// Draws a Windows metafile at its own size: its placeable header's box at
// its units per inch, else the size its records give, at 96 dpi.
QImage RenderWmf(std::string_view fileName, const std::string& hostPath, const QByteArray& bytes);

// The helper: $LURVIKA_METAFILE_HELPER when set (tests), else lurvika-metafile
// in the launcher's private folder, found from the running program's folder.
std::string MetafileHelperPath();

} // namespace lurvika

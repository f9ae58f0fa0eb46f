#pragma once

// The picture loader's table: the file name's extension, in any letter case,
// chooses the reader. Shared by the loader and by the skin checker, so that
// both know the same formats.

#include <optional>
#include <string>
#include <string_view>

namespace lurvika {

enum class TPictureFormat { Bitmap, Icon, Wmf, Emf, Jpeg, Png, Gif, Ani };

// The extensions that the loader reads, for messages.
inline constexpr std::string_view kPictureExtensions =
    "bmp, ico, wmf, emf, jpg, jpeg, png, gif, ani";

// The file name's extension in lower case: the text after the last "." of
// its last segment; empty without one.
std::string PictureExtensionOf(std::string_view fileName);

// The reader that the extension names; nullopt for any other extension.
std::optional<TPictureFormat> PictureFormatOf(std::string_view fileName);

// What the first bytes of a file show it to be; nullopt when they are none
// of the loader's formats.
std::optional<TPictureFormat> SniffPictureFormat(std::string_view head);

// False when the picture's own structure shows it cut short: a JPEG whose
// end-of-image marker never comes, a GIF that stops inside a block. Their
// readers show such a file, the missing part grey or left out, so a download
// cut off without a length announced would pass for a picture. Any other
// format, and a file of another format, is left to its reader: true.
bool PictureEndsWhole(TPictureFormat format, std::string_view bytes);

// "PNG", "JPEG", ...
std::string_view PictureFormatName(TPictureFormat format);

} // namespace lurvika

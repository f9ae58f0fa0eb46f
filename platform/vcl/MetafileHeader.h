#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lurvika {

// Cheap checks of a metafile's header, made before any metafile library sees
// the file: what they reject is never decoded. Each gives an empty text for a
// header that passes, else why it does not.

// An enhanced metafile: its header record, signature and sizes, and its
// description wholly inside the header record. `width` and `height` become
// its size at 96 dpi: its frame (0.01 mm), or its bounds when the frame is empty.
std::string CheckEmfHeader(std::string_view bytes, std::int64_t& width, std::int64_t& height);

// A Windows metafile, with or without its placeable header: the header's
// type and size, and a largest record that fits in the file.
std::string CheckWmfHeader(std::string_view bytes);

} // namespace lurvika

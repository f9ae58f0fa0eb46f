#pragma once

#include "platform/rtl/AnsiStrings.h"

#include <cstddef>

namespace lurvika {

// The body is looked at in blocks of this size, counted from its start.
inline constexpr std::size_t kHttpBlockSize = 1024;

// Fetches `Url` into `Text`. In each block of the body, whatever follows the
// block's first zero byte is dropped. True only when the final answer, after
// redirects, is a 2xx and its body came whole; otherwise false and `Text`
// empty.
bool HttpGetText(const AnsiString& Url, AnsiString& Text);

// Fetches `Url` into the file `FileName`, every byte kept. The file appears
// only when a 2xx body came whole; otherwise the result is false and no file
// is left behind (a file already there is kept). A file that cannot be
// created or written raises EInOutError.
bool HttpDownloadFile(const AnsiString& Url, const AnsiString& FileName);

// Everything after the URL's last "/": the whole URL when it has none, the
// empty text when it ends with one. A query or fragment stays in the name.
AnsiString UrlFileName(const AnsiString& Url);

} // namespace lurvika

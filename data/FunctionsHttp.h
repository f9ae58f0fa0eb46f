#pragma once

#include "platform/net/InternetTransfer.h"
#include "platform/rtl/AnsiStrings.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace lurvika {

class TAtomicFileWriter;

// The body is looked at in blocks of this size, counted from its start.
inline constexpr std::size_t kHttpBlockSize = 1024;

// The largest skin document and the largest picture taken over HTTP: an
// endless answer must end as a failed transfer, not as all the memory or
// all the disk.
inline constexpr std::uint64_t kHttpTextMaxBytes = 16u << 20;
inline constexpr std::uint64_t kHttpDownloadMaxBytes = 64u << 20;

// Fetches `Url` into `Text`. In each block of the body, whatever follows the
// block's first zero byte is dropped. True only when the final answer, after
// redirects, is a 2xx and its body came whole; otherwise false and `Text`
// empty. A body over kHttpTextMaxBytes is a failure. `Outcome`, when given,
// receives how the transfer ended and why.
bool HttpGetText(const AnsiString& Url, AnsiString& Text, TTransferResult* Outcome = nullptr);

// Tells whether a downloaded file, readable at `path` before it has a name,
// may take its name `name`.
using TDownloadCheck = std::function<bool(const std::string& path, const AnsiString& name)>;

// Fetches `Url` into the file `FileName`, every byte kept. The file appears
// only when a 2xx body came whole; otherwise the result is false and no file
// is left behind (a file already there is kept). A file that cannot be
// created or written raises EInOutError. A body over kHttpDownloadMaxBytes,
// and a whole body that `Check` (when given) refuses, are failures that leave
// no file. `Outcome`, when given, receives how the transfer ended.
bool HttpDownloadFile(const AnsiString& Url, const AnsiString& FileName,
                      TTransferResult* Outcome = nullptr, const TDownloadCheck& Check = {});

// Whether a whole download in `File`, to be named `FileName`, passes `Check`
// (an empty check passes everything); when not, `Result` says so.
bool PassesDownloadCheck(const TAtomicFileWriter& File, const AnsiString& FileName,
                         const TDownloadCheck& Check, TTransferResult& Result);

// Everything after the URL's last "/": the whole URL when it has none, the
// empty text when it ends with one. A query or fragment stays in the name.
AnsiString UrlFileName(const AnsiString& Url);

} // namespace lurvika

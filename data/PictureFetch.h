#pragma once

#include "data/FunctionsHttp.h"
#include "platform/net/InternetTransfer.h"
#include "platform/rtl/AnsiStrings.h"

#include <memory>
#include <optional>
#include <vector>

namespace lurvika {

// At most this many pictures are fetched at a time from one host.
inline constexpr int kPictureConnectionsPerHost = 4;

// The HTTP pictures of a skin, fetched side by side before the window build
// needs them. Each body waits in a temporary file beside its cache file; the
// build still takes the pictures one by one, in its own order, and each
// enters the cache (or fails, or raises) only at its own step, exactly as if
// it were downloaded there. While the fetch lives, HttpDownloadFile asks it
// first (through EnvApplication).
class TPictureFetch {
public:
    // Fetches every location that ResolveResource would download (an HTTP
    // location with a cache name and no cached file yet). With fewer than two
    // such pictures nothing is fetched ahead: there is nothing to overlap.
    explicit TPictureFetch(const std::vector<AnsiString>& locations);
    ~TPictureFetch();
    TPictureFetch(const TPictureFetch&) = delete;
    TPictureFetch& operator=(const TPictureFetch&) = delete;

    // The answer HttpDownloadFile gives for `Url` into `FileName` from what
    // was fetched ahead, once: a whole body that passes `Check` enters the cache now (an error
    // writing it raises EInOutError, as a download would), a failed one
    // answers false. Nothing when the picture was not fetched ahead or its
    // body could not be kept; then it is downloaded as usual.
    std::optional<bool> Take(const AnsiString& Url, const AnsiString& FileName,
                             TTransferResult* Outcome, const TDownloadCheck& Check = {});

    // How many pictures were fetched ahead.
    std::size_t Count() const { return FEntries.size(); }

private:
    struct TEntry;
    std::vector<std::unique_ptr<TEntry>> FEntries;
};

} // namespace lurvika

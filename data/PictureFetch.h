#pragma once

#include "data/FunctionsHttp.h"
#include "platform/net/InternetTransfer.h"
#include "platform/net/InternetTransferGroup.h"
#include "platform/rtl/AnsiStrings.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace lurvika {

// At most this many pictures are fetched at a time from one host: as many
// connections as web browsers open to one server.
inline constexpr int kPictureConnectionsPerHost = 6;

// The HTTP pictures of a skin, fetched side by side while the window build
// runs. Each body waits in a temporary file beside its cache file, where it
// is checked (EnvApplication.PictureCheck) and put on the disk as soon as it
// has come, while the others still travel. The build still takes the
// pictures one by one, in its own order, and each enters the cache (or
// fails, or raises) only at its own step, exactly as if it were downloaded
// there. While the fetch lives, HttpDownloadFile asks it first (through
// EnvApplication).
class TPictureFetch {
public:
    // Starts fetching every location that ResolveResource would download (an
    // HTTP location with a cache name and no cached file yet). With fewer
    // than two such pictures nothing is fetched ahead: there is nothing to
    // overlap.
    explicit TPictureFetch(const std::vector<AnsiString>& locations);
    // Pictures still on their way are abandoned; what was never taken leaves nothing.
    ~TPictureFetch();
    TPictureFetch(const TPictureFetch&) = delete;
    TPictureFetch& operator=(const TPictureFetch&) = delete;

    // The answer HttpDownloadFile gives for `Url` into `FileName` from what
    // was fetched ahead, once, after waiting for that picture alone: a whole
    // body that passed the picture check enters the cache now (an error
    // giving it its name raises EInOutError, as a download would), a failed
    // or refused one answers false. Nothing when the picture was not fetched
    // ahead or its body could not be kept or put on the disk; then it is
    // downloaded as usual, where the same error stops the build.
    std::optional<bool> Take(const AnsiString& Url, const AnsiString& FileName,
                             TTransferResult* Outcome);

    // How many pictures are fetched ahead.
    std::size_t Count() const { return FEntries.size(); }

private:
    struct TEntry;
    void Fetch();
    void Finish();
    void Examine(TEntry& entry);
    void SyncTogether(std::vector<TEntry*>& examined);

    std::vector<std::unique_ptr<TEntry>> FEntries;
    std::vector<TGroupTransfer> FTransfers; // one per entry, in the same order
    TDownloadCheck FCheck;
    std::mutex FLock;
    std::condition_variable FChanged;
    std::vector<TEntry*> FArrived; // ended transfers not yet examined
    bool FFetched = false;         // every transfer has ended
    int FWaiting = 0;              // build steps waiting for their picture
    std::atomic<bool> FStopping{false};
    std::thread FFetcher;
    std::thread FFinisher;
};

} // namespace lurvika

#include "data/PictureFetch.h"

#include "data/FunctionsCommon.h"
#include "data/FunctionsGetData.h"
#include "data/FunctionsHttp.h"
#include "platform/rtl/Files.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace lurvika {

struct TPictureFetch::TEntry {
    AnsiString Url;
    AnsiString Path;
    std::optional<TAtomicFileWriter> File;
    TTransferResult Result;
    bool SinkFailed = false; // the body could not be written ahead
    bool Ended = false;      // its transfer has ended
    bool FetchAgain = false; // the body could not be kept or put on the disk ahead
    bool Ready = false;      // examined: the build may take it
    bool Taken = false;
};

TPictureFetch::TPictureFetch(const std::vector<AnsiString>& locations)
    : FCheck(EnvApplication.PictureCheck) {
    for (const AnsiString& location : locations) {
        AnsiString url, path;
        if (!FindPictureDownload(location, "", url, path))
            continue;
        const bool known = std::any_of(FEntries.begin(), FEntries.end(), [&](const auto& entry) {
            return entry->Url == url && entry->Path == path;
        });
        if (!known) {
            auto entry = std::make_unique<TEntry>();
            entry->Url = url;
            entry->Path = path;
            FEntries.push_back(std::move(entry));
        }
    }
    if (FEntries.size() < 2) {
        FEntries.clear();
        return;
    }
    FTransfers.reserve(FEntries.size());
    for (const auto& entry : FEntries) {
        TEntry& e = *entry;
        TGroupTransfer transfer;
        transfer.Url = e.Url;
        // The same temporary file and cap as a download at its own step.
        transfer.Sink = [this, &e](std::string_view data) {
            if (FStopping)
                throw std::runtime_error("the window build no longer waits for this picture");
            if (!e.File)
                e.File.emplace(e.Path);
            e.File->Write(data);
        };
        transfer.Limits.MaxBytes = kHttpDownloadMaxBytes;
        // Examined at once, while the other pictures are still on their way.
        transfer.OnEnd = [this, &e](TGroupTransfer& ended) {
            const std::lock_guard<std::mutex> lock(FLock);
            e.Result = ended.Result;
            e.SinkFailed = ended.SinkError != nullptr;
            e.Ended = true;
            FArrived.push_back(&e);
            FChanged.notify_all();
        };
        FTransfers.push_back(std::move(transfer));
    }
    try {
        FFetcher = std::thread([this] { Fetch(); });
        FFinisher = std::thread([this] { Finish(); });
    } catch (const std::system_error&) {
        // Without threads of its own the fetch steps aside, and each picture
        // is downloaded at its own step.
        FStopping = true;
        if (FFetcher.joinable())
            FFetcher.join();
        FEntries.clear();
        return;
    }
    if (EnvApplication.PictureFetch == nullptr)
        EnvApplication.PictureFetch = this;
}

TPictureFetch::~TPictureFetch() {
    if (EnvApplication.PictureFetch == this)
        EnvApplication.PictureFetch = nullptr;
    FStopping = true;
    if (FFetcher.joinable())
        FFetcher.join();
    if (FFinisher.joinable())
        FFinisher.join();
}

void TPictureFetch::Fetch() {
    try {
        InternetGetGroup(FTransfers, kPictureConnectionsPerHost);
    } catch (...) {
        // Whatever the group did not end is downloaded at its own step.
    }
    const std::lock_guard<std::mutex> lock(FLock);
    for (const auto& entry : FEntries)
        if (!entry->Ended) {
            entry->SinkFailed = true;
            entry->Ended = true;
            FArrived.push_back(entry.get());
        }
    FFetched = true;
    FChanged.notify_all();
}

// Takes the pictures as they arrive: each is checked at once and starts on
// its way to the disk, but the wait until it is there is left until a build
// step needs a picture or every transfer has ended. The pictures examined by
// then wait for the disk together and share its flushes: one at a time, each
// would wait for a flush of its own.
void TPictureFetch::Finish() {
    std::vector<TEntry*> examined; // on their way to the disk
    for (;;) {
        std::vector<TEntry*> batch;
        {
            std::unique_lock<std::mutex> lock(FLock);
            FChanged.wait(lock, [&] {
                return !FArrived.empty() || FFetched || (FWaiting > 0 && !examined.empty());
            });
            // A waiting build step comes before pictures that keep arriving.
            if (FWaiting == 0 || examined.empty())
                batch.swap(FArrived);
            if (batch.empty() && examined.empty())
                return; // every transfer has ended and every picture is ready
        }
        if (batch.empty()) {
            SyncTogether(examined);
            continue;
        }
        for (TEntry* e : batch) {
            if (!FStopping)
                Examine(*e);
            if (e->File)
                e->File->StartSync();
            examined.push_back(e);
        }
    }
}

void TPictureFetch::SyncTogether(std::vector<TEntry*>& examined) {
    for (TEntry* e : examined) {
        if (!e->File || FStopping)
            continue;
        try {
            e->File->Sync();
        } catch (const std::exception&) {
            // Downloaded again at its own step, where the same error stops the build.
            e->FetchAgain = true;
            e->File.reset();
        }
    }
    const std::lock_guard<std::mutex> lock(FLock);
    for (TEntry* e : examined)
        e->Ready = true;
    examined.clear();
    FChanged.notify_all();
}

void TPictureFetch::Examine(TEntry& e) {
    if (e.SinkFailed) {
        // Written again at its own step, where the same error then stops the build.
        e.FetchAgain = true;
        e.File.reset();
        return;
    }
    if (!e.Result.Complete()) {
        e.File.reset(); // nothing of a failed download is left behind
        return;
    }
    try {
        if (!e.File)
            e.File.emplace(e.Path); // a successful empty body is an empty file
        if (!PassesDownloadCheck(*e.File, e.Path, FCheck, e.Result))
            e.File.reset(); // a refused body leaves nothing
    } catch (...) {
        // Whatever went wrong here goes wrong again at its own step, and is told there.
        e.FetchAgain = true;
        e.File.reset();
    }
}

std::optional<bool> TPictureFetch::Take(const AnsiString& Url, const AnsiString& FileName,
                                        TTransferResult* Outcome) {
    const auto found = std::find_if(FEntries.begin(), FEntries.end(), [&](const auto& entry) {
        return !entry->Taken && entry->Url == Url && entry->Path == FileName;
    });
    if (found == FEntries.end())
        return std::nullopt;
    TEntry& e = **found;
    e.Taken = true;
    {
        std::unique_lock<std::mutex> lock(FLock);
        ++FWaiting;
        FChanged.notify_all();
        FChanged.wait(lock, [&e] { return e.Ready; });
        --FWaiting;
    }
    if (e.FetchAgain)
        return std::nullopt;
    if (Outcome)
        *Outcome = e.Result;
    if (!e.File)
        return false; // failed or refused: nothing was kept
    e.File->Commit();
    e.File.reset();
    return true;
}

} // namespace lurvika

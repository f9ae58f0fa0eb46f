#include "data/PictureFetch.h"

#include "data/FunctionsCommon.h"
#include "data/FunctionsGetData.h"
#include "data/FunctionsHttp.h"
#include "platform/net/InternetTransferGroup.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

#include <algorithm>

namespace lurvika {

struct TPictureFetch::TEntry {
    AnsiString Url;
    AnsiString Path;
    std::optional<TAtomicFileWriter> File;
    TTransferResult Result;
    bool FetchAgain = false; // the body could not be kept ahead
    bool Taken = false;
};

TPictureFetch::TPictureFetch(const std::vector<AnsiString>& locations) {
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
    std::vector<TGroupTransfer> transfers;
    transfers.reserve(FEntries.size());
    for (const auto& entry : FEntries) {
        TEntry& e = *entry;
        TGroupTransfer transfer;
        transfer.Url = e.Url;
        // The same temporary file and cap as a download at its own step.
        transfer.Sink = [&e](std::string_view data) {
            if (!e.File)
                e.File.emplace(e.Path);
            e.File->Write(data);
        };
        transfer.Limits.MaxBytes = kHttpDownloadMaxBytes;
        transfers.push_back(std::move(transfer));
    }
    InternetGetGroup(transfers, kPictureConnectionsPerHost);
    for (std::size_t i = 0; i < transfers.size(); ++i) {
        TEntry& e = *FEntries[i];
        e.Result = transfers[i].Result;
        if (transfers[i].SinkError) {
            // Written again at its own step, where the same error then stops the build.
            e.FetchAgain = true;
            e.File.reset();
        } else if (!e.Result.Complete()) {
            e.File.reset(); // nothing of a failed download is left behind
        }
    }
    if (EnvApplication.PictureFetch == nullptr)
        EnvApplication.PictureFetch = this;
}

TPictureFetch::~TPictureFetch() {
    if (EnvApplication.PictureFetch == this)
        EnvApplication.PictureFetch = nullptr;
}

std::optional<bool> TPictureFetch::Take(const AnsiString& Url, const AnsiString& FileName,
                                        TTransferResult* Outcome, const TDownloadCheck& Check) {
    const auto found = std::find_if(FEntries.begin(), FEntries.end(), [&](const auto& entry) {
        return !entry->Taken && entry->Url == Url && entry->Path == FileName;
    });
    if (found == FEntries.end())
        return std::nullopt;
    TEntry& e = **found;
    e.Taken = true;
    if (e.FetchAgain)
        return std::nullopt;
    if (e.Result.Complete() && !e.File)
        e.File.emplace(FileName); // a successful empty body is an empty file
    const bool whole =
        e.Result.Complete() && PassesDownloadCheck(*e.File, FileName, Check, e.Result);
    if (Outcome)
        *Outcome = e.Result;
    if (!whole) {
        e.File.reset(); // a refused body leaves nothing
        return false;
    }
    e.File->Commit();
    e.File.reset();
    return true;
}

} // namespace lurvika

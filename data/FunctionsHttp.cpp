#include "data/FunctionsHttp.h"

#include "data/FunctionsCommon.h"
#include "data/PictureFetch.h"
#include "platform/net/InternetTransfer.h"
#include "platform/rtl/Files.h"

#include <algorithm>
#include <optional>

namespace lurvika {

namespace {

bool Report(const TTransferResult& result, TTransferResult* outcome) {
    if (outcome)
        *outcome = result;
    return result.Complete();
}

} // namespace

bool HttpGetText(const AnsiString& Url, AnsiString& Text, TTransferResult* Outcome) {
    Text.clear();
    std::size_t blockUsed = 0; // bytes of the current block seen so far
    bool blockCut = false;     // the current block held a zero byte
    TTransferResult result = InternetGet(
        Url,
        [&](std::string_view data) {
            while (!data.empty()) {
                const std::size_t take = std::min(kHttpBlockSize - blockUsed, data.size());
                const std::string_view piece = data.substr(0, take);
                if (!blockCut) {
                    const std::size_t zero = piece.find('\0');
                    Text.append(piece.substr(0, zero));
                    blockCut = zero != std::string_view::npos;
                }
                blockUsed += take;
                if (blockUsed == kHttpBlockSize) {
                    blockUsed = 0;
                    blockCut = false;
                }
                data.remove_prefix(take);
            }
        },
        TTransferLimits{.MaxBytes = kHttpTextMaxBytes});
    if (!Report(result, Outcome)) {
        Text.clear();
        return false;
    }
    return true;
}

bool PassesDownloadCheck(const TAtomicFileWriter& File, const AnsiString& FileName,
                         const TDownloadCheck& Check, TTransferResult& Result) {
    if (!Check || Check(File.ReadablePath(), FileName))
        return true;
    Result.Failure = TTransferFailure::tfRejected;
    const std::size_t sep = FileName.find_last_of("\\/");
    Result.Reason = "the downloaded file cannot be read as \"" +
                    FileName.substr(sep == AnsiString::npos ? 0 : sep + 1) + "\"";
    return false;
}

bool HttpDownloadFile(const AnsiString& Url, const AnsiString& FileName, TTransferResult* Outcome,
                      const TDownloadCheck& Check) {
    // A picture fetched ahead was checked there with EnvApplication.PictureCheck,
    // the check every picture download is given.
    if (EnvApplication.PictureFetch != nullptr)
        if (const std::optional<bool> fetched =
                EnvApplication.PictureFetch->Take(Url, FileName, Outcome))
            return *fetched;
    // Created with the first byte of a successful answer, so that an error
    // answer or an unreachable server leaves nothing behind.
    std::optional<TAtomicFileWriter> file;
    TTransferResult result = InternetGet(
        Url,
        [&](std::string_view data) {
            if (!file)
                file.emplace(FileName);
            file->Write(data);
        },
        TTransferLimits{.MaxBytes = kHttpDownloadMaxBytes});
    if (!result.Complete())
        return Report(result, Outcome);
    if (!file)
        file.emplace(FileName); // a successful empty body is an empty file
    if (!PassesDownloadCheck(*file, FileName, Check, result))
        return Report(result, Outcome); // the writer takes its file with it
    file->Commit();
    return Report(result, Outcome);
}

AnsiString UrlFileName(const AnsiString& Url) {
    const std::size_t slash = Url.rfind('/');
    return slash == AnsiString::npos ? Url : Url.substr(slash + 1);
}

} // namespace lurvika

/*
 * Runs a group of HTTP GETs on one libcurl multi handle, queued by host so that at most the
 * per-host limit run at once. TGroupRun keeps pointers into the caller's vector in one queue per
 * host; Run starts the first of each queue and then pumps the multi handle. Each finished easy
 * handle goes through End, which concludes its TGroupTransfer, calls OnEnd and starts the next
 * waiting transfer for that host. A TCurlTransfer is made only when its turn comes, so its limits
 * count from then.
 */
#include "platform/net/InternetTransferGroup.h"

#include "platform/net/CurlTransfer.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <memory>

namespace lurvika {
namespace {

// The host part of a URL, lower-cased: what connections are counted by.
std::string HostOf(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme != std::string_view::npos)
        url.remove_prefix(scheme + 3);
    url = url.substr(0, url.find_first_of("/?#"));
    std::string host(url);
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return host;
}

struct TMultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// A transfer of the group while it runs.
struct TRunning {
    TGroupTransfer& Transfer;
    std::unique_ptr<TCurlTransfer> Curl;
    std::string Host;
};

class TGroupRun {
public:
    TGroupRun(std::vector<TGroupTransfer>& transfers, int perHost)
        : FPerHost(std::max(perHost, 1)) {
        for (TGroupTransfer& transfer : transfers)
            FWaiting[HostOf(transfer.Url)].push_back(&transfer);
    }

    // Members are destroyed in reverse order of declaration, so FRunning's easy handles are
    // cleaned up before FMulti.
    ~TGroupRun() {
        // Handles leave the multi handle before either is cleaned up.
        for (auto& [handle, running] : FRunning)
            curl_multi_remove_handle(FMulti.get(), handle);
    }
    TGroupRun(const TGroupRun&) = delete;
    TGroupRun& operator=(const TGroupRun&) = delete;

    void Run() {
        for (auto& [host, waiting] : FWaiting)
            for (int i = 0; i < FPerHost && !waiting.empty(); ++i)
                StartNext(host);
        while (!FRunning.empty()) {
            int stillRunning = 0;
            curl_multi_perform(FMulti.get(), &stillRunning);
            int left = 0;
            // End can add new handles through StartNext while messages are still being read.
            while (CURLMsg* message = curl_multi_info_read(FMulti.get(), &left)) {
                if (message->msg == CURLMSG_DONE)
                    End(message->easy_handle, message->data.result);
            }
            // Waits up to 100 ms for activity before the next perform.
            if (!FRunning.empty())
                curl_multi_poll(FMulti.get(), nullptr, 0, 100, nullptr);
        }
    }

private:
    void StartNext(const std::string& host) {
        std::deque<TGroupTransfer*>& waiting = FWaiting[host];
        while (!waiting.empty()) {
            TGroupTransfer& transfer = *waiting.front();
            waiting.pop_front();
            auto running = std::make_unique<TRunning>(TRunning{transfer, nullptr, host});
            running->Curl =
                std::make_unique<TCurlTransfer>(transfer.Url, transfer.Sink, transfer.Limits);
            // Made after the first easy handle, which sets libcurl up.
            if (!FMulti) {
                FMulti.reset(curl_multi_init());
                if (FMulti)
                    curl_multi_setopt(FMulti.get(), CURLMOPT_MAX_HOST_CONNECTIONS,
                                      static_cast<long>(FPerHost));
            }
            CURL* handle = running->Curl->Handle();
            // A refused option, a missing multi handle or a failed add concludes the transfer at
            // once: Finish reports tfSetup for the first, and tfOther from CURLE_FAILED_INIT for
            // the others.
            if (handle == nullptr || !FMulti ||
                curl_multi_add_handle(FMulti.get(), handle) != CURLM_OK) {
                Conclude(*running, CURLE_FAILED_INIT);
                continue; // the next one in line takes the free place
            }
            FRunning.emplace(handle, std::move(running));
            return;
        }
    }

    void End(CURL* handle, CURLcode code) {
        const auto found = FRunning.find(handle);
        if (found == FRunning.end())
            return;
        // The entry is moved out before the erase so that it lives on through Conclude and
        // StartNext, which reads its Host by reference.
        std::unique_ptr<TRunning> running = std::move(found->second);
        FRunning.erase(found);
        curl_multi_remove_handle(FMulti.get(), handle);
        Conclude(*running, code);
        StartNext(running->Host);
    }

    // What a sink throws ends its own transfer only and is handed back with it.
    static void Conclude(TRunning& running, CURLcode code) {
        try {
            running.Transfer.Result = running.Curl->Finish(code);
        } catch (...) {
            running.Transfer.SinkError = std::current_exception();
            running.Transfer.Result = TTransferResult{};
            running.Transfer.Result.Failure = TTransferFailure::tfRejected;
            running.Transfer.Result.Reason = "the received data could not be kept";
        }
        if (running.Transfer.OnEnd)
            running.Transfer.OnEnd(running.Transfer);
    }

    std::unique_ptr<CURLM, TMultiDeleter> FMulti;
    int FPerHost;
    std::map<std::string, std::deque<TGroupTransfer*>> FWaiting;
    // Keyed by the easy handle that curl_multi_info_read reports back to End.
    std::map<CURL*, std::unique_ptr<TRunning>> FRunning;
};

} // namespace

void InternetGetGroup(std::vector<TGroupTransfer>& transfers, int perHost) {
    TGroupRun run(transfers, perHost);
    run.Run();
}

} // namespace lurvika

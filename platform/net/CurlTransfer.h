#pragma once

// The one place where a libcurl easy handle gets the launcher's rules: plain
// HTTP only, no proxy, our agent, redirects, the time limits, the stall
// watch and the size cap. InternetGet runs it with curl_easy_perform; a
// multi handle can run the same handle and hand the code it reports to
// Finish.

#include "platform/net/InternetTransfer.h"

#include <chrono>
#include <curl/curl.h>
#include <exception>
#include <memory>
#include <string>

namespace lurvika {

// What a finished transfer knew; DescribeTransfer turns it into a result.
struct TTransferFacts {
    CURLcode Code = CURLE_OK;
    long Status = 0;            // the final answer's status, 0 without one
    long OsError = 0;           // errno of a failed connect
    bool Connected = false;     // a connection to the server stood
    bool Stalled = false;       // aborted by the stall watch
    bool TooLarge = false;      // aborted by the size cap
    bool StatusRefused = false; // aborted because the answer was not a 2xx
    std::uint64_t Bytes = 0;    // body bytes handed to the sink
    std::chrono::milliseconds Elapsed{0};
    std::string Detail; // libcurl's own message, if any
};

TTransferResult DescribeTransfer(const TTransferFacts& facts, const TTransferLimits& limits);

class TCurlTransfer {
public:
    // Prepares the handle. An option that libcurl refuses leaves it unready:
    // Handle() is null and Finish() reports tfSetup, so a rule such as
    // "plain HTTP only" can never be silently dropped.
    TCurlTransfer(std::string_view url, const TBodySink& sink, const TTransferLimits& limits);
    ~TCurlTransfer();
    TCurlTransfer(const TCurlTransfer&) = delete;
    TCurlTransfer& operator=(const TCurlTransfer&) = delete;

    CURL* Handle() const { return FSetupError.empty() ? FCurl.get() : nullptr; }

    // The result of the transfer that ended with `code`. An exception thrown
    // by the sink is rethrown here.
    TTransferResult Finish(CURLcode code);

private:
    struct TCurlDeleter {
        void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    };
    template <typename T> void SetOption(CURLoption option, const char* name, T value);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user);
    static int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                          curl_off_t ulnow);

    std::unique_ptr<CURL, TCurlDeleter> FCurl;
    const TBodySink& FSink;
    TTransferLimits FLimits;
    std::string FUrl;
    std::string FSetupError;
    char FErrorBuffer[CURL_ERROR_SIZE] = {};
    std::exception_ptr FSinkError;
    std::uint64_t FBytes = 0;
    bool FStalled = false;
    bool FTooLarge = false;
    bool FStatusRefused = false;
    curl_off_t FLastSeen = 0; // the byte count at the last progress call
    std::chrono::steady_clock::time_point FStart;
    std::chrono::steady_clock::time_point FLastByte;
};

} // namespace lurvika

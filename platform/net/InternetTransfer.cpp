#include "platform/net/InternetTransfer.h"

#include "platform/net/CurlTransfer.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace lurvika {
namespace {

constexpr long kMaxRedirects = 20;

bool IsSuccess(long status) {
    return status >= 200 && status <= 299;
}

// Blanks, control characters and bytes above ASCII are escaped, so that a
// location written with them ("my pics/logo.png") is fetched as written;
// everything else, "%" included, goes out unchanged.
std::string EscapeUrl(std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

void InitialiseCurlOnce() {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

// "60 s" for whole seconds, "250 ms" otherwise: the limits a person set.
std::string FormatDuration(std::chrono::milliseconds duration) {
    const auto ms = duration.count();
    if (ms % 1000 == 0)
        return std::to_string(ms / 1000) + " s";
    return std::to_string(ms) + " ms";
}

} // namespace

TTransferResult DescribeTransfer(const TTransferFacts& facts, const TTransferLimits& limits) {
    TTransferResult result;
    result.Status = facts.Status;
    result.Bytes = facts.Bytes;
    auto fail = [&](TTransferFailure failure, std::string reason) {
        result.Failure = failure;
        result.Reason = std::move(reason);
        return result;
    };
    // Our own aborts come first: libcurl only knows that a callback said stop.
    if (facts.Stalled)
        return fail(TTransferFailure::tfStalled,
                    "stalled: no data for " + FormatDuration(limits.StallTime));
    if (facts.TooLarge || facts.Code == CURLE_FILESIZE_EXCEEDED)
        return fail(TTransferFailure::tfTooLarge,
                    "larger than " + std::to_string(limits.MaxBytes) + " bytes");
    if (facts.StatusRefused || (facts.Code == CURLE_OK && !IsSuccess(facts.Status)))
        return fail(TTransferFailure::tfHttpStatus, "HTTP status " + std::to_string(facts.Status));
    switch (facts.Code) {
    case CURLE_OK:
        result.Failure = TTransferFailure::tfNone;
        return result;
    case CURLE_COULDNT_RESOLVE_HOST:
        return fail(TTransferFailure::tfResolve, "could not resolve the host name");
    case CURLE_COULDNT_CONNECT:
        if (facts.OsError == ECONNREFUSED)
            return fail(TTransferFailure::tfRefused, "connection refused");
        if (facts.OsError != 0)
            return fail(TTransferFailure::tfRefused,
                        std::string("could not connect: ") +
                            std::strerror(static_cast<int>(facts.OsError)));
        return fail(TTransferFailure::tfRefused, "could not connect");
    case CURLE_OPERATION_TIMEDOUT:
        // libcurl reports both limits with one code: once connected, only the
        // deadline is left; before, the time spent tells them apart.
        if (facts.Connected || facts.Elapsed >= limits.Deadline)
            return fail(TTransferFailure::tfDeadline,
                        "not finished within " + FormatDuration(limits.Deadline));
        return fail(TTransferFailure::tfConnectTimeout,
                    "timed out connecting after " + FormatDuration(limits.ConnectTimeout));
    case CURLE_GOT_NOTHING:
        return fail(TTransferFailure::tfCutOff,
                    "the server closed the connection without an answer");
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return fail(TTransferFailure::tfCutOff,
                    "cut off after " + std::to_string(facts.Bytes) + " bytes");
    default:
        return fail(TTransferFailure::tfOther, facts.Detail.empty()
                                                   ? std::string(curl_easy_strerror(facts.Code))
                                                   : facts.Detail);
    }
}

template <typename T> void TCurlTransfer::SetOption(CURLoption option, const char* name, T value) {
    if (!FSetupError.empty())
        return; // the first refusal is the one reported
    const CURLcode code = curl_easy_setopt(FCurl.get(), option, value);
    if (code != CURLE_OK)
        FSetupError = std::string("the transfer could not be set up: ") + name + ": " +
                      curl_easy_strerror(code);
}

TCurlTransfer::TCurlTransfer(std::string_view url, const TBodySink& sink,
                             const TTransferLimits& limits)
    : FSink(sink), FLimits(limits), FUrl(EscapeUrl(url)) {
    InitialiseCurlOnce();
    FCurl.reset(curl_easy_init());
    if (!FCurl) {
        FSetupError = "the transfer could not be set up: no handle";
        return;
    }
    // The error buffer first, so that every later failure can fill it.
    SetOption(CURLOPT_ERRORBUFFER, "CURLOPT_ERRORBUFFER", FErrorBuffer);
    SetOption(CURLOPT_URL, "CURLOPT_URL", FUrl.c_str());
    SetOption(CURLOPT_PROTOCOLS_STR, "CURLOPT_PROTOCOLS_STR", "http");
    SetOption(CURLOPT_REDIR_PROTOCOLS_STR, "CURLOPT_REDIR_PROTOCOLS_STR", "http");
    // No proxy, whatever the environment says.
    SetOption(CURLOPT_PROXY, "CURLOPT_PROXY", "");
    SetOption(CURLOPT_USERAGENT, "CURLOPT_USERAGENT", "HttpGet");
    SetOption(CURLOPT_FOLLOWLOCATION, "CURLOPT_FOLLOWLOCATION", 1L);
    SetOption(CURLOPT_MAXREDIRS, "CURLOPT_MAXREDIRS", kMaxRedirects);
    SetOption(CURLOPT_CONNECTTIMEOUT_MS, "CURLOPT_CONNECTTIMEOUT_MS",
              static_cast<long>(limits.ConnectTimeout.count()));
    SetOption(CURLOPT_TIMEOUT_MS, "CURLOPT_TIMEOUT_MS", static_cast<long>(limits.Deadline.count()));
    if (limits.MaxBytes != 0)
        // Refuses an announced length over the cap before any byte is taken;
        // OnBody holds the cap for answers that announce none.
        SetOption(CURLOPT_MAXFILESIZE_LARGE, "CURLOPT_MAXFILESIZE_LARGE",
                  static_cast<curl_off_t>(limits.MaxBytes));
    SetOption(CURLOPT_NOSIGNAL, "CURLOPT_NOSIGNAL", 1L);
    SetOption(CURLOPT_WRITEFUNCTION, "CURLOPT_WRITEFUNCTION", &TCurlTransfer::OnBody);
    SetOption(CURLOPT_WRITEDATA, "CURLOPT_WRITEDATA", this);
    // The stall watch: libcurl's own low-speed limit averages over its
    // window, which aborts a slow but steady server; this counts the time
    // since the last byte instead.
    SetOption(CURLOPT_XFERINFOFUNCTION, "CURLOPT_XFERINFOFUNCTION", &TCurlTransfer::OnProgress);
    SetOption(CURLOPT_XFERINFODATA, "CURLOPT_XFERINFODATA", this);
    SetOption(CURLOPT_NOPROGRESS, "CURLOPT_NOPROGRESS", 0L);
    FStart = FLastByte = std::chrono::steady_clock::now();
}

TCurlTransfer::~TCurlTransfer() = default;

std::size_t TCurlTransfer::OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& self = *static_cast<TCurlTransfer*>(user);
    const std::size_t bytes = size * count;
    long status = 0;
    curl_easy_getinfo(self.FCurl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (!IsSuccess(status)) {
        self.FStatusRefused = true;
        return 0; // aborts the transfer
    }
    if (self.FLimits.MaxBytes != 0 && bytes > self.FLimits.MaxBytes - self.FBytes) {
        self.FTooLarge = true;
        return 0;
    }
    try {
        self.FSink(std::string_view(data, bytes));
    } catch (...) {
        // Exceptions must not cross libcurl; carried out and rethrown by Finish.
        self.FSinkError = std::current_exception();
        return 0;
    }
    self.FBytes += bytes;
    return bytes;
}

int TCurlTransfer::OnProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto& self = *static_cast<TCurlTransfer*>(user);
    const auto now = std::chrono::steady_clock::now();
    curl_off_t connected = 0;
    curl_easy_getinfo(self.FCurl.get(), CURLINFO_CONNECT_TIME_T, &connected);
    // Until a connection stands, the connect time-out is the limit.
    if (dlnow != self.FLastSeen || connected == 0) {
        self.FLastSeen = dlnow;
        self.FLastByte = now;
        return 0;
    }
    if (now - self.FLastByte >= self.FLimits.StallTime) {
        self.FStalled = true;
        return 1; // aborts the transfer
    }
    return 0;
}

TTransferResult TCurlTransfer::Finish(CURLcode code) {
    if (FSinkError)
        std::rethrow_exception(FSinkError);
    if (!FSetupError.empty()) {
        TTransferResult result;
        result.Failure = TTransferFailure::tfSetup;
        result.Reason = FSetupError;
        return result;
    }
    TTransferFacts facts;
    facts.Code = code;
    curl_easy_getinfo(FCurl.get(), CURLINFO_RESPONSE_CODE, &facts.Status);
    curl_easy_getinfo(FCurl.get(), CURLINFO_OS_ERRNO, &facts.OsError);
    curl_off_t connected = 0;
    curl_easy_getinfo(FCurl.get(), CURLINFO_CONNECT_TIME_T, &connected);
    facts.Connected = connected > 0;
    facts.Stalled = FStalled;
    facts.TooLarge = FTooLarge;
    facts.StatusRefused = FStatusRefused;
    facts.Bytes = FBytes;
    facts.Elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - FStart);
    facts.Detail = FErrorBuffer;
    return DescribeTransfer(facts, FLimits);
}

TTransferResult InternetGet(std::string_view url, const TBodySink& sink,
                            const TTransferLimits& limits) {
    TCurlTransfer transfer(url, sink, limits);
    CURL* curl = transfer.Handle();
    const CURLcode code = curl ? curl_easy_perform(curl) : CURLE_FAILED_INIT;
    return transfer.Finish(code);
}

} // namespace lurvika

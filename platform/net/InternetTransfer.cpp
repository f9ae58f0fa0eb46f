#include "platform/net/InternetTransfer.h"

#include <curl/curl.h>
#include <exception>
#include <memory>
#include <string>

namespace lurvika {
namespace {

constexpr long kConnectTimeoutSeconds = 60;
constexpr long kStallSeconds = 60;
constexpr long kMaxRedirects = 20;

struct TCurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

struct TTransferState {
    CURL* Curl = nullptr;
    const TBodySink* Sink = nullptr;
    std::exception_ptr Error;
    bool Refused = false; // the answer was not a success, its body unwanted
};

bool IsSuccess(long status) {
    return status >= 200 && status <= 299;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& state = *static_cast<TTransferState*>(user);
    const std::size_t bytes = size * count;
    long status = 0;
    curl_easy_getinfo(state.Curl, CURLINFO_RESPONSE_CODE, &status);
    if (!IsSuccess(status)) {
        state.Refused = true;
        return 0; // aborts the transfer
    }
    try {
        (*state.Sink)(std::string_view(data, bytes));
    } catch (...) {
        // Exceptions must not cross libcurl; carried out and rethrown after cleanup.
        state.Error = std::current_exception();
        return 0;
    }
    return bytes;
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

} // namespace

TTransferResult InternetGet(std::string_view url, const TBodySink& sink) {
    InitialiseCurlOnce();
    TTransferResult result;
    const std::unique_ptr<CURL, TCurlDeleter> curl(curl_easy_init());
    if (!curl)
        return result;
    const std::string urlText = EscapeUrl(url);
    TTransferState state;
    state.Curl = curl.get();
    state.Sink = &sink;

    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, urlText.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http");
    curl_easy_setopt(c, CURLOPT_PROXY, ""); // no proxy, whatever the environment says
    curl_easy_setopt(c, CURLOPT_USERAGENT, "HttpGet");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &state);

    const CURLcode code = curl_easy_perform(c);
    if (state.Error)
        std::rethrow_exception(state.Error); // the handle is released on the way out
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &result.Status);
    result.Opened = result.Status != 0;
    result.Complete = code == CURLE_OK && IsSuccess(result.Status) && !state.Refused;
    return result;
}

} // namespace lurvika

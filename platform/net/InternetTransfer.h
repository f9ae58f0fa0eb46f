#pragma once

#include <functional>
#include <string_view>

namespace lurvika {

// How a transfer ended.
struct TTransferResult {
    bool Opened = false;   // the server answered
    long Status = 0;       // the final answer's status, after redirects
    bool Complete = false; // the whole body of a 2xx answer was received
};

// Receives the body of a 2xx answer, piece by piece, in order.
using TBodySink = std::function<void(std::string_view data)>;

// One blocking HTTP GET: plain HTTP only (redirects too), no proxy, agent
// "HttpGet", redirects followed, 60 s to connect and an abort after 60 s
// without a byte. The body of an answer outside 2xx is not read. An exception
// thrown by `sink` ends the transfer and leaves this function unchanged, after
// every handle of the transfer has been released.
TTransferResult InternetGet(std::string_view url, const TBodySink& sink);

} // namespace lurvika

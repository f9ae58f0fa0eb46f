#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace lurvika {

// Why a transfer did not bring a whole 2xx body.
enum class TTransferFailure : std::uint8_t {
    tfNone,           // it did: the whole body of a 2xx answer was received
    tfSetup,          // the transfer could not be set up (an option was refused)
    tfResolve,        // the host name did not resolve
    tfRefused,        // no connection could be made (refused, unreachable)
    tfConnectTimeout, // no connection within the connect time-out
    tfStalled,        // no byte arrived for the stall time
    tfDeadline,       // the transfer did not end within its deadline
    tfHttpStatus,     // the final answer was not a 2xx
    tfCutOff,         // the connection ended before the body was whole
    tfTooLarge,       // the body is larger than the size cap
    tfRejected,       // the receiver refused what came (set by callers, not here)
    tfOther,          // anything else the transfer library reported
};

// The limits of one transfer. The defaults are the launcher's; tests shorten them.
struct TTransferLimits {
    std::chrono::milliseconds ConnectTimeout{std::chrono::seconds(60)};
    // Abort after this long without a single byte of the answer.
    std::chrono::milliseconds StallTime{std::chrono::seconds(60)};
    // The whole transfer, redirects included, ends within this.
    std::chrono::milliseconds Deadline{std::chrono::seconds(120)};
    // The most bytes of body taken; 0 for no cap.
    std::uint64_t MaxBytes = 0;
};

// How a transfer ended.
struct TTransferResult {
    TTransferFailure Failure = TTransferFailure::tfOther;
    long Status = 0;         // the final answer's status, after redirects; 0 without one
    std::string Reason;      // one line for a person: "connection refused", "HTTP status 404"
    std::uint64_t Bytes = 0; // body bytes received

    bool Complete() const { return Failure == TTransferFailure::tfNone; }
};

// Receives the body of a 2xx answer, piece by piece, in order.
using TBodySink = std::function<void(std::string_view data)>;

// One blocking HTTP GET: plain HTTP only (redirects too), no proxy, agent
// "HttpGet", redirects followed, within `limits`. The body of an answer
// outside 2xx is not read. An exception thrown by `sink` ends the transfer
// and leaves this function unchanged, after every handle of the transfer has
// been released.
TTransferResult InternetGet(std::string_view url, const TBodySink& sink,
                            const TTransferLimits& limits = {});

} // namespace lurvika

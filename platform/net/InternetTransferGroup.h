#pragma once

#include "platform/net/InternetTransfer.h"

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace lurvika {

// One GET of a group, and how it ended.
struct TGroupTransfer {
    std::string Url;
    TBodySink Sink;
    TTransferLimits Limits;
    TTransferResult Result;       // set when the transfer has ended
    std::exception_ptr SinkError; // what the sink threw, which ended this transfer only
    // Called once, when this transfer has ended and Result and SinkError are
    // set, while the others may still run: a receiver can start on a body
    // without waiting for the whole group. It must not throw.
    std::function<void(TGroupTransfer&)> OnEnd;
};

// Runs the GETs of `transfers` side by side and returns when all have ended.
// Each follows the same rules as InternetGet (plain HTTP, no proxy, its own
// limits, counted from its own start). At most `perHost` run at a time
// against one host; the others wait their turn without their clocks running,
// and connections to a host are kept and reused by the transfers after them.
void InternetGetGroup(std::vector<TGroupTransfer>& transfers, int perHost);

} // namespace lurvika

#pragma once

// Answers of servers that misbehave on purpose: an endless body, a body that
// stops and stays silent, a body that trickles in. Each one ends when its
// client goes away or when the server is being stopped, so that no test can
// hang on it.

#include "support/LoopbackServer.h"

#include <chrono>
#include <string>
#include <thread>

namespace hostile {

// Waits `pause` unless the server is being stopped first; false then.
inline bool Pause(const LoopbackServer& server, std::chrono::milliseconds pause) {
    const auto until = std::chrono::steady_clock::now() + pause;
    while (std::chrono::steady_clock::now() < until) {
        if (server.Stopping())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !server.Stopping();
}

// A 2xx body without end and without a length, in blocks of 64 KiB.
inline httplib::Server::Handler Endless(const LoopbackServer& server, std::string contentType) {
    return [&server, contentType](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(contentType, [&server](size_t, httplib::DataSink& sink) {
            static const std::string block(64 * 1024, 'E');
            return !server.Stopping() && sink.write(block.data(), block.size());
        });
    };
}

// `prefix`, then silence until the server stops.
inline httplib::Server::Handler SilentAfter(const LoopbackServer& server, std::string prefix) {
    return [&server, prefix](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream",
                                         [&server, prefix](size_t offset, httplib::DataSink& sink) {
                                             if (offset == 0)
                                                 return sink.write(prefix.data(), prefix.size());
                                             // Writing nothing is not possible here: an empty chunk
                                             // ends the body. So the silence lasts until the server
                                             // stops.
                                             while (Pause(server, std::chrono::milliseconds(100))) {
                                             }
                                             return false;
                                         });
    };
}

// `count` single bytes, one every `gap`, then the end of the body.
inline httplib::Server::Handler Trickle(const LoopbackServer& server, int count,
                                        std::chrono::milliseconds gap) {
    return [&server, count, gap](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "application/octet-stream",
            [&server, count, gap](size_t offset, httplib::DataSink& sink) {
                if (offset >= static_cast<size_t>(count)) {
                    sink.done();
                    return true;
                }
                if (offset > 0 && !Pause(server, gap))
                    return false;
                return sink.write("t", 1);
            });
    };
}

} // namespace hostile

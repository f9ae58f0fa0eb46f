#pragma once

// A real HTTP server on 127.0.0.1 with a port of the system's choosing, for
// tests that transfer over the network. It counts the requests it answered.

#include <atomic>
#include <chrono>
#include <httplib.h>
#include <stdexcept>
#include <string>
#include <thread>

class LoopbackServer {
public:
    LoopbackServer() {
        // Counted before the answer goes out, so a client never sees an
        // answer that the count does not hold yet.
        FServer.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            ++FRequests;
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }
    ~LoopbackServer() { Stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& Server() { return FServer; }

    // Binds and starts serving; call after the handlers are set. Throws
    // std::runtime_error when it cannot bind or the loop does not start, so
    // that a test fails at once instead of waiting for a server never there.
    void Start() {
        FPort = FServer.bind_to_any_port("127.0.0.1");
        if (FPort <= 0)
            throw std::runtime_error("the loopback server cannot bind to 127.0.0.1");
        FThread = std::thread([this] {
            FServer.listen_after_bind();
            FLoopEnded = true;
        });
        // stop() only ends a loop that is running: wait for it, so that a
        // test that makes no request cannot stop the server before it starts.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!FServer.is_running()) {
            if (FLoopEnded || std::chrono::steady_clock::now() > deadline) {
                Stop();
                throw std::runtime_error("the loopback server's loop did not start");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void Stop() {
        FStopping = true;
        if (FThread.joinable()) {
            FServer.stop();
            FThread.join();
        }
    }

    int Port() const { return FPort; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(FPort) + path;
    }
    int Requests() const { return FRequests; }
    // Set when the server is being stopped: handlers that hold a connection
    // open on purpose (a silent or endless server) end when they see it.
    bool Stopping() const { return FStopping; }

private:
    httplib::Server FServer;
    std::thread FThread;
    int FPort = 0;
    std::atomic<int> FRequests{0};
    std::atomic<bool> FStopping{false};
    std::atomic<bool> FLoopEnded{false};
};

// A loopback port on which nothing listens. Throws std::runtime_error when
// no port can be had.
int ClosedLoopbackPort();

// Answers `path` with a body that promises 4,096 bytes in its Content-Length
// and hangs up after 1,000: a transfer cut short by the server.
inline void ServeCutOffBody(httplib::Server& server, const std::string& path) {
    server.Get(path, [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(4096, "image/png",
                                 [](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset != 0)
                                         return false;
                                     sink.write(std::string(1000, 'p').data(), 1000);
                                     return true;
                                 });
    });
}

#pragma once

// A real HTTP server on 127.0.0.1 with a port of the system's choosing, for
// tests that transfer over the network. It counts the requests it answered.

#include <httplib.h>

#include <atomic>
#include <string>
#include <thread>

class LoopbackServer {
public:
    LoopbackServer() {
        FServer.set_logger([this](const httplib::Request&, const httplib::Response&) {
            ++FRequests;
        });
    }
    ~LoopbackServer() { Stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& Server() { return FServer; }

    // Binds and starts serving; call after the handlers are set.
    void Start() {
        FPort = FServer.bind_to_any_port("127.0.0.1");
        // The socket listens from here on; requests queue until the loop runs.
        FThread = std::thread([this] { FServer.listen_after_bind(); });
    }
    void Stop() {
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

private:
    httplib::Server FServer;
    std::thread FThread;
    int FPort = 0;
    std::atomic<int> FRequests{0};
};

// A loopback port on which nothing listens.
int ClosedLoopbackPort();

/*
 * Runs groups of transfers through InternetGetGroup against a loopback server and checks how they
 * share it. At most the given number run at once to one host, and they reuse connections. Each
 * transfer's result follows its own rules, and each OnEnd runs once, as soon as its transfer ends.
 * OverlapServer records requests in flight and the client ports they come from under one mutex,
 * and the tests read those records after InternetGetGroup returns.
 */
#include "platform/net/InternetTransferGroup.h"

#include "support/LoopbackServer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

using namespace lurvika;
using namespace std::chrono_literals;

namespace {

// Counts the requests in flight at once and the connections they came on.
// Each answer waits (a bounded while) until another request is in flight, so
// that transfers that can overlap do, however loaded the machine.
struct OverlapServer {
    LoopbackServer Server;
    std::mutex Lock;
    std::condition_variable Changed;
    // InFlight, MostInFlight, Answered and Ports change only with Lock held, on the server's
    // handler threads.
    int InFlight = 0;
    int MostInFlight = 0;
    int Answered = 0;
    // Number of /pic requests the test will make; the last of them answers without waiting for
    // another.
    int Expected = 0;
    // Client ports seen; a connection keeps its port, so the set's size counts the connections
    // used.
    std::set<int> Ports;

    explicit OverlapServer(int expected) : Expected(expected) {
        // Lets one connection carry many requests, so client reuse, not a server-side cap, decides
        // how many ports appear.
        Server.Server().set_keep_alive_max_count(1000);
        Server.Server().Get(
            R"(/pic/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
                std::unique_lock<std::mutex> lock(Lock);
                ++InFlight;
                MostInFlight = std::max(MostInFlight, InFlight);
                Ports.insert(req.remote_port);
                Changed.notify_all();
                // wait_for releases Lock while waiting, so other handlers can enter and raise
                // InFlight. The wait ends once a second request is in flight or this answer is the
                // last expected one. With Expected 12, the twelfth request sees Answered + 1 = 12
                // and answers at once instead of waiting out the 5 s.
                Changed.wait_for(lock, 5s,
                                 [this] { return InFlight >= 2 || Answered + 1 >= Expected; });
                --InFlight;
                ++Answered;
                res.set_content("picture " + req.matches[1].str(), "image/png");
            });
        // /404 leaves the counters alone, so it is not counted in Expected.
        Server.Server().Get(
            "/404", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        Server.Start();
    }
};

TEST(InternetTransferGroup, TransfersOverlapWithinThePerHostBoundOnReusedConnections) {
    constexpr int kCount = 12;
    OverlapServer server(kCount);
    std::vector<TGroupTransfer> transfers(kCount);
    std::vector<std::string> bodies(kCount);
    for (int i = 0; i < kCount; ++i) {
        transfers[i].Url = server.Server.Url("/pic/" + std::to_string(i));
        transfers[i].Sink = [&bodies, i](std::string_view data) { bodies[i].append(data); };
    }
    // 3 is the bound on transfers at once to this host, which MostInFlight and Ports are checked
    // against below.
    InternetGetGroup(transfers, 3);
    for (int i = 0; i < kCount; ++i) {
        EXPECT_TRUE(transfers[i].Result.Complete()) << i << ": " << transfers[i].Result.Reason;
        EXPECT_EQ(bodies[i], "picture " + std::to_string(i));
    }
    std::lock_guard<std::mutex> lock(server.Lock);
    // At least 2 shows the transfers did overlap; at most 3 shows the bound held.
    EXPECT_GE(server.MostInFlight, 2);
    EXPECT_LE(server.MostInFlight, 3);
    EXPECT_LE(server.Ports.size(), 3u); // twelve answers on at most three connections
}

// Each transfer ends by its own rules; one that fails leaves the others alone.
TEST(InternetTransferGroup, EachTransferEndsOnItsOwn) {
    // Four /pic requests are made, /pic/1 to /pic/4; /404 and the closed port are not counted.
    OverlapServer server(4);
    std::vector<TGroupTransfer> transfers(5);
    std::vector<std::string> bodies(5);
    const char* paths[] = {"/pic/1", "/404", "/pic/2", "/pic/3", "/pic/4"};
    for (int i = 0; i < 5; ++i) {
        transfers[i].Url = server.Server.Url(paths[i]);
        transfers[i].Sink = [&bodies, i](std::string_view data) { bodies[i].append(data); };
    }
    // A throwing sink rejects only its own transfer, and the thrown exception is kept in
    // SinkError.
    transfers[2].Sink = [](std::string_view) { throw std::runtime_error("disk full"); };
    // The answer "picture 3" is 9 bytes, over a cap of 3.
    transfers[3].Limits.MaxBytes = 3;
    TGroupTransfer refused;
    refused.Url = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/x";
    refused.Sink = [](std::string_view) {};
    transfers.push_back(std::move(refused));
    // Every end is told once, with the result the transfer ends with.
    std::vector<std::vector<TTransferFailure>> told(transfers.size());
    for (std::size_t i = 0; i < transfers.size(); ++i)
        transfers[i].OnEnd = [&told, i](TGroupTransfer& ended) {
            told[i].push_back(ended.Result.Failure);
        };
    InternetGetGroup(transfers, 2);
    for (std::size_t i = 0; i < transfers.size(); ++i)
        EXPECT_EQ(told[i], std::vector<TTransferFailure>{transfers[i].Result.Failure}) << i;

    EXPECT_TRUE(transfers[0].Result.Complete());
    EXPECT_EQ(bodies[0], "picture 1");
    EXPECT_EQ(transfers[1].Result.Failure, TTransferFailure::tfHttpStatus);
    EXPECT_EQ(transfers[1].Result.Status, 404);
    EXPECT_EQ(transfers[2].Result.Failure, TTransferFailure::tfRejected);
    ASSERT_TRUE(transfers[2].SinkError);
    EXPECT_THROW(std::rethrow_exception(transfers[2].SinkError), std::runtime_error);
    EXPECT_EQ(transfers[3].Result.Failure, TTransferFailure::tfTooLarge);
    EXPECT_TRUE(transfers[4].Result.Complete());
    EXPECT_EQ(bodies[4], "picture 4");
    EXPECT_EQ(transfers[5].Result.Failure, TTransferFailure::tfRefused);
}

// A transfer's end is told while the others still run, so that its body can
// be taken up without waiting for the slowest of the group.
TEST(InternetTransferGroup, EachEndIsToldWhileTheOthersRun) {
    LoopbackServer server;
    std::atomic<bool> quickTold{false};
    std::atomic<bool> toldBeforeSlowAnswered{false};
    server.Server().Get("/quick", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("quick", "image/png");
    });
    // Holds the slow answer until the quick transfer's OnEnd has run, for up to 20 s. If ends were
    // told only after the whole group, this loop would run out its deadline and record false.
    server.Server().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!quickTold && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        toldBeforeSlowAnswered = quickTold.load();
        res.set_content("slow", "image/png");
    });
    server.Start();
    std::vector<TGroupTransfer> transfers(2);
    transfers[0].Url = server.Url("/slow");
    transfers[1].Url = server.Url("/quick");
    for (TGroupTransfer& transfer : transfers)
        transfer.Sink = [](std::string_view) {};
    transfers[1].OnEnd = [&quickTold](TGroupTransfer& ended) {
        quickTold = ended.Result.Complete();
    };
    // A bound of 2 lets both requests run at once, so the slow answer does not delay the quick
    // one.
    InternetGetGroup(transfers, 2);
    EXPECT_TRUE(toldBeforeSlowAnswered);
    EXPECT_TRUE(transfers[0].Result.Complete()) << transfers[0].Result.Reason;
}

} // namespace

/*
 * Tests InternetGet against a loopback server whose handlers answer normally, with error statuses,
 * cut short, too large, endlessly, silently, in a trickle or with a redirect. It checks the
 * TTransferResult each gives: failure kind, HTTP status, reason text and bytes delivered.
 * DescribeTransfer is tested on hand-made TTransferFacts for endings a loopback server cannot
 * produce. Each test starts from ShortLimits and changes only the limit it targets.
 */
#include "platform/net/InternetTransfer.h"

#include "platform/net/CurlTransfer.h"
#include "support/HostileHandlers.h"
#include "support/LoopbackServer.h"

#include <cerrno>
#include <gtest/gtest.h>

using namespace lurvika;
using namespace std::chrono_literals;

namespace {

using F = TTransferFailure;

// Short enough for a test, long enough for a loaded machine: a failure that
// depends on a limit fires only on the limit it names.
TTransferLimits ShortLimits() {
    TTransferLimits limits;
    limits.ConnectTimeout = 10s;
    limits.StallTime = 10s;
    limits.Deadline = 60s;
    return limits;
}

class InternetTransferTest : public testing::Test {
protected:
    // Registers every route before the server starts; the tests then issue requests through Get.
    void SetUp() override {
        auto& s = FServer.Server();
        s.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("fine", "text/plain");
        });
        s.Get("/404", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<html>Not Found</html>", "text/html");
        });
        s.Get("/500-empty",
              [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
        ServeCutOffBody(s, "/cut");
        s.Get("/announced-large", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(300'000, 'L'), "image/png");
        });
        s.Get("/endless", hostile::Endless(FServer, "image/png"));
        s.Get("/silent", hostile::SilentAfter(FServer, "first bytes"));
        s.Get("/trickle-long", hostile::Trickle(FServer, 1'000'000, 20ms));
        s.Get("/to-https", [](const httplib::Request&, httplib::Response& res) {
            // Port 1 over https: the transfer must end at the redirect itself, which changes
            // protocol.
            res.set_redirect("https://127.0.0.1:1/x");
        });
        FServer.Start();
    }

    // Clears FBody first, so after each call it holds only that transfer's delivered bytes.
    TTransferResult Get(const std::string& path, const TTransferLimits& limits) {
        FBody.clear();
        return InternetGet(
            FServer.Url(path), [this](std::string_view d) { FBody.append(d); }, limits);
    }

    LoopbackServer FServer;
    std::string FBody;
};

TEST_F(InternetTransferTest, EachEndHasItsKindAndReason) {
    // Copies ShortLimits and applies one change, so each case differs from the base only in the
    // limit it targets.
    auto limits = [](auto change) {
        TTransferLimits l = ShortLimits();
        change(l);
        return l;
    };
    const auto none = [](TTransferLimits&) {};
    struct {
        const char* name;
        std::string path;
        TTransferLimits limits;
        F failure;
        long status;
        std::string reason;
    } const cases[] = {
        {"whole 2xx body", "/ok", limits(none), F::tfNone, 200, ""},
        {"error page", "/404", limits(none), F::tfHttpStatus, 404, "HTTP status 404"},
        {"error without a body", "/500-empty", limits(none), F::tfHttpStatus, 500,
         "HTTP status 500"},
        {"cut short", "/cut", limits(none), F::tfCutOff, 200, "cut off after 1000 bytes"},
        {"announced over the cap", "/announced-large",
         limits([](TTransferLimits& l) { l.MaxBytes = 100'000; }), F::tfTooLarge, 200,
         "larger than 100000 bytes"},
        {"endless over the cap", "/endless",
         limits([](TTransferLimits& l) { l.MaxBytes = 1'000'000; }), F::tfTooLarge, 200,
         "larger than 1000000 bytes"},
        {"silent after a few bytes", "/silent",
         limits([](TTransferLimits& l) { l.StallTime = 300ms; }), F::tfStalled, 200,
         "stalled: no data for 300 ms"},
        {"trickle past the deadline", "/trickle-long",
         limits([](TTransferLimits& l) { l.Deadline = 1500ms; }), F::tfDeadline, 200,
         "not finished within 1500 ms"},
        {"redirect to another protocol", "/to-https", limits(none), F::tfOther, 302, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TTransferResult r = Get(c.path, c.limits);
        EXPECT_EQ(r.Failure, c.failure);
        // Complete() must be true exactly for tfNone.
        EXPECT_EQ(r.Complete(), c.failure == F::tfNone);
        EXPECT_EQ(r.Status, c.status);
        // For tfOther the reason comes from the library, so only its presence is checked.
        if (c.failure == F::tfOther) {
            EXPECT_FALSE(r.Reason.empty());
        } else {
            EXPECT_EQ(r.Reason, c.reason);
        }
        // Bytes must equal what reached the sink, on failure as well as success.
        EXPECT_EQ(r.Bytes, FBody.size());
        // Cases with a MaxBytes of 0 skip this check; a capped case may deliver no more than its
        // cap.
        if (c.limits.MaxBytes != 0) {
            EXPECT_LE(FBody.size(), c.limits.MaxBytes);
        }
    }
    // Holds because the redirect is the last case and Get cleared FBody before it.
    EXPECT_EQ(FBody, ""); // the redirect's own body is not taken
}

// The cap is inclusive: a 300,000-byte answer under a MaxBytes of 300,000 is whole, while 100,000
// refuses it before any byte is delivered.
TEST_F(InternetTransferTest, BodyOfAnAnswerOverTheCapIsNeverDelivered) {
    TTransferLimits limits = ShortLimits();
    limits.MaxBytes = 100'000;
    EXPECT_EQ(Get("/announced-large", limits).Failure, F::tfTooLarge);
    EXPECT_EQ(FBody.size(), 0u); // refused on its announced length
    limits.MaxBytes = 300'000;   // exactly the body: still whole
    const TTransferResult r = Get("/announced-large", limits);
    EXPECT_TRUE(r.Complete()) << r.Reason;
    EXPECT_EQ(FBody, std::string(300'000, 'L'));
}

TEST_F(InternetTransferTest, SlowButSteadyServerIsNotAborted) {
    // A byte every 1.2 s averages under 1 byte a second; only a pause as
    // long as the stall time may abort it.
    FServer.Server().Get("/steady", hostile::Trickle(FServer, 5, 1200ms));
    TTransferLimits limits = ShortLimits();
    // 3 s is longer than each 1.2 s gap; five bytes take about 6 s, well within the 60 s deadline.
    limits.StallTime = 3s;
    const TTransferResult r = Get("/steady", limits);
    EXPECT_TRUE(r.Complete()) << r.Reason;
    EXPECT_EQ(FBody, "ttttt");
}

TEST_F(InternetTransferTest, ClosedPortIsARefusedConnection) {
    // No server listens on this port, so the connection is refused and no HTTP status exists.
    const std::string url = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/";
    const TTransferResult r = InternetGet(
        url, [](std::string_view) {}, ShortLimits());
    EXPECT_EQ(r.Failure, F::tfRefused);
    EXPECT_EQ(r.Reason, "connection refused");
    EXPECT_EQ(r.Status, 0);
}

TEST_F(InternetTransferTest, RefusedOptionStopsTheTransferBeforeItStarts) {
    // libcurl refuses a text option longer than its input limit (8,000,000).
    const std::string url = FServer.Url("/ok?") + std::string(9'000'000, 'q');
    const TTransferResult r = InternetGet(
        url, [](std::string_view) {}, ShortLimits());
    EXPECT_EQ(r.Failure, F::tfSetup);
    EXPECT_NE(r.Reason.find("CURLOPT_URL"), std::string::npos) << r.Reason;
    // No request reached the server: the transfer failed while its options were being set.
    EXPECT_EQ(FServer.Requests(), 0);
}

TEST(DescribeTransfer, NamesWhatLoopbackCannotShow) {
    // The two CURLE_OPERATION_TIMEDOUT cases below differ only in Elapsed. 10 s equals this
    // ConnectTimeout and 60 s this Deadline, and each gives the failure of that limit.
    const TTransferLimits limits = ShortLimits();
    // Builds facts from a code and one change; every other field keeps its default.
    auto facts = [](CURLcode code, auto change) {
        TTransferFacts f;
        f.Code = code;
        change(f);
        return f;
    };
    const auto none = [](TTransferFacts&) {};
    struct {
        const char* name;
        TTransferFacts facts;
        F failure;
        std::string reason;
    } const cases[] = {
        {"unknown host", facts(CURLE_COULDNT_RESOLVE_HOST, none), F::tfResolve,
         "could not resolve the host name"},
        {"unreachable network",
         facts(CURLE_COULDNT_CONNECT, [](TTransferFacts& f) { f.OsError = ENETUNREACH; }),
         F::tfRefused, "could not connect: Network is unreachable"},
        {"time-out while connecting",
         facts(CURLE_OPERATION_TIMEDOUT, [](TTransferFacts& f) { f.Elapsed = 10s; }),
         F::tfConnectTimeout, "timed out connecting after 10 s"},
        {"time-out at the deadline",
         facts(CURLE_OPERATION_TIMEDOUT, [](TTransferFacts& f) { f.Elapsed = 60s; }), F::tfDeadline,
         "not finished within 60 s"},
        {"closed without an answer", facts(CURLE_GOT_NOTHING, none), F::tfCutOff,
         "the server closed the connection without an answer"},
        {"read error midway", facts(CURLE_RECV_ERROR, [](TTransferFacts& f) { f.Bytes = 7; }),
         F::tfCutOff, "cut off after 7 bytes"},
        {"library's own words",
         facts(CURLE_TOO_MANY_REDIRECTS,
               [](TTransferFacts& f) { f.Detail = "Maximum (20) redirects followed"; }),
         F::tfOther, "Maximum (20) redirects followed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // DescribeTransfer only classifies the facts and the limits; no transfer takes place.
        const TTransferResult r = DescribeTransfer(c.facts, limits);
        EXPECT_EQ(r.Failure, c.failure);
        EXPECT_EQ(r.Reason, c.reason);
    }
}

} // namespace

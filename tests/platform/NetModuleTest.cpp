// The transfers as a module that the launcher loads when it first needs
// them. This program links the loader, not the transfers themselves.
#include "platform/net/NetModule.h"

#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

using namespace lurvika;

namespace {

TEST(NetModule, TheBuiltModuleFetchesAloneAndInGroups) {
    LoopbackServer server;
    server.Server().Get("/a", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("first", "text/plain");
    });
    server.Server().Get("/b", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("second", "text/plain");
    });
    server.Start();

    const TNetModule module(LURVIKA_NET_MODULE_FILE);
    ASSERT_NE(module.Entries(), nullptr) << module.Error();
    std::string body;
    const TTransferResult result =
        module.Entries()->Get(server.Url("/a"), [&](std::string_view d) { body += d; }, {});
    EXPECT_TRUE(result.Complete()) << result.Reason;
    EXPECT_EQ(body, "first");

    std::vector<std::string> bodies(3);
    std::vector<TGroupTransfer> group(3);
    const char* paths[] = {"/a", "/b", "/missing"};
    for (std::size_t i = 0; i < group.size(); ++i) {
        group[i].Url = server.Url(paths[i]);
        group[i].Sink = [&bodies, i](std::string_view d) { bodies[i] += d; };
    }
    module.Entries()->GetGroup(group, 2);
    EXPECT_EQ(bodies[0], "first");
    EXPECT_EQ(bodies[1], "second");
    EXPECT_TRUE(group[0].Result.Complete());
    EXPECT_EQ(group[2].Result.Failure, TTransferFailure::tfHttpStatus);
}

// A module that cannot be used is refused with its path and the reason, and
// nothing of it is called.
TEST(NetModule, AnUnusableModuleIsRefusedWithItsReason) {
    struct {
        const char* name;
        std::string path;
        std::string reason;
    } const cases[] = {
        {"missing", "/nonexistent/lurvika-net.so", "/nonexistent/lurvika-net.so"},
        {"another library", LURVIKA_OTHER_LIBRARY, "not a transfer module of the launcher"},
        {"another build", LURVIKA_STALE_NET_MODULE, "another build (0.0.0-stale)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TNetModule module(c.path);
        EXPECT_EQ(module.Entries(), nullptr);
        EXPECT_NE(module.Error().find(c.reason), std::string::npos) << module.Error();
    }
}

// Where the launcher looks: beside no test program, so every transfer
// through the loader here fails at set-up, naming the module, and a group
// fails whole without a request.
TEST(NetModule, WithoutItsModuleEveryTransferFailsNamingIt) {
    LoopbackServer server;
    int requests = 0;
    server.Server().Get("/a", [&](const httplib::Request&, httplib::Response& res) {
        ++requests;
        res.set_content("first", "text/plain");
    });
    server.Start();
    ASSERT_EQ(TNetModule(NetModulePath()).Entries(), nullptr);

    const TTransferResult alone = InternetGet(server.Url("/a"), [](std::string_view) {});
    EXPECT_EQ(alone.Failure, TTransferFailure::tfSetup);
    EXPECT_NE(alone.Reason.find("the transfer module could not be loaded: " + NetModulePath()),
              std::string::npos)
        << alone.Reason;

    std::vector<TGroupTransfer> group(2);
    std::vector<std::string> ended;
    for (auto& transfer : group) {
        transfer.Url = server.Url("/a");
        transfer.Sink = [](std::string_view) {};
        transfer.OnEnd = [&ended](TGroupTransfer& t) { ended.push_back(t.Result.Reason); };
    }
    InternetGetGroup(group, 4);
    for (const auto& transfer : group)
        EXPECT_EQ(transfer.Result.Reason, alone.Reason);
    EXPECT_EQ(ended, std::vector<std::string>(2, alone.Reason)); // each told once, when ended
    EXPECT_EQ(requests, 0);
}

} // namespace

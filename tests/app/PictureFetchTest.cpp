// The skin's HTTP pictures are fetched together before the window build; the
// build must still take them in its order with the outcome of a download at
// each step: the same pictures, one request each, the same error at the same
// step, and nothing but committed pictures left in the cache folder.
#include "platform/rtl/Files.h"
#include "support/LoopbackServer.h"
#include "support/WindowHarness.h"

#include <QBuffer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace lurvika;
namespace fs = std::filesystem;

namespace {

// Cache names of this test process only, removed again afterwards: the
// launcher's cache is its program folder, which tests share.
class CacheNames {
public:
    std::string Name(int n) const {
        return "fetch-" + std::to_string(getpid()) + "-" + std::to_string(n) + ".png";
    }
    fs::path Path(int n) const { return fs::path(ProgramFolder()) / Name(n); }
    // Files in the cache folder that carry this process's names. (Temporary
    // files have names of their own, which tests running beside this one
    // share, so they are not looked for here.)
    std::vector<std::string> Left() const {
        std::vector<std::string> left;
        const std::string mark = "fetch-" + std::to_string(getpid()) + "-";
        for (const auto& entry : fs::directory_iterator(ProgramFolder()))
            if (entry.path().filename().string().find(mark) != std::string::npos)
                left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        return left;
    }
    ~CacheNames() {
        for (const std::string& name : Left())
            fs::remove_all(fs::path(ProgramFolder()) / name);
    }
};

// A PNG of n + 1 by 10 pixels: each picture tells by its width which it is.
std::string PngOfWidth(int width) {
    QImage image(width, 10, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Counts the requests per path and the most in flight at once. Each answer
// waits (a bounded while) for another request to come, so that pictures that
// are fetched together overlap however loaded the machine is.
struct PictureServer {
    LoopbackServer Server;
    std::mutex Lock;
    std::condition_variable Changed;
    std::map<std::string, int> Requests;
    int InFlight = 0;
    int MostInFlight = 0;
    int Answered = 0;
    int Expected;
    explicit PictureServer(int expected) : Expected(expected) {
        Server.Server().Get(R"(/p/fetch-\d+-(\d+)\.png)", [this](const httplib::Request& req,
                                                                 httplib::Response& res) {
            {
                std::unique_lock<std::mutex> lock(Lock);
                ++Requests[req.path];
                ++InFlight;
                MostInFlight = std::max(MostInFlight, InFlight);
                Changed.notify_all();
                Changed.wait_for(lock, std::chrono::seconds(5),
                                 [this] { return InFlight >= 2 || Answered + 1 >= Expected; });
                --InFlight;
                ++Answered;
            }
            const int n = std::stoi(req.matches[1].str());
            if (n == 404) {
                res.status = 404;
                return;
            }
            if (n == 415) {
                res.set_content("<html>a page, not a picture</html>", "image/png");
                return;
            }
            res.set_content(PngOfWidth(n + 1), "image/png");
        });
        Server.Start();
    }
};

std::string PictureItems(const LoopbackServer& server, const CacheNames& names,
                         const std::vector<int>& numbers) {
    std::string items;
    for (int n : numbers)
        items += "<TIMAGE><FILENAME>" + server.Url("/p/" + names.Name(n)) + "</FILENAME></TIMAGE>";
    return items;
}

std::vector<int> PictureWidths(const WindowHarness& h) {
    std::vector<int> widths;
    for (const auto& c : h.Description["controls"].toArray())
        if (c.toObject()["kind"] == "image" && c.toObject()["name"].toString().isEmpty())
            widths.push_back(c.toObject()["pictureWidth"].toInt());
    return widths;
}

TEST(PictureFetch, PicturesFetchedTogetherAreBuiltInOrderFromOneRequestEach) {
    PictureServer server(7);
    CacheNames names;
    WindowHarness h;
    h.Build(Skin(PictureItems(server.Server, names, {1, 2, 404, 415, 3, 2, 4, 5})));
    ASSERT_FALSE(h.Error()) << *h.Error();
    // 404 and the page that is no picture are skipped and leave nothing; the
    // second 2 finds the first one's file in the cache.
    EXPECT_EQ(PictureWidths(h), (std::vector<int>{2, 3, 4, 3, 5, 6}));
    for (const auto& [path, count] : server.Requests)
        EXPECT_EQ(count, 1) << path;
    EXPECT_EQ(server.Requests.size(), 7u);
    EXPECT_GE(server.MostInFlight, 2);
    EXPECT_EQ(names.Left(), (std::vector<std::string>{names.Name(1), names.Name(2), names.Name(3),
                                                      names.Name(4), names.Name(5)}));
}

// A cache file that cannot be written stops the build at that picture's own
// step, with the message a download at that step gives, and nothing after it
// enters the cache.
TEST(PictureFetch, UnwritableCacheFileStopsTheBuildAtItsOwnStep) {
    PictureServer server(5);
    CacheNames names;
    // A folder where the third picture's file would go: no one, root included, writes there.
    fs::create_directories(names.Path(3));
    fs::create_directories(names.Path(3) / "keep");

    // The same picture downloaded at its own step, with nothing fetched ahead.
    PictureServer single(1);
    WindowHarness alone;
    alone.Build(Skin(PictureItems(single.Server, names, {3})));
    ASSERT_TRUE(alone.Error());

    WindowHarness h;
    h.Build(Skin(PictureItems(server.Server, names, {1, 2, 3, 4, 5})));
    ASSERT_TRUE(h.Error());
    EXPECT_EQ(*h.Error(), *alone.Error());
    EXPECT_EQ(PictureWidths(h), (std::vector<int>{2, 3}));
    EXPECT_EQ(names.Left(),
              (std::vector<std::string>{names.Name(1), names.Name(2), names.Name(3)}));
}

// Each step waits for its own picture only: the first picture is in the
// cache, and so on screen, while the last is still on its way.
TEST(PictureFetch, EachStepWaitsForItsOwnPictureOnly) {
    CacheNames names;
    LoopbackServer server;
    std::atomic<bool> firstCachedBeforeLastAnswered{false};
    server.Server().Get(
        R"(/p/fetch-\d+-(\d+)\.png)", [&](const httplib::Request& req, httplib::Response& res) {
            const int n = std::stoi(req.matches[1].str());
            if (n == 3) {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!fs::exists(names.Path(1)) && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                firstCachedBeforeLastAnswered = fs::exists(names.Path(1));
            }
            res.set_content(PngOfWidth(n + 1), "image/png");
        });
    server.Start();
    WindowHarness h;
    h.Build(Skin(PictureItems(server, names, {1, 2, 3})));
    ASSERT_FALSE(h.Error()) << *h.Error();
    EXPECT_TRUE(firstCachedBeforeLastAnswered);
    EXPECT_EQ(PictureWidths(h), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(server.Requests(), 3);
}

} // namespace

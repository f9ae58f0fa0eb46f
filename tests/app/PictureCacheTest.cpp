// Pictures that arrive damaged over HTTP never reach the cache, so that a
// later start asks again instead of failing on the same file for ever.

#include "data/FunctionsGetData.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Graphics.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "support/WindowHarness.h"

#include <QBuffer>
#include <QImage>
#include <array>
#include <filesystem>
#include <gtest/gtest.h>

using namespace lurvika;

namespace {

std::string PictureBytes(const char* format = "PNG") {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(200, 100, 50));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

std::string PngBytes() {
    return PictureBytes();
}

std::uint32_t Crc32(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A gzip stream of `data` in stored (uncompressed) deflate blocks: what a
// server sends when it gzips a picture on the way out.
std::string Gzip(const std::string& data) {
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    auto put16 = [&out](std::size_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
    };
    auto put32 = [&put16](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    std::size_t at = 0;
    do {
        const std::size_t n = std::min<std::size_t>(data.size() - at, 65535);
        out += static_cast<char>(at + n == data.size() ? 1 : 0); // last block?
        put16(n);
        put16(~n & 0xFFFF);
        out.append(data, at, n);
        at += n;
    } while (at < data.size());
    put32(Crc32(data));
    put32(static_cast<std::uint32_t>(data.size()));
    return out;
}

class PictureCacheTest : public testing::Test {
protected:
    void SetUp() override {
        EnvApplication = TEnvApplication{};
        EnvApplication.PictureCheck = &CanReadDownloadedPicture;
        const std::string png = PngBytes();
        auto& s = FServer.Server();
        // One answer per connection: a body without a length ends when the
        // connection closes, not after the keep-alive wait.
        s.set_keep_alive_max_count(1);
        s.Get("/whole.png", [png](const httplib::Request&, httplib::Response& res) {
            res.set_content(png, "image/png");
        });
        s.Get("/png-named.gif", [png](const httplib::Request&, httplib::Response& res) {
            res.set_content(png, "image/gif");
        });
        s.Get("/page.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>a page, not a picture</html>", "image/png");
        });
        // No length announced: the connection's end is the body's end, and
        // a server that stops halfway looks like a whole answer.
        s.Get("/cut.png", [png](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider("image/png", [png](size_t offset, httplib::DataSink& sink) {
                if (offset == 0)
                    sink.write(png.data(), png.size() / 2);
                sink.done();
                return true;
            });
        });
        const std::string jpeg = PictureBytes("JPEG");
        s.Get("/whole.jpg", [jpeg](const httplib::Request&, httplib::Response& res) {
            res.set_content(jpeg, "image/jpeg");
        });
        s.Get("/cut.jpg", [jpeg](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider("image/jpeg", [jpeg](size_t offset, httplib::DataSink& sink) {
                if (offset == 0)
                    sink.write(jpeg.data(), jpeg.size() - 10); // inside its picture data
                sink.done();
                return true;
            });
        });
        s.Get("/gzipped.png", [png](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Encoding", "gzip");
            res.set_content(Gzip(png), "image/png");
        });
        s.Get("/lurvika-test-cut-background.png", [png](const httplib::Request&,
                                                        httplib::Response& res) {
            res.set_content_provider("image/png", [png](size_t offset, httplib::DataSink& sink) {
                if (offset == 0)
                    sink.write(png.data(), 60);
                sink.done();
                return true;
            });
        });
        FServer.Start();
    }
    void TearDown() override { EnvApplication = TEnvApplication{}; }

    LoopbackServer FServer;
    TempDir FCache;
};

TEST_F(PictureCacheTest, OnlyAPictureThatCanBeReadIsCached) {
    const std::string png = PngBytes();
    const std::string jpeg = PictureBytes("JPEG");
    struct {
        const char* name;
        bool cached;
        std::string body = {}; // what the cache holds then
    } const cases[] = {
        {"whole.png", true, png},
        {"png-named.gif", true, png}, // an item image: read as PNG
                                      // whatever its name
        {"whole.jpg", true, jpeg},
        {"page.png", false},
        {"cut.png", false},
        {"cut.jpg", false}, // its reader would show it, the missing part grey
        {"gzipped.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnsiString location = FServer.Url(std::string("/") + c.name);
        const int before = FServer.Requests();
        EXPECT_EQ(ResolveResource(location, FCache.DriveForm()), c.cached);
        EXPECT_EQ(std::filesystem::exists(FCache.File(c.name)), c.cached);
        if (c.cached) {
            EXPECT_EQ(ReadFile(FCache.File(c.name)), c.body);
        }
        // A refused picture is asked for again next time.
        location = FServer.Url(std::string("/") + c.name);
        ResolveResource(location, FCache.DriveForm());
        EXPECT_EQ(FServer.Requests(), before + (c.cached ? 1 : 2));
    }
    EXPECT_EQ(FCache.Listing(), "png-named.gif whole.jpg whole.png");
}

TEST_F(PictureCacheTest, TheLauncherWindowChecksWhatItDownloads) {
    // The window build itself caches in the program folder.
    const std::string cached = ProgramFolder() + "/lurvika-test-cut-background.png";
    std::filesystem::remove(cached);
    WindowHarness h;
    h.Build("<MASTER><LURVIKA><BACKGROUND><IMAGE><FILENAME>" +
            FServer.Url("/lurvika-test-cut-background.png") +
            "</FILENAME></IMAGE></BACKGROUND></LURVIKA></MASTER>");
    const bool leftBehind = std::filesystem::exists(cached);
    std::filesystem::remove(cached);
    EXPECT_FALSE(leftBehind);
    EXPECT_EQ(h.Error(), std::nullopt); // no picture: no error, the background hidden
    EXPECT_FALSE(h.Control("BackGroundImg")["visible"].toBool());
}

} // namespace

// A first start that downloads a skin's 50 pictures against the cached start
// after it: whole lurvika-render processes, each started from a folder of its
// own (its program folder, and so its picture cache), against a loopback
// server that answers at once and one that adds 20 ms to every answer.
//
// usage: bench_picture_fetch RENDER [RUNS] [OTHER_RENDER...]
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kPictures = 50;

double RunMs(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0]);
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_picture_fetch RENDER [RUNS] [OTHER_RENDER...]\n");
        return 2;
    }
    std::vector<std::string> renders{argv[1]};
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    for (int i = 3; i < argc; ++i)
        renders.emplace_back(argv[i]);
    const std::string picture = ReadFile(LURVIKA_EXAMPLES_DIR "/logo.png");

    for (const int delayMs : {0, 20}) {
        LoopbackServer server;
        server.Server().set_keep_alive_max_count(1000);
        // As web servers do: an answer's head and body leave without waiting
        // for the client's acknowledgement, which on a reused connection
        // would otherwise hold every answer back by the delayed-ACK time.
        server.Server().set_tcp_nodelay(true);
        server.Server().Get(R"(/pics/(\w+)\.png)",
                            [&](const httplib::Request&, httplib::Response& res) {
                                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                                res.set_content(picture, "image/png");
                            });
        server.Start();
        std::string skin = "<MASTER><LURVIKA><WIDTH>800</WIDTH><HEIGHT>600</HEIGHT>";
        for (int i = 0; i < kPictures; ++i)
            skin += "<TIMAGE><FILENAME>" + server.Url("/pics/p" + std::to_string(i) + ".png") +
                    "</FILENAME><LEFT>" + std::to_string(i * 15) + "</LEFT></TIMAGE>";
        skin += "</LURVIKA></MASTER>";

        std::map<std::size_t, std::vector<double>> first, cached;
        for (int run = 0; run < runs; ++run) {
            for (std::size_t r = 0; r < renders.size(); ++r) {
                TempDir dir;
                dir.Write("skin.xml", skin);
                const std::string copy = dir.File("lurvika-render");
                std::filesystem::copy_file(renders[r], copy);
                const std::vector<std::string> command{copy, "/CONF:skin.xml", "/BCONF:skin.xml"};
                first[r].push_back(RunMs(command));
                cached[r].push_back(RunMs(command));
            }
        }
        std::printf("%d pictures, server adding %d ms per answer, median of %d runs:\n", kPictures,
                    delayMs, runs);
        for (std::size_t r = 0; r < renders.size(); ++r)
            std::printf("  %-50s first start %7.0f ms, cached start %5.0f ms: %.2fx\n",
                        renders[r].c_str(), Median(first[r]), Median(cached[r]),
                        Median(first[r]) / Median(cached[r]));
    }
    return 0;
}

// A child that misbehaves as LURVIKA_HOSTILE says, for the bounded-child
// tests and as a stand-in for a metafile helper that a file broke.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    const char* env = std::getenv("LURVIKA_HOSTILE");
    const std::string mode = env != nullptr ? env : (argc > 1 ? argv[1] : "");
    if (mode == "echo") { // its arguments, one a line, and a word on stderr
        for (int i = 1; i < argc; ++i)
            std::printf("%s\n", argv[i]);
        std::fputs("fine\n", stderr);
        return 0;
    }
    if (mode == "fail") {
        std::fputs("it is not what it claims\nmore\n", stderr);
        return 1;
    }
    if (mode == "crash") {
        std::raise(SIGSEGV);
        return 0;
    }
    if (mode == "spin") { // CPU without end
        volatile unsigned long counter = 0;
        for (;;)
            counter = counter + 1;
    }
    if (mode == "sleep") { // no CPU, no output, no end
        for (;;)
            pause();
    }
    if (mode == "quiet-sleep") { // closes its output, then never ends
        close(1);
        close(2);
        for (;;)
            pause();
    }
    if (mode == "flood") {
        const std::vector<char> block(1 << 16, 'x');
        for (;;)
            if (std::fwrite(block.data(), 1, block.size(), stdout) != block.size())
                return 3;
    }
    if (mode == "hog") { // asks for 2 GiB and touches it
        const std::size_t size = std::size_t{2} << 30;
        char* p = static_cast<char*>(std::malloc(size));
        if (p == nullptr) {
            std::fputs("no memory\n", stderr);
            return 4;
        }
        for (std::size_t i = 0; i < size; i += 4096)
            p[i] = 1;
        std::printf("%d\n", p[size - 4096]);
        return 0;
    }
    if (mode == "svg") { // a well-behaved metafile helper drawing a red square
        std::printf("20 10\n<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                    "<rect width='20' height='10' fill='#ff0000'/></svg>");
        return 0;
    }
    return 2;
}

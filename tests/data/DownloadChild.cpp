// Downloads under a file size limit, for the test of a failed write: the
// limit must hold in a process of its own, and a fresh program is the one
// safe place to run libcurl in a child of a test that serves HTTP from
// another thread.
//   lurvika_download_child URL FILE LIMIT
// Exit code: 0 when the download raised EInOutError with EFBIG, 1 when it
// raised nothing, 2 for another error, 3 for wrong use.
#include "data/FunctionsHttp.h"
#include "platform/rtl/Exceptions.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

int main(int argc, char** argv) {
    if (argc != 4)
        return 3;
    // Past the limit a write fails with EFBIG instead of killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlim_t bytes = std::strtoull(argv[3], nullptr, 10);
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 3;
    try {
        lurvika::HttpDownloadFile(argv[1], argv[2]);
    } catch (const lurvika::EInOutError& e) {
        return e.ErrorCode() == EFBIG ? 0 : 2;
    } catch (...) {
        return 2;
    }
    return 1;
}

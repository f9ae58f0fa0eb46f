/*
 * Scans the command line for the two information options, prints the first one found to standard
 * output and turns the outcome of the flush into the exit code; every other argument is passed
 * over.
 */
#include "platform/rtl/InfoOptions.h"

#include <cstdio>
#include <cstring>

#ifndef LURVIKA_VERSION
#error "LURVIKA_VERSION must be defined by the build"
#endif

namespace lurvika {

const char* const ProgramVersion = LURVIKA_VERSION;

std::optional<int> AnswerInfoOption(int argc, char** argv, std::string_view program,
                                    std::string_view help) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%.*s %s\n", static_cast<int>(program.size()), program.data(),
                        ProgramVersion);
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::fwrite(help.data(), 1, help.size(), stdout);
        } else {
            // Arguments other than the two options are skipped, so either option may stand
            // anywhere on the line.
            continue;
        }
        // A closed or full standard output is a failure the caller must see.
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    return std::nullopt;
}

} // namespace lurvika

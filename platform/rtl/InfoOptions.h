#pragma once

#include <optional>
#include <string_view>

namespace lurvika {

// The version of the whole program set, fixed by the build.
extern const char* const ProgramVersion;

// Answers --version ("PROGRAM VERSION") and --help (`help`) on standard
// output, as packaging tools and users expect of any Linux program. Called
// before anything opens a window, so that both work without a display. Gives
// the exit code when one of the two was given and answered, nullopt
// otherwise; the first of them on the command line wins.
std::optional<int> AnswerInfoOption(int argc, char** argv, std::string_view program,
                                    std::string_view help);

} // namespace lurvika

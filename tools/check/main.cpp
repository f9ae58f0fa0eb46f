// lurvika-check: tells a skin author, with line numbers, what the launcher
// will silently ignore in a skin document (warnings) and where it will stop
// building the window (errors). Exit code: 0 without errors, 1 with errors,
// 2 when the file cannot be read.
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/InfoOptions.h"
#include "tools/check/SkinCheck.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kHelp =
    "Usage: lurvika-check SKIN.xml\n"
    "Lists, with line numbers, what the launcher will silently ignore in a skin\n"
    "document (warnings) and where it will stop building its window (errors).\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Exit status: 0 without errors, 1 when an error is found, 2 when the file\n"
    "cannot be read. See lurvika-check(1).\n";

} // namespace

int main(int argc, char** argv) {
    if (const auto answered = lurvika::AnswerInfoOption(argc, argv, "lurvika-check", kHelp))
        return *answered;
    if (argc != 2) {
        std::fprintf(stderr, "usage: lurvika-check SKIN.xml\n");
        return 2;
    }
    const std::string file = argv[1];
    std::string text;
    try {
        if (!lurvika::FileExists(file))
            throw lurvika::Exception("no such file");
        lurvika::TFileReader reader(file);
        reader.AppendTo(text);
        reader.Close();
    } catch (const lurvika::Exception& e) {
        std::fprintf(stderr, "lurvika-check: %s: %s\n", file.c_str(), e.Message().c_str());
        return 2;
    }
    int errors = 0, warnings = 0;
    for (const lurvika::TFinding& f : lurvika::CheckSkin(text)) {
        const bool error = f.Severity == lurvika::TFinding::Error;
        (error ? errors : warnings)++;
        std::printf("%s:%d: %s: %s\n", file.c_str(), f.Line, error ? "error" : "warning",
                    f.Message.c_str());
    }
    std::printf("%d errors, %d warnings\n", errors, warnings);
    return errors > 0 ? 1 : 0;
}

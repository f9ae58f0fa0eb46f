// lurvika-check: tells a skin author, with line and column, what the
// launcher will silently ignore in a skin document (warnings) and where it
// will stop building the window (errors). It loads the document through the
// launcher's own retrieval. Exit code: 0 without errors, 1 with errors, 2
// when no document could be read or the command line is wrong.
#include "data/FunctionsCommon.h"
#include "data/FunctionsGetData.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/InfoOptions.h"
#include "tools/check/SkinCheck.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kHelp =
    "Usage: lurvika-check [--online] [--format=text|json] SKIN.xml\n"
    "       lurvika-check [--online] [--format=text|json] /CONF:LOCATION [/BCONF:LOCATION]\n"
    "Reads a skin document the way the launcher does and lists, with line and\n"
    "column, what the launcher will silently ignore (warnings) and where it will\n"
    "stop building its window (errors): values it cannot read, unknown elements,\n"
    "pictures that are missing or not of their format, programs it cannot find.\n"
    "\n"
    "  SKIN.xml           a skin file, as a path of this system\n"
    "  /CONF:, /BCONF:    the skin's locations, exactly as given to lurvika: the\n"
    "                     document that the launcher would use is checked\n"
    "  --online           also ask the servers of HTTP pictures for them\n"
    "  --format=json      print the findings as JSON\n"
    "  --help             print this help and exit\n"
    "  --version          print the version and exit\n"
    "\n"
    "Relative picture locations are looked for in this program's folder, as the\n"
    "launcher looks in its own. QT_LOGGING_RULES='lurvika.*.debug=true' shows\n"
    "every load. Exit status: 0 without errors, 1 when an error is found, 2 when\n"
    "no skin document can be read. See lurvika-check(1).\n";

int Usage(const char* problem) {
    std::fprintf(stderr,
                 "lurvika-check: %s\nusage: lurvika-check [--online] [--format=text|json] "
                 "SKIN.xml | /CONF:LOCATION [/BCONF:LOCATION]\n",
                 problem);
    return 2;
}

// A host path in the launcher's drive form: Z:\ is the root of the file system.
std::string DriveFormOf(const std::string& hostPath) {
    std::string path = std::filesystem::absolute(hostPath).lexically_normal().string();
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return "Z:" + path;
}

} // namespace

int main(int argc, char** argv) {
    using lurvika::UpperCaseAscii;
    if (const auto answered = lurvika::AnswerInfoOption(argc, argv, "lurvika-check", kHelp))
        return *answered;
    lurvika::TCheckOptions options;
    bool json = false;
    std::vector<std::string> launcherParameters{argv[0]};
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--online")
            options.Online = true;
        else if (arg == "--format=json")
            json = true;
        else if (arg == "--format=text")
            json = false;
        else if (arg.starts_with("--"))
            return Usage("unknown option");
        else if (UpperCaseAscii(arg.substr(0, 6)) == "/CONF:" ||
                 UpperCaseAscii(arg.substr(0, 7)) == "/BCONF:")
            launcherParameters.push_back(arg);
        else if (file.empty())
            file = arg;
        else
            return Usage("one skin at a time");
    }
    if (!file.empty() && launcherParameters.size() > 1)
        return Usage("give either a file or /CONF: and /BCONF:");
    if (file.empty() && launcherParameters.size() == 1)
        return Usage("no skin given");

    // The document comes through the launcher's own retrieval, so that it is
    // read with the same expansion, the same location rules and the same
    // removal of line feeds and tabs.
    using namespace lurvika;
    AnsiString text;
    TLoadReport served;
    std::string name = file;
    try {
        if (!file.empty()) {
            // A file given to this program is a path of this system; one that
            // is not there may still be a launcher location (a URL, a share).
            const std::string location = FileExists(file) ? DriveFormOf(file) : file;
            if (!LoadText(location, "", text, served)) {
                std::fprintf(stderr, "lurvika-check: %s: %s\n", file.c_str(),
                             served.Failure.c_str());
                return 2;
            }
        } else {
            ReadCommandLine(launcherParameters);
            if (!LoadConfiguration(EnvApplication.ConfigLocation,
                                   EnvApplication.BackupConfigLocation, DefaultConfigUrl, "", 3,
                                   100, text, served)) {
                std::fprintf(stderr, "lurvika-check: no skin document could be retrieved\n");
                return 2;
            }
            name = served.Source;
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "lurvika-check: %s: %s\n",
                     (file.empty() ? served.Source : file).c_str(), e.Message().c_str());
        return 2;
    }

    // Positions are given in the document as written: a file is read again
    // as it stands, and mapped across what the launcher removed.
    TSkinSource source = TSkinSource::FromText(name, text);
    if (served.Kind != TLocationKind::lkHttp) {
        try {
            std::string raw;
            TFileReader reader(served.Source);
            reader.AppendTo(raw);
            reader.Close();
            TSkinSource asWritten = TSkinSource::FromFile(name, std::move(raw));
            if (asWritten.Text == text)
                source = std::move(asWritten);
        } catch (const Exception&) {
            // Changed or gone since: positions count in the text as read.
        }
    }
    if (file.empty() && !json)
        std::fprintf(stderr, "lurvika-check: checking %s\n", served.Source.c_str());

    const std::vector<TFinding> findings = CheckSkin(source, options);
    if (json) {
        std::fputs(FindingsAsJson(name, served.Source, findings).c_str(), stdout);
    } else {
        for (const TFinding& f : findings)
            std::fputs(FormatFinding(name, f).c_str(), stdout);
        std::printf("%s\n", SummarizeFindings(findings).c_str());
    }
    for (const TFinding& f : findings)
        if (f.Severity == TFinding::Error)
            return 1;
    return 0;
}

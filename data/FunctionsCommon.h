#pragma once

#include "data/FunctionsHttp.h"
#include "platform/rtl/AnsiStrings.h"

#include <string>
#include <vector>

namespace lurvika {

class TPictureFetch;

// The launcher's run-time settings and the skin document once fetched.
struct TEnvApplication {
    AnsiString ConfigLocation;       // last /CONF: value, expanded
    AnsiString BackupConfigLocation; // last /BCONF: value, expanded
    AnsiString ConfigText;           // the skin document as retrieved at start
    // The skin's pictures fetched ahead, while the window build runs; else null.
    TPictureFetch* PictureFetch = nullptr;
    AnsiString ConfigSource;         // the file or URL it came from; empty when none served
    // Whether a downloaded picture can be shown, set by the program that
    // shows pictures (this library reads none); unset, every picture is kept.
    TDownloadCheck PictureCheck;
};

// The one value of the settings for the whole run.
extern TEnvApplication EnvApplication;

// Sets ConfigLocation and BackupConfigLocation of EnvApplication from the
// program's own parameters.
void ReadCommandLine();

// The same from given parameters; element 0, the program's path, is skipped.
void ReadCommandLine(const std::vector<std::string>& parameters);

} // namespace lurvika

/*
 * Starts the programs of launch links through a TProcessLayer and expands %NAME% environment
 * references in text. Each shorter overload builds a TSystemProcessLayer and hands it to the layer
 * overload, and both kinds of start use the record from StartupFor. A failed detached start is
 * logged to lcLaunch and returned as false, while a failed waiting start goes through
 * RaiseLastOSError.
 */
#include "launch/FunctionsSys.h"

#include "platform/log/Diagnostics.h"
#include "platform/proc/ProcessCreation.h"
#include "platform/rtl/Environment.h"
#include "platform/rtl/Exceptions.h"

#include <cstring>
#include <string>

namespace lurvika {

namespace {

// The start-up record of both routines: only the show value is the caller's,
// cut to its low 16 bits.
TStartupInfo StartupFor(std::int32_t showWindow) {
    TStartupInfo startup;
    startup.cb = 68;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow =
        static_cast<std::uint16_t>(static_cast<std::uint32_t>(showWindow) & 0xFFFF);
    return startup;
}

} // namespace

bool RunProcess(const AnsiString& CommandLine, std::int32_t ShowWindow) {
    TSystemProcessLayer layer;
    return RunProcess(CommandLine, ShowWindow, layer);
}

bool RunProcess(const AnsiString& CommandLine, std::int32_t ShowWindow, TProcessLayer& layer) {
    TProcessInformation info;
    const int error =
        layer.CreateProcess(CommandLine, CREATE_NEW_CONSOLE, StartupFor(ShowWindow), info);
    // Nothing on the screen says that a click started nothing.
    if (error != 0)
        qCWarning(lcLaunch).noquote()
            << LogText("could not start " + Quoted(CommandLine) + ": " + std::strerror(error));
    return error == 0;
}

bool RunProcessAndWait(const AnsiString& CommandLine, std::int32_t ShowWindow,
                       std::uint32_t& ExitCode) {
    TSystemProcessLayer layer;
    return RunProcessAndWait(CommandLine, ShowWindow, ExitCode, layer);
}

bool RunProcessAndWait(const AnsiString& CommandLine, std::int32_t ShowWindow,
                       std::uint32_t& ExitCode, TProcessLayer& layer) {
    TProcessInformation info;
    if (const int error =
            layer.CreateProcess(CommandLine, NORMAL_PRIORITY_CLASS, StartupFor(ShowWindow), info))
        RaiseLastOSError(error);
    // Reached only after a successful start; Wait blocks until the child has ended.
    ExitCode = info.Wait();
    return ExitCode == 0;
}

void RaiseLastOSError(int errorCode) {
    // Code 0 has no system text, so a fixed message is used; any other code is put in the message
    // with strerror's text and kept in the EOSError.
    if (errorCode == 0)
        throw EOSError("A call to an operating system function failed", 0);
    throw EOSError("System error. Code: " + std::to_string(errorCode) + ". " +
                       std::strerror(errorCode),
                   static_cast<std::uint32_t>(errorCode));
}

AnsiString ExpandEnvVars(std::string_view text) {
    AnsiString result(text);
    // Example: "%HOME%/x" with HOME set to "/h" turns the pair "%HOME%" into "/h", giving "/h/x",
    // and the next pass finds no "%" and stops; a lone "%" also ends the loop.
    for (int pass = 0; pass < kExpandMaxPasses && !result.empty(); ++pass) {
        const std::size_t first = result.find('%');
        if (first == AnsiString::npos)
            break;
        const std::size_t second = result.find('%', first + 1);
        if (second == AnsiString::npos)
            break;
        const AnsiString pair = result.substr(first, second - first + 1);
        // The pair always holds both "%", so the size never wraps; in "100% of %X%" the name taken
        // is " of ".
        const std::string_view name = std::string_view(pair).substr(1, pair.size() - 2);
        const AnsiString value = GetEnvironmentVariable(name).value_or(AnsiString());
        // A false result from ReplaceAllIgnoreCase stops expansion and returns the text as it then
        // stands.
        if (!ReplaceAllIgnoreCase(result, pair, value, kExpandMaxLength))
            break;
    }
    return result;
}

} // namespace lurvika

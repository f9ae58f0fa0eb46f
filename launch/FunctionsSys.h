#pragma once

#include "platform/rtl/AnsiStrings.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lurvika {

class TProcessLayer;

// Starts `CommandLine` detached and returns at once; true when it started.
// Raises nothing.
bool RunProcess(const AnsiString& CommandLine, std::int32_t ShowWindow);
bool RunProcess(const AnsiString& CommandLine, std::int32_t ShowWindow, TProcessLayer& layer);

// Starts `CommandLine`, waits until it has ended and gives its exit code;
// true when that is 0. A start that fails raises EOSError with the code.
bool RunProcessAndWait(const AnsiString& CommandLine, std::int32_t ShowWindow,
                       std::uint32_t& ExitCode);
bool RunProcessAndWait(const AnsiString& CommandLine, std::int32_t ShowWindow,
                       std::uint32_t& ExitCode, TProcessLayer& layer);

// The operating-system error for a failed call: its code and the system's text.
[[noreturn]] void RaiseLastOSError(int errorCode);

// Expansion stops after this many passes, or before a pass that would make
// the text longer than kExpandMaxLength, and gives the text as it then
// stands: a variable whose value names itself cannot hang the launcher or
// exhaust its memory.
inline constexpr int kExpandMaxPasses = 64;
inline constexpr std::size_t kExpandMaxLength = std::size_t{1} << 20;

// Replaces %NAME% pairs by the values of the environment variables so named
// (undefined ones by the empty text). The first "%" always pairs with the
// next; each pass replaces every occurrence of that pair, letters compared
// without regard to case, then the search starts over from the beginning.
AnsiString ExpandEnvVars(std::string_view text);

} // namespace lurvika

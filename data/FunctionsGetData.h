#pragma once

#include "platform/rtl/AnsiStrings.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace lurvika {

class TSleeper;

// The forms a location can take.
enum class TLocationKind : std::uint8_t {
    lkRelative = 1, // none of the others: a path relative to the program folder
    lkDrive = 2,    // a letter, a colon and a backslash
    lkUnc = 3,      // two backslashes: a network path
    lkHttp = 4,     // "HTTP:"
    lkHttps = 5,    // "HTTPS:"
    lkFtp = 6,      // "FTP:"
};

// The built-in location of the skin document, fixed when the program is built.
extern const char* const DefaultConfigUrl;

TLocationKind GetLocationKind(const AnsiString& Location);

// The kind in words, for messages: "a file relative to the program folder".
std::string_view DescribeLocationKind(TLocationKind kind);

// The file a relative location names: the program folder, one backslash and
// the location (whose own leading backslash stands for that one).
AnsiString RelativeToProgramFolder(const AnsiString& location);

// Why a local path names no file: "no such file /x/y", "a folder, not a
// file", or a drive letter that names nothing here.
std::string DescribeMissingFile(std::string_view path);

// A file's text as the launcher reads it: every line feed and tab removed.
void RemoveLineFeedsAndTabs(AnsiString& text);

// Turns a location into the path of a local file. `Location` is replaced by
// its expansion and then, for a relative path or an HTTP URL, by the full
// path or the cache path; the result tells whether a file is there. An HTTP
// resource is downloaded once into `CacheFolder` (the program folder when
// empty) and taken from there on every later call.
bool ResolveResource(AnsiString& Location, const AnsiString& CacheFolder);

// Whether ResolveResource, given `Location` and `CacheFolder`, would download
// a file: an HTTP location whose cache file is not there yet. Then `Url` is
// the URL and `CachePath` the file it would be downloaded into.
bool FindPictureDownload(AnsiString Location, const AnsiString& CacheFolder, AnsiString& Url,
                         AnsiString& CachePath);

// Loads a text from a file or an HTTP URL (with `UrlSuffix` appended to
// URLs only). A file text loses every line feed and tab; it is appended to
// `Text`. An existing file that cannot be read raises EInOutError.
bool LoadText(AnsiString Location, const AnsiString& UrlSuffix, AnsiString& Text);

// What one load found, for the diagnostics and the skin checker.
struct TLoadReport {
    AnsiString Expanded; // the location after %NAME% expansion
    TLocationKind Kind = TLocationKind::lkRelative;
    AnsiString Source;   // the file path or the URL that was read or tried
    std::string Failure; // why nothing was loaded; empty after a success
};

// LoadText, also telling what it tried and why it failed.
bool LoadText(AnsiString Location, const AnsiString& UrlSuffix, AnsiString& Text,
              TLoadReport& Report);

// Loads one location: LoadText in the launcher, a recording fake in tests.
using TTextLoader =
    std::function<bool(const AnsiString& location, const AnsiString& urlSuffix, AnsiString& text)>;

// The time the whole retrieval of the skin document may take: every
// transfer has its own deadline, but eight of them in a row would hold the
// hidden window far too long.
inline constexpr std::chrono::minutes kConfigurationBudget{5};

// Retrieves the skin document: RetryCount + 1 attempts, each trying the
// primary and then the backup location (an empty one replaced by
// `DefaultLocation`), with a pause of RetryPauseMs after every failed attempt.
// Once kConfigurationBudget has passed, no further load or pause is begun.
bool LoadConfiguration(AnsiString PrimaryLocation, AnsiString BackupLocation,
                       const AnsiString& DefaultLocation, const AnsiString& UrlSuffix,
                       std::int32_t RetryCount, std::int32_t RetryPauseMs, AnsiString& Text);

// The same, also telling which load served the text (its report); the
// report is empty when every load failed.
bool LoadConfiguration(AnsiString PrimaryLocation, AnsiString BackupLocation,
                       const AnsiString& DefaultLocation, const AnsiString& UrlSuffix,
                       std::int32_t RetryCount, std::int32_t RetryPauseMs, AnsiString& Text,
                       TLoadReport& Served);

// The same with the loader, the pauses and the clock supplied by the caller.
bool LoadConfiguration(AnsiString PrimaryLocation, AnsiString BackupLocation,
                       const AnsiString& DefaultLocation, const AnsiString& UrlSuffix,
                       std::int32_t RetryCount, std::int32_t RetryPauseMs, AnsiString& Text,
                       const TTextLoader& load, TSleeper& sleeper);

} // namespace lurvika

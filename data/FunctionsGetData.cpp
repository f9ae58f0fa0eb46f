/*
 * Turns skin and picture locations into local files or loaded text. Each location is first
 * expanded from environment variables and then sorted by its prefix into a relative path, a drive
 * path, a network path, or an HTTP, HTTPS or FTP URL. Local kinds are checked on disk. An HTTP
 * picture is looked up in a cache folder and downloaded there when it is missing. HTTPS and FTP
 * locations are refused. ResolveResource adds log lines around the resolution. LoadConfiguration
 * tries a primary and a backup location in turns, with retries, pauses and an overall time budget,
 * through a loader and a sleeper that callers can replace.
 */
#include "data/FunctionsGetData.h"

#include "data/FunctionsCommon.h"
#include "data/FunctionsHttp.h"
#include "launch/FunctionsSys.h"
#include "platform/log/Diagnostics.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Sleeper.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <set>
#include <utility>

#ifndef LURVIKA_DEFAULT_CONFIG_URL
#error "LURVIKA_DEFAULT_CONFIG_URL must be defined by the build"
#endif

namespace lurvika {

const char* const DefaultConfigUrl = LURVIKA_DEFAULT_CONFIG_URL;

namespace {

// A cache name must name a file directly inside the cache folder.
bool IsSafeCacheName(const AnsiString& name) {
    // Rejects "." and "..", plus any name holding a backslash (the folder separator in these
    // paths) or a colon (a drive letter), since either could reach outside the cache folder.
    return name != "." && name != ".." && name.find_first_of("\\:") == AnsiString::npos;
}

// An installed copy's program folder belongs to the administrator, who may
// ship pictures there (looked for first); what a user downloads goes to that
// user's own cache folder, private to them.
AnsiString UserCachePath(const AnsiString& name) {
    const std::string folder = UserCacheFolder();
    // The user's cache folder is created with mode 0700, so only its owner can read or write it.
    CreateFolders(folder, 0700);
    return folder + '/' + name;
}

// The cache folder that `CacheFolder` names (the program folder when empty),
// expanded, with its trailing backslash.
AnsiString CacheFolderOf(const AnsiString& CacheFolder) {
    AnsiString cacheFolder = ExpandEnvVars(CacheFolder.empty() ? ProgramFolder() : CacheFolder);
    // A backslash is appended when missing, so that folder plus name joins correctly: "C:\cache"
    // becomes "C:\cache\". An empty expansion becomes "\".
    if (cacheFolder.empty() || cacheFolder.back() != '\\')
        cacheFolder += '\\';
    return cacheFolder;
}

// Where the cache file of an HTTP location is looked for, and is put when it
// has to be downloaded.
struct TCacheLookup {
    AnsiString Path;
    bool Refused = false; // the name would not name a file in the cache folder
    bool Found = false;   // the file is there
};

// Looks in the given folder, or the program folder when none is given. Only when no folder was
// given, the file is absent there and the program folder is not writable does it switch to the
// user's cache. Path then names the user cache whether or not the file is found, so a download
// lands there. A refused name returns before any disk check, with Path still set to the would-be
// file.
TCacheLookup LookUpCache(const AnsiString& url, const AnsiString& CacheFolder) {
    TCacheLookup lookup;
    const AnsiString name = UrlFileName(url);
    lookup.Path = CacheFolderOf(CacheFolder) + name;
    if (!IsSafeCacheName(name)) {
        lookup.Refused = true;
        return lookup;
    }
    lookup.Found = FileExists(lookup.Path);
    if (!lookup.Found && CacheFolder.empty() && !FolderWritable(ProgramFolder())) {
        lookup.Path = UserCachePath(name);
        lookup.Found = FileExists(lookup.Path);
    }
    return lookup;
}

void ReadWholeFile(const AnsiString& path, AnsiString& text) {
    TFileReader file(path);
    file.AppendTo(text);
    file.Close();
    RemoveLineFeedsAndTabs(text);
}

std::uintmax_t FileSize(const AnsiString& path) {
    std::error_code error;
    const std::optional<std::string> host = HostPath(path);
    // Yields 0 when the path has no host form or the size cannot be read, for instance when the
    // file is missing.
    const std::uintmax_t size = host ? std::filesystem::file_size(*host, error) : 0;
    return error ? 0 : size;
}

} // namespace

AnsiString RelativeToProgramFolder(const AnsiString& location) {
    AnsiString path = ProgramFolder();
    // A backslash is put between folder and location unless the location already starts with one.
    // An empty location gives the folder plus a backslash.
    if (location.empty() || location.front() != '\\')
        path += '\\';
    return path + location;
}

void RemoveLineFeedsAndTabs(AnsiString& text) {
    std::erase_if(text, [](char c) { return c == '\n' || c == '\t'; });
}

std::string_view DescribeLocationKind(TLocationKind kind) {
    switch (kind) {
    case TLocationKind::lkRelative:
        return "a path relative to the program folder";
    case TLocationKind::lkDrive:
        return "a drive path";
    case TLocationKind::lkUnc:
        return "a network path";
    case TLocationKind::lkHttp:
        return "an HTTP URL";
    case TLocationKind::lkHttps:
        return "an HTTPS URL, which the launcher never fetches";
    case TLocationKind::lkFtp:
        return "an FTP URL, which the launcher never fetches";
    }
    return "a location";
}

std::string DescribeMissingFile(std::string_view path) {
    const std::optional<std::string> host = HostPath(path);
    if (!host)
        return "the drive letter of " + std::string(path) + " names no folder here (only Z: does)";
    std::error_code error;
    if (std::filesystem::is_directory(*host, error))
        return "a folder, not a file: " + *host;
    return "no such file: " + *host;
}

TLocationKind GetLocationKind(const AnsiString& Location) {
    const std::string upper = UpperCaseAscii(Location);
    const std::string_view s = upper;
    if (s.starts_with("HTTP:"))
        return TLocationKind::lkHttp;
    if (s.starts_with("HTTPS:"))
        return TLocationKind::lkHttps;
    if (s.starts_with("FTP:"))
        return TLocationKind::lkFtp;
    if (s.starts_with("\\\\"))
        return TLocationKind::lkUnc;
    if (s.size() >= 3 && s[0] >= 'A' && s[0] <= 'Z' && s[1] == ':' && s[2] == '\\')
        return TLocationKind::lkDrive;
    return TLocationKind::lkRelative;
}

namespace {

// ResolveResource's steps, also telling why a location gave no file and how
// a file was found.
bool ResolveReporting(AnsiString& Location, const AnsiString& CacheFolder, std::string& failure,
                      std::string& found) {
    // Expansion comes first, so an environment variable can supply a location of any kind.
    Location = ExpandEnvVars(Location);
    const TLocationKind kind = GetLocationKind(Location);
    switch (kind) {
    case TLocationKind::lkRelative:
        Location = RelativeToProgramFolder(Location);
        // A relative location is made absolute and then checked on disk exactly like a drive or
        // network path.
        [[fallthrough]];
    case TLocationKind::lkDrive:
    case TLocationKind::lkUnc:
        if (!FileExists(Location)) {
            failure = DescribeMissingFile(Location);
            return false;
        }
        found = "a local file";
        return true;
    case TLocationKind::lkHttp: {
        const AnsiString url = Location;
        const TCacheLookup cache = LookUpCache(url, CacheFolder);
        // Location is replaced by the cache path before the Refused check, so the caller's warning
        // shows the would-be cache file.
        Location = cache.Path;
        if (cache.Refused) {
            failure = "its cache name " + UrlFileName(url) +
                      " would not name a file in the cache folder";
            return false;
        }
        if (cache.Found) {
            found = "a cache hit";
            return true;
        }
        const auto start = std::chrono::steady_clock::now();
        TTransferResult transfer;
        // The download is written straight into the cache path. It passes through the run's
        // picture check, which keeps every picture when unset.
        if (!HttpDownloadFile(url, Location, &transfer, EnvApplication.PictureCheck)) {
            failure = "the download failed: " + transfer.Reason;
            return false;
        }
        found = "a download in " + std::to_string(std::lround(MillisecondsSince(start))) + " ms";
        return true;
    }
    case TLocationKind::lkHttps:
    case TLocationKind::lkFtp:
        failure = std::string(DescribeLocationKind(kind));
        return false;
    }
    return false;
}

} // namespace

bool ResolveResource(AnsiString& Location, const AnsiString& CacheFolder) {
    // The given location is copied because ResolveReporting overwrites Location with the resolved
    // path.
    const AnsiString given = Location;
    std::string failure, found;
    const bool resolved = ResolveReporting(Location, CacheFolder, failure, found);
    // An absent location asks for no picture: nothing to tell.
    if (!resolved && !given.empty())
        qCWarning(lcData).noquote() << LogText("picture location " + Quoted(given) + " (expanded " +
                                               Quoted(Location) + ") did not resolve: " + failure);
    if (resolved)
        qCDebug(lcData).noquote() << LogText("picture " + Quoted(given) + " resolved to " +
                                             Quoted(Location) + " by " + found + ", " +
                                             std::to_string(FileSize(Location)) + " bytes");
    return resolved;
}

// Location is taken by value, so the caller's string is left unchanged. Returns true only for an
// HTTP location whose cache file is still missing, filling Url and CachePath without downloading.
// Other kinds, refused names and cache hits give false and leave both outputs untouched.
bool FindPictureDownload(AnsiString Location, const AnsiString& CacheFolder, AnsiString& Url,
                         AnsiString& CachePath) {
    Location = ExpandEnvVars(Location);
    if (GetLocationKind(Location) != TLocationKind::lkHttp)
        return false;
    const TCacheLookup cache = LookUpCache(Location, CacheFolder);
    if (cache.Refused || cache.Found)
        return false;
    Url = Location;
    CachePath = cache.Path;
    return true;
}

bool LoadText(AnsiString Location, const AnsiString& UrlSuffix, AnsiString& Text) {
    TLoadReport report;
    return LoadText(std::move(Location), UrlSuffix, Text, report);
}

bool LoadText(AnsiString Location, const AnsiString& UrlSuffix, AnsiString& Text,
              TLoadReport& Report) {
    Location = ExpandEnvVars(Location);
    // Expanded and Source both start as the expanded location, and Failure starts empty. A
    // relative location later replaces Source with its absolute path.
    Report = TLoadReport{Location, GetLocationKind(Location), Location, {}};
    switch (Report.Kind) {
    case TLocationKind::lkRelative:
        Location = RelativeToProgramFolder(Location);
        Report.Source = Location;
        [[fallthrough]];
    case TLocationKind::lkDrive:
    case TLocationKind::lkUnc:
        if (!FileExists(Location)) {
            Report.Failure = DescribeMissingFile(Location);
            return false;
        }
        ReadWholeFile(Location, Text);
        return true;
    case TLocationKind::lkHttp: {
        // The URL suffix is appended only to HTTP locations. File locations ignore it.
        Report.Source = Location + UrlSuffix;
        TTransferResult transfer;
        if (HttpGetText(Report.Source, Text, &transfer))
            return true;
        Report.Failure = transfer.Reason;
        return false;
    }
    case TLocationKind::lkHttps:
    case TLocationKind::lkFtp:
        Report.Failure = "not fetched: only files and HTTP URLs are";
        return false;
    }
    return false;
}

bool LoadConfiguration(AnsiString PrimaryLocation, AnsiString BackupLocation,
                       const AnsiString& DefaultLocation, const AnsiString& UrlSuffix,
                       std::int32_t RetryCount, std::int32_t RetryPauseMs, AnsiString& Text) {
    TLoadReport served;
    return LoadConfiguration(std::move(PrimaryLocation), std::move(BackupLocation), DefaultLocation,
                             UrlSuffix, RetryCount, RetryPauseMs, Text, served);
}

bool LoadConfiguration(AnsiString PrimaryLocation, AnsiString BackupLocation,
                       const AnsiString& DefaultLocation, const AnsiString& UrlSuffix,
                       std::int32_t RetryCount, std::int32_t RetryPauseMs, AnsiString& Text,
                       TLoadReport& Served) {
    // Served is reset, so it stays empty when no location loads.
    Served = TLoadReport{};
    TSleeper sleeper;
    // Each location that fails is told once per reason, however many
    // attempts it fails in; every load is a debug line with its timing.
    std::set<std::pair<AnsiString, std::string>> told;
    int load = 0;
    const auto loadAndTell = [&](const AnsiString& location, const AnsiString& urlSuffix,
                                 AnsiString& text) {
        const auto start = std::chrono::steady_clock::now();
        // Loads are numbered from 1. Odd numbers are primary loads and even numbers are backup
        // loads, and (number + 1) / 2 gives the attempt: load 3 is the primary of attempt 2. The
        // parity holds because the loop below stops outright whenever it leaves a backup load out.
        const int number = ++load;
        TLoadReport report;
        try {
            const bool loaded = LoadText(location, urlSuffix, text, report);
            const std::string what =
                "skin location " + Quoted(location) +
                (report.Expanded == location ? " ("
                                             : " (expanded " + Quoted(report.Expanded) + ", ") +
                std::string(DescribeLocationKind(report.Kind)) + ")";
            // Every attempt loads the primary location, then the backup.
            qCDebug(lcData).noquote() << LogText(
                "attempt " + std::to_string((number + 1) / 2) +
                (number % 2 == 1 ? ", primary " : ", backup ") + what + ": " +
                (loaded ? "loaded " + std::to_string(text.size()) + " bytes" : "failed") + " in " +
                std::to_string(std::lround(MillisecondsSince(start))) + " ms");
            // emplace reports a new (location, reason) pair only the first time, so repeated
            // identical failures give a single warning.
            if (!loaded && told.emplace(location, report.Failure).second)
                qCWarning(lcData).noquote() << LogText(what + " failed: " + report.Failure);
            if (loaded)
                Served = report;
            return loaded;
        } catch (Exception& error) {
            // The exception is tagged with the location and whatever source the report reached,
            // then rethrown unchanged to the caller.
            error.SetWhere("skin location " + Quoted(location) + " (" + report.Source + ")");
            throw;
        }
    };
    return LoadConfiguration(std::move(PrimaryLocation), std::move(BackupLocation), DefaultLocation,
                             UrlSuffix, RetryCount, RetryPauseMs, Text, loadAndTell, sleeper);
}

bool LoadConfiguration(AnsiString PrimaryLocation, AnsiString BackupLocation,
                       const AnsiString& DefaultLocation, const AnsiString& UrlSuffix,
                       std::int32_t RetryCount, std::int32_t RetryPauseMs, AnsiString& Text,
                       const TTextLoader& load, TSleeper& sleeper) {
    // Text is cleared before anything is tried.
    Text.clear();
    // An empty primary or backup falls back to the default location. When both are empty, each
    // attempt loads the default twice.
    if (PrimaryLocation.empty())
        PrimaryLocation = DefaultLocation;
    if (BackupLocation.empty())
        BackupLocation = DefaultLocation;
    // The budget is measured on the sleeper's clock, so a replaced sleeper also controls the
    // deadline.
    const auto budgetEnd = sleeper.Now() + kConfigurationBudget;
    const auto withinBudget = [&] { return sleeper.Now() < budgetEnd; };
    // The count is widened to 64 bits so that RetryCount + 1 cannot overflow. RetryCount 0 gives
    // one attempt. Any negative RetryCount gives zero or fewer attempts, so nothing is loaded and
    // the result is false.
    const std::int64_t attempts = static_cast<std::int64_t>(RetryCount) + 1;
    for (std::int64_t attempt = 0; attempt < attempts && withinBudget(); ++attempt) {
        if (load(PrimaryLocation, UrlSuffix, Text))
            return true;
        // The budget is checked again between the two loads, so a slow primary can end the loop
        // before its backup is tried.
        if (!withinBudget())
            break;
        if (load(BackupLocation, UrlSuffix, Text))
            return true;
        if (!withinBudget())
            break;
        // A negative pause is clamped to 0 before the unsigned conversion. The pause also follows
        // the final failed attempt.
        sleeper.Sleep(static_cast<std::uint32_t>(std::max(RetryPauseMs, 0)));
    }
    return false;
}

} // namespace lurvika

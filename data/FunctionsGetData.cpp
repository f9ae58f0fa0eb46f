#include "data/FunctionsGetData.h"

#include "data/FunctionsHttp.h"
#include "launch/FunctionsSys.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Sleeper.h"

#include <algorithm>

#ifndef LURVIKA_DEFAULT_CONFIG_URL
#error "LURVIKA_DEFAULT_CONFIG_URL must be defined by the build"
#endif

namespace lurvika {

const char* const DefaultConfigUrl = LURVIKA_DEFAULT_CONFIG_URL;

namespace {

// A relative location hangs off the program folder, joined by one backslash.
AnsiString RelativeToProgramFolder(const AnsiString& location) {
    AnsiString path = ProgramFolder();
    if (location.empty() || location.front() != '\\')
        path += '\\';
    return path + location;
}

// A cache name must name a file directly inside the cache folder.
bool IsSafeCacheName(const AnsiString& name) {
    return name != "." && name != ".." && name.find_first_of("\\:") == AnsiString::npos;
}

// An installed copy's program folder belongs to the administrator, who may
// ship pictures there (looked for first); what a user downloads goes to that
// user's own cache folder, private to them.
AnsiString UserCachePath(const AnsiString& name) {
    const std::string folder = UserCacheFolder();
    CreateFolders(folder, 0700);
    return folder + '/' + name;
}

// The cache folder that `CacheFolder` names (the program folder when empty),
// expanded, with its trailing backslash.
AnsiString CacheFolderOf(const AnsiString& CacheFolder) {
    AnsiString cacheFolder = ExpandEnvVars(CacheFolder.empty() ? ProgramFolder() : CacheFolder);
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
    std::erase_if(text, [](char c) { return c == '\n' || c == '\t'; });
}

} // namespace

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

bool ResolveResource(AnsiString& Location, const AnsiString& CacheFolder) {
    Location = ExpandEnvVars(Location);
    switch (GetLocationKind(Location)) {
    case TLocationKind::lkRelative:
        Location = RelativeToProgramFolder(Location);
        return FileExists(Location);
    case TLocationKind::lkDrive:
    case TLocationKind::lkUnc:
        return FileExists(Location);
    case TLocationKind::lkHttp: {
        const AnsiString url = Location;
        const TCacheLookup cache = LookUpCache(url, CacheFolder);
        Location = cache.Path;
        if (cache.Refused)
            return false;
        if (cache.Found)
            return true;
        return HttpDownloadFile(url, Location);
    }
    case TLocationKind::lkHttps:
    case TLocationKind::lkFtp:
        return false;
    }
    return false;
}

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
    Location = ExpandEnvVars(Location);
    switch (GetLocationKind(Location)) {
    case TLocationKind::lkRelative:
        Location = RelativeToProgramFolder(Location);
        [[fallthrough]];
    case TLocationKind::lkDrive:
    case TLocationKind::lkUnc:
        if (!FileExists(Location))
            return false;
        ReadWholeFile(Location, Text);
        return true;
    case TLocationKind::lkHttp:
        return HttpGetText(Location + UrlSuffix, Text);
    case TLocationKind::lkHttps:
    case TLocationKind::lkFtp:
        return false;
    }
    return false;
}

bool LoadConfiguration(AnsiString PrimaryLocation, AnsiString BackupLocation,
                       const AnsiString& DefaultLocation, const AnsiString& UrlSuffix,
                       std::int32_t RetryCount, std::int32_t RetryPauseMs, AnsiString& Text) {
    TSleeper sleeper;
    return LoadConfiguration(std::move(PrimaryLocation), std::move(BackupLocation), DefaultLocation,
                             UrlSuffix, RetryCount, RetryPauseMs, Text, &LoadText, sleeper);
}

bool LoadConfiguration(AnsiString PrimaryLocation, AnsiString BackupLocation,
                       const AnsiString& DefaultLocation, const AnsiString& UrlSuffix,
                       std::int32_t RetryCount, std::int32_t RetryPauseMs, AnsiString& Text,
                       const TTextLoader& load, TSleeper& sleeper) {
    Text.clear();
    if (PrimaryLocation.empty())
        PrimaryLocation = DefaultLocation;
    if (BackupLocation.empty())
        BackupLocation = DefaultLocation;
    const std::int64_t attempts = static_cast<std::int64_t>(RetryCount) + 1;
    for (std::int64_t attempt = 0; attempt < attempts; ++attempt) {
        if (load(PrimaryLocation, UrlSuffix, Text))
            return true;
        if (load(BackupLocation, UrlSuffix, Text))
            return true;
        sleeper.Sleep(static_cast<std::uint32_t>(std::max(RetryPauseMs, 0)));
    }
    return false;
}

} // namespace lurvika

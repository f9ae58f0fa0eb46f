#include "platform/rtl/Files.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef LURVIKA_UNC_ROOT
#define LURVIKA_UNC_ROOT "/net"
#endif

namespace lurvika {
namespace {

std::string Slashes(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

[[noreturn]] void RaiseInOutError(const char* what, std::string_view path, int error) {
    throw EInOutError(std::string(what) + " \"" + MessagePath(path) + "\": " + std::strerror(error),
                      error);
}

std::string HostPathOrRaise(std::string_view path, const char* what) {
    std::optional<std::string> host = HostPath(path);
    if (!host)
        RaiseInOutError(what, path, ENOENT);
    return *host;
}

} // namespace

std::optional<std::string> HostPath(std::string_view path) {
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\')
        return std::string(LURVIKA_UNC_ROOT) + Slashes(path.substr(1));
    if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
        path[2] == '\\') {
        if (path[0] != 'Z' && path[0] != 'z')
            return std::nullopt;
        return Slashes(path.substr(2));
    }
    return Slashes(path);
}

AnsiString ProgramFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return self.parent_path().string();
}

std::string MessagePath(std::string_view path) {
    return HostPath(path).value_or(std::string(path));
}

bool FolderWritable(std::string_view folder) {
    const std::optional<std::string> host = HostPath(folder);
    return host && !host->empty() &&
           ::faccessat(AT_FDCWD, host->c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::string UserCacheFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/lurvika";
    const char* home = std::getenv("HOME");
    std::string base = home && home[0] ? home : "";
    if (base.empty())
        if (const passwd* user = ::getpwuid(::getuid()))
            base = user->pw_dir;
    return base + "/.cache/lurvika";
}

void CreateFolders(std::string_view folder, unsigned mode) {
    const std::optional<std::string> host = HostPath(folder);
    if (!host)
        return;
    for (std::size_t slash = host->find('/', 1);; slash = host->find('/', slash + 1)) {
        const std::string part = host->substr(0, slash);
        if (!part.empty())
            ::mkdir(part.c_str(), static_cast<mode_t>(mode));
        if (slash == std::string::npos)
            return;
    }
}

bool FileExists(std::string_view path) {
    const std::optional<std::string> host = HostPath(path);
    struct stat info {};
    return host && !host->empty() && ::stat(host->c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

TFileReader::TFileReader(std::string_view path) : FPath(path) {
    const std::string host = HostPathOrRaise(path, "Cannot open file");
    FFd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (FFd < 0)
        RaiseInOutError("Cannot open file", FPath, errno);
}

TFileReader::~TFileReader() {
    if (FFd >= 0)
        ::close(FFd);
}

std::size_t TFileReader::Read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(FFd, buffer, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            RaiseInOutError("Cannot read file", FPath, errno);
    }
}

void TFileReader::AppendTo(std::string& text) {
    char block[1024];
    while (const std::size_t n = Read(block, sizeof block))
        text.append(block, n);
}

void TFileReader::Close() {
    if (FFd < 0)
        return; // closed before
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0)
        RaiseInOutError("Cannot close file", FPath, errno);
}

namespace {

constexpr std::string_view kTempPrefix = ".lurvika-";
constexpr std::size_t kTempRandomLength = 6; // as mkostemp fills "XXXXXX"

// The file mode mask, read once before any thread can change it: umask()
// itself only reads the mask by setting it, which races with every thread
// that creates a file meanwhile.
mode_t ReadFileModeMask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("Umask:"))
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

const mode_t kFileModeMask = ReadFileModeMask();

bool IsTemporaryName(std::string_view name) {
    if (!name.starts_with(kTempPrefix) || name.size() != kTempPrefix.size() + kTempRandomLength)
        return false;
    return std::all_of(name.begin() + kTempPrefix.size(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

std::string RandomTemporaryName(const std::string& folder) {
    static constexpr char kChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string name = folder + std::string(kTempPrefix);
    for (std::size_t i = 0; i < kTempRandomLength; ++i)
        name += kChars[random() % (sizeof kChars - 1)];
    return name;
}

std::string FolderOf(const std::string& host) {
    const std::size_t slash = host.rfind('/');
    return slash == std::string::npos ? std::string() : host.substr(0, slash + 1);
}

std::string FdPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

TAtomicFileWriter::TAtomicFileWriter(std::string_view path)
    : FPath(path), FHostPath(HostPathOrRaise(path, "Cannot create file")) {
    const std::string folder = FolderOf(FHostPath);
    RemoveAbandonedTemporaryFiles(folder.empty() ? std::string(".") : folder);
    // The new file takes the rights any new file gets (0666 less the mask).
    FFd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (FFd >= 0) {
        // Locked like a named temporary file, because Commit() may give it
        // one for a moment.
        if (::flock(FFd, LOCK_EX) != 0)
            RaiseInOutError("Cannot create file", FPath, errno);
        return;
    }
    const int error = errno;
    if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL)
        RaiseInOutError("Cannot create file", FPath, error);
    OpenNamedTemporary(folder);
}

// A short hidden name in the same folder: the rename stays on one file system,
// and a name that is already long does not become too long. The lock tells a
// sweeping writer that this one is alive.
void TAtomicFileWriter::OpenNamedTemporary(const std::string& folder) {
    for (;;) {
        std::string pattern = folder + std::string(kTempPrefix) + "XXXXXX";
        const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            RaiseInOutError("Cannot create file", FPath, errno);
        struct stat info {};
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &info) != 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(pattern.c_str());
            RaiseInOutError("Cannot create file", FPath, error);
        }
        if (info.st_nlink == 0) {
            // Swept away by another writer between its creation and the lock.
            ::close(fd);
            continue;
        }
        FFd = fd;
        FTempPath = std::move(pattern);
        break;
    }
    // mkostemp makes the file private; give it the rights any new file gets.
    if (::fchmod(FFd, 0666 & ~kFileModeMask) != 0)
        RaiseInOutError("Cannot create file", FPath, errno); // the destructor tidies up
}

TAtomicFileWriter::~TAtomicFileWriter() {
    if (FFd >= 0)
        ::close(FFd);
    if (!FTempPath.empty())
        ::unlink(FTempPath.c_str());
}

void TAtomicFileWriter::Write(std::string_view data) {
    FSynced = false;
    while (!data.empty()) {
        const ssize_t n = ::write(FFd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            RaiseInOutError("Cannot write file", FPath, errno);
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::string TAtomicFileWriter::ReadablePath() const {
    return FTempPath.empty() ? FdPath(FFd) : FTempPath;
}

void TAtomicFileWriter::StartSync() {
    ::sync_file_range(FFd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void TAtomicFileWriter::Sync() {
    if (::fsync(FFd) != 0)
        RaiseInOutError("Cannot write file", FPath, errno);
    FSynced = true;
}

void TAtomicFileWriter::Commit() {
    // On the disk before it takes the name, so that a crash or a power cut
    // cannot leave an empty or partial file under it.
    if (!FSynced)
        Sync();
    if (FTempPath.empty()) {
        // An unnamed file is linked by its descriptor's path in /proc, which,
        // unlike AT_EMPTY_PATH, needs no privilege.
        if (::linkat(AT_FDCWD, FdPath(FFd).c_str(), AT_FDCWD, FHostPath.c_str(),
                     AT_SYMLINK_FOLLOW) != 0) {
            if (errno != EEXIST)
                RaiseInOutError("Cannot create file", FPath, errno);
            // link() never replaces: the file gets a name of its own first
            // and then takes the wanted one in a single rename.
            for (;;) {
                std::string temp = RandomTemporaryName(FolderOf(FHostPath));
                if (::linkat(AT_FDCWD, FdPath(FFd).c_str(), AT_FDCWD, temp.c_str(),
                             AT_SYMLINK_FOLLOW) == 0) {
                    FTempPath = std::move(temp);
                    break;
                }
                if (errno != EEXIST)
                    RaiseInOutError("Cannot create file", FPath, errno);
            }
        }
    }
    if (!FTempPath.empty()) {
        if (::rename(FTempPath.c_str(), FHostPath.c_str()) != 0)
            RaiseInOutError("Cannot create file", FPath, errno);
        FTempPath.clear();
    }
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0)
        RaiseInOutError("Cannot close file", FPath, errno);
}

void RemoveAbandonedTemporaryFiles(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!IsTemporaryName(name))
            continue;
        const std::string path = entry.path().string();
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {
        }, named{};
        // A writer at work holds its lock; a killed one has let go of it.
        // The name must still be the file that was locked when it goes.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlink(path.c_str());
        ::close(fd);
    }
}

} // namespace lurvika

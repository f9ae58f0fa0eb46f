#include "platform/rtl/Files.h"

#include "platform/rtl/Exceptions.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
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
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0)
        RaiseInOutError("Cannot close file", FPath, errno);
}

TAtomicFileWriter::TAtomicFileWriter(std::string_view path) : FPath(path) {
    const std::string host = HostPathOrRaise(path, "Cannot create file");
    // A short hidden name in the same folder: the rename stays on one file
    // system, and a name that is already long does not become too long.
    const std::size_t slash = host.rfind('/');
    std::string pattern = (slash == std::string::npos ? std::string() : host.substr(0, slash + 1)) +
                          ".lurvika-XXXXXX";
    FFd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (FFd < 0)
        RaiseInOutError("Cannot create file", FPath, errno);
    FTempPath = std::move(pattern);
    // mkostemp makes the file private; give it the rights any new file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(FFd, 0666 & ~mask);
}

TAtomicFileWriter::~TAtomicFileWriter() {
    if (FFd >= 0)
        ::close(FFd);
    if (!FTempPath.empty())
        ::unlink(FTempPath.c_str());
}

void TAtomicFileWriter::Write(std::string_view data) {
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

void TAtomicFileWriter::Commit() {
    const int fd = FFd;
    FFd = -1;
    // On the disk before it takes the name, so that a crash or a power cut
    // cannot leave an empty or partial file under it.
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        RaiseInOutError("Cannot write file", FPath, error);
    }
    if (::close(fd) != 0)
        RaiseInOutError("Cannot close file", FPath, errno);
    const std::string host = HostPathOrRaise(FPath, "Cannot create file");
    if (::rename(FTempPath.c_str(), host.c_str()) != 0)
        RaiseInOutError("Cannot create file", FPath, errno);
    FTempPath.clear();
}

} // namespace lurvika

#pragma once

#include "platform/rtl/AnsiStrings.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lurvika {

// The host path for a path in the launcher's Windows form: "\" becomes "/",
// "Z:\" the root of the file system, "\\host\share\rest" a path under the
// network share root. Other drive letters name no file: nullopt.
std::optional<std::string> HostPath(std::string_view path);

// The folder of the running program's own file, without a trailing separator.
AnsiString ProgramFolder();

// A path as messages name it: the host path, in one form, so that a program
// folder joined to a file name by a backslash does not show as "/a/b\\c".
std::string MessagePath(std::string_view path);

// Whether the user may create files in the folder (a portable copy, as
// opposed to one installed in a folder of the administrator's).
bool FolderWritable(std::string_view folder);

// Where this user's downloads of an installed copy go: $XDG_CACHE_HOME/lurvika
// when that is an absolute path, else ~/.cache/lurvika. A host path.
std::string UserCacheFolder();

// Creates the folder and any missing parents, each new one with `mode`.
// Failures are left to the first file written there to report.
void CreateFolders(std::string_view folder, unsigned mode);

// True only for an existing regular file; a folder of that name does not count.
bool FileExists(std::string_view path);

// An existing file open for reading while others may read and write it.
// Failures raise EInOutError with the system's message.
class TFileReader {
public:
    explicit TFileReader(std::string_view path);
    ~TFileReader();
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    // Up to `size` bytes into `buffer`; 0 at the end of the file.
    std::size_t Read(char* buffer, std::size_t size);
    // Appends the rest of the file to `text`, read in blocks of 1,024 bytes.
    void AppendTo(std::string& text);
    void Close();

private:
    std::string FPath;
    int FFd;
};

// Writes a file that appears under its name only once it is whole. The bytes
// go to an unnamed file in the same folder, which Commit() links into place,
// so a writer that is destroyed or killed before Commit() leaves nothing.
// Where the file system has no unnamed files, a hidden temporary file beside
// it stands in: removed by a writer destroyed without Commit(), and, when its
// process was killed, by the next writer in that folder. Until Commit() the
// name keeps what it held before. Failures raise EInOutError with the
// system's message.
class TAtomicFileWriter {
public:
    explicit TAtomicFileWriter(std::string_view path);
    ~TAtomicFileWriter();
    TAtomicFileWriter(const TAtomicFileWriter&) = delete;
    TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;

    void Write(std::string_view data);
    // A path under which the bytes written so far can be read before Commit().
    std::string ReadablePath() const;
    // Starts putting what was written so far on the disk and returns at once:
    // several writers that start before any of them waits in Sync() share the
    // disk's flushes. Errors are left for Sync() or Commit() to report.
    void StartSync();
    // Puts what was written so far on the disk, so that Commit() has only
    // the name left to give.
    void Sync();
    void Commit();

private:
    void OpenNamedTemporary(const std::string& folder);

    std::string FPath;
    std::string FHostPath;
    std::string FTempPath; // empty for an unnamed file
    int FFd = -1;
    bool FSynced = false; // nothing written since the last Sync()
};

// The temporary files that killed writers left in `folder` (a host path),
// removed. A file of a writer still at work, and every file not named as a
// writer names its temporary files, stays.
void RemoveAbandonedTemporaryFiles(const std::string& folder);

} // namespace lurvika

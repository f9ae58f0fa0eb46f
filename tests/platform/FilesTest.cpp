/*
 * Tests the file helpers that take Windows-style paths and map them to host paths before use.
 * TempDir gives each test a scratch folder that can be named both as a host path and in drive
 * form. Its Listing shows which names are left after each step. TAtomicFileWriter tests check that
 * the target appears only on Commit, and that temporaries are removed on destruction, on a failed
 * Commit, and by a later sweep once their writer is gone.
 */
#include "platform/rtl/Files.h"

#include "platform/rtl/Exceptions.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lurvika;

namespace {

TEST(Files, HostPathMapsWindowsForms) {
    struct {
        const char* path;
        std::optional<std::string> host;
    } const cases[] = {
        {"Z:\\srv\\skins\\lab.xml", "/srv/skins/lab.xml"},
        {"z:\\srv\\a.png", "/srv/a.png"},
        {"Z:\\", "/"},
        {"C:\\Tools\\editor.exe", std::nullopt},
        {"\\\\server\\skins\\lab.xml",
         std::string(LURVIKA_TEST_UNC_ROOT) + "/server/skins/lab.xml"},
        {"/opt/lurvika\\pics\\logo.png", "/opt/lurvika/pics/logo.png"},
        {"C:/not/a/drive", "C:/not/a/drive"},
    };
    // Drive Z in either case maps to the host root and other drive letters give nothing. UNC paths
    // go under LURVIKA_TEST_UNC_ROOT. A host path only has its backslashes turned into slashes,
    // and "C:/" with forward slashes is not taken for a drive.
    for (const auto& c : cases)
        EXPECT_EQ(HostPath(c.path), c.host) << c.path;
}

TEST(Files, FileExistsOnlyForRegularFiles) {
    TempDir dir;
    dir.Write("a.txt", "x");
    std::filesystem::create_directory(dir.Path() / "folder.png");
    EXPECT_TRUE(FileExists(dir.File("a.txt")));
    EXPECT_TRUE(FileExists(dir.DriveForm() + "\\a.txt"));
    EXPECT_FALSE(FileExists(dir.DriveForm() + "\\folder.png"));
    EXPECT_FALSE(FileExists(dir.DriveForm() + "\\missing.txt"));
    // The same folder named under drive C maps to no host file, so the file is not found.
    EXPECT_FALSE(FileExists("C" + dir.DriveForm().substr(1) + "\\a.txt"));
    EXPECT_FALSE(FileExists(""));
}

TEST(Files, ProgramFolderHoldsThisProgram) {
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    // The folder has no trailing slash, and joining it with a backslash still finds the test
    // binary.
    EXPECT_TRUE(FileExists(folder + "\\test_platform"));
}

TEST(Files, ReaderReportsTheSystemsMessage) {
    EXPECT_THROW(TFileReader("Z:\\nonexistent-lurvika\\x"), EInOutError);
    // An existing file whose read fails whatever the user's rights.
    TFileReader mem("/proc/self/mem");
    char block[16];
    try {
        mem.Read(block, sizeof block);
        FAIL() << "no EInOutError";
    } catch (const EInOutError& e) {
        // The message holds the path and the system's text for the errno, and ErrorCode keeps the
        // errno itself.
        EXPECT_EQ(e.Message(), "Cannot read file \"/proc/self/mem\": Input/output error");
        EXPECT_EQ(e.ErrorCode(), EIO);
    }
}

TEST(Files, ReaderClosedTwiceClosesOnce) {
    TempDir dir;
    TFileReader reader(dir.Write("a.txt", "x"));
    reader.Close();
    EXPECT_NO_THROW(reader.Close()); // no close(-1) and its EBADF
}

TEST(Files, AtomicWriterShowsTheFileOnlyWhenCommitted) {
    TempDir dir;
    const std::string target = dir.Write("pic.png", "old");
    {
        TAtomicFileWriter writer(dir.DriveForm() + "\\pic.png");
        writer.Write("new ");
        // The embedded NUL checks that the whole string length, 8 bytes, is written and not just
        // up to the NUL.
        writer.Write(std::string("con\0tent", 8));
        EXPECT_EQ(ReadFile(target), "old"); // not yet
        writer.Commit();
    }
    EXPECT_EQ(ReadFile(target), std::string("new con\0tent", 12));
    // After Commit only the target is left, with no temporary beside it.
    EXPECT_EQ(dir.Listing(), "pic.png");

    {
        // Destroyed without Commit, the writer removes its temporary and never creates the target.
        TAtomicFileWriter abandoned(dir.File("other.png"));
        abandoned.Write("half");
    }
    EXPECT_EQ(dir.Listing(), "pic.png"); // no half file, no temporary left
}

TEST(Files, AtomicWriterContentIsReadableBeforeCommitAndGetsTheUsualRights) {
    TempDir dir;
    TAtomicFileWriter writer(dir.File("pic.png"));
    writer.Write("so far");
    // ReadablePath names the temporary, so what was written so far can be read before Commit.
    EXPECT_EQ(ReadFile(writer.ReadablePath()), "so far");
    writer.Commit();
    // The umask can only be read by setting it, so it is set to 0 and restored at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(dir.File("pic.png").c_str(), &info), 0);
    // For example, under umask 022 the committed file gets 0644.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(Files, KilledWriterLeavesNothing) {
    TempDir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child writes, tells the parent through the pipe, then waits to be killed, so no
    // destructor or cleanup code of its own runs.
    if (child == 0) {
        ::close(ready[0]);
        TAtomicFileWriter writer(dir.File("pic.png"));
        writer.Write(std::string(100'000, 'k'));
        (void)!::write(ready[1], "w", 1);
        for (;;)
            ::pause(); // killed here, mid-file
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1); // the child has written
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Even with no cleanup in the killed child, the folder lists no target and no temporary.
    EXPECT_EQ(dir.Listing(), "");
}

TEST(Files, SweepRemovesOnlyWhatKilledWritersLeft) {
    TempDir dir;
    // Only a regular file named ".lurvika-" plus six letters or digits counts as a temporary.
    // Longer, shorter or punctuated names, folders and symlinks do not.
    const std::string abandoned = dir.Write(".lurvika-Ab3xYz", "killed writer's");
    const std::string alive = dir.Write(".lurvika-Q9w8E7", "writer at work");
    dir.Write("logo.png", "an administrator's");
    dir.Write(".lurvika-longer-name", "not ours");
    dir.Write(".lurvika-ab", "not ours");
    dir.Write(".lurvika-a.b-c", "not ours");
    std::filesystem::create_directory(dir.Path() / ".lurvika-Folder");
    std::filesystem::create_symlink(dir.File("logo.png"), dir.Path() / ".lurvika-Link12");
    // A lock belongs to an open file: this one conflicts with the sweep's own.
    const int lock = ::open(alive.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    // The exclusive flock on an open descriptor marks this temporary's writer as alive, so the
    // sweep must keep it.
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    RemoveAbandonedTemporaryFiles(dir.Path().string());
    ::close(lock);

    // Of all these names, only the unlocked temporary is gone.
    EXPECT_EQ(dir.Listing(), ".lurvika-Folder .lurvika-Link12 .lurvika-Q9w8E7 .lurvika-a.b-c "
                             ".lurvika-ab .lurvika-longer-name logo.png");
    // The next writer in the folder sweeps as well.
    TAtomicFileWriter(dir.File("other.png")).Write("x");
    // Once the lock is closed, the sweep made by a new writer in this folder removes the temporary
    // that was kept before.
    EXPECT_FALSE(std::filesystem::exists(alive));
    EXPECT_EQ(ReadFile(dir.File("logo.png")), "an administrator's");
}

TEST(Files, AtomicWriterCannotCreateWhereNoFolderIs) {
    TempDir dir;
    // A missing parent folder, or a drive that names no host file, fails at construction, before
    // any Write.
    EXPECT_THROW(TAtomicFileWriter(dir.File("missing-folder/pic.png")), EInOutError);
    EXPECT_THROW(TAtomicFileWriter("C:\\pic.png"), EInOutError);
    // A name that is a folder: the rename fails and the temporary goes.
    std::filesystem::create_directory(dir.Path() / "taken");
    std::filesystem::create_directory(dir.Path() / "taken" / "inside");
    {
        TAtomicFileWriter writer(dir.File("taken"));
        writer.Write("x");
        // Renaming onto a non-empty folder fails in Commit, and the writer still removes its
        // temporary, so only "taken" is listed.
        EXPECT_THROW(writer.Commit(), EInOutError);
    }
    EXPECT_EQ(dir.Listing(), "taken");
}

TEST(Files, ErrorsNamePathsInOneForm) {
    TempDir dir;
    // A program folder (a host path) joined to a cache name by a backslash.
    const std::string mixed = dir.Path().string() + "/missing-folder\\close.png";
    try {
        TAtomicFileWriter writer(mixed);
        FAIL() << "no EInOutError";
    } catch (const EInOutError& e) {
        // The backslash in the path is shown as a slash, so the message names the path in host
        // form.
        EXPECT_EQ(e.Message(), "Cannot create file \"" + dir.Path().string() +
                                   "/missing-folder/close.png\": No such file or directory");
    }
    EXPECT_EQ(MessagePath("Z:\\srv\\a.png"), "/srv/a.png");
    EXPECT_EQ(MessagePath("C:\\a.png"), "C:\\a.png"); // names no host file: as given
}

TEST(Files, UserCacheFolderFollowsXdgRules) {
    struct {
        const char* name;
        std::optional<std::string> xdg, home;
        std::string folder;
    } const cases[] = {
        {"XDG_CACHE_HOME", "/var/cache/u1", "/home/u1", "/var/cache/u1/lurvika"},
        {"unset: under HOME", std::nullopt, "/home/u1", "/home/u1/.cache/lurvika"},
        {"empty: under HOME", "", "/home/u1", "/home/u1/.cache/lurvika"},
        {"relative: ignored", "cache", "/home/u1", "/home/u1/.cache/lurvika"},
    };
    for (const auto& c : cases) {
        ScopedEnv xdg("XDG_CACHE_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        // XDG_CACHE_HOME is used only when it is set, non-empty and absolute; otherwise ".cache"
        // under HOME is used. In both cases "lurvika" is appended.
        EXPECT_EQ(UserCacheFolder(), c.folder) << c.name;
    }
}

TEST(Files, CreateFoldersMakesPrivateParents) {
    TempDir dir;
    const std::string target = dir.File("a/b/lurvika");
    // Every missing folder on the way is created with the given mode, not only the last one.
    CreateFolders(target, 0700);
    struct stat info {};
    for (const std::string& folder : {dir.File("a"), dir.File("a/b"), target}) {
        ASSERT_EQ(::stat(folder.c_str(), &info), 0) << folder;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << folder;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    // An existing folder keeps its rights.
    ::chmod(target.c_str(), 0755);
    CreateFolders(target, 0700);
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
}

TEST(Files, FolderWritableOnlyForFoldersThatTakeFiles) {
    TempDir dir;
    dir.Write("file", "x");
    // Both the host form and the drive form of the same folder are accepted. A missing path, a
    // regular file, a drive with no host mapping and an empty string all give false.
    EXPECT_TRUE(FolderWritable(dir.Path().string()));
    EXPECT_TRUE(FolderWritable(dir.DriveForm()));
    EXPECT_FALSE(FolderWritable(dir.File("missing")));
    EXPECT_FALSE(FolderWritable(dir.File("file")));
    EXPECT_FALSE(FolderWritable("C:\\Windows"));
    EXPECT_FALSE(FolderWritable(""));
}

} // namespace

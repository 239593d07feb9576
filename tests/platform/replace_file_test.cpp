// Replacing a file whole: the old contents survive every failure, and no
// temporary file is left behind.
#include "platform/Win32Files.h"
#include "platform/Win32Shell.h"
#include "support/HangGuard.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

TEST(ReplaceFileWhole, ReplacesAndLeavesNoTemporary)
{
    test::ScopedTempDir dir;
    test::WriteWholeFile("Save/Profile01.sav", "old contents");
    ASSERT_TRUE(plat::ReplaceFileWhole("Save\\Profile01.sav", "new", 3));
    EXPECT_EQ(test::ReadWholeFile("Save/Profile01.sav"), "new");
    EXPECT_FALSE(std::filesystem::exists("Save/Profile01.sav.tmp"));
    ASSERT_TRUE(plat::ReplaceFileWhole("empty.bin", nullptr, 0));
    EXPECT_TRUE(std::filesystem::exists("empty.bin"));
}

TEST(ReplaceFileWhole, FailureKeepsTheOldFile)
{
    test::ScopedTempDir dir;
    test::WriteWholeFile("Game.ini", "[Video]\nMode=1\n");
    // A folder in the temporary file's place makes the write fail.
    std::filesystem::create_directories("Game.ini.tmp");
    EXPECT_FALSE(plat::ReplaceFileWhole("Game.ini", "x", 1));
    EXPECT_EQ(errno, EISDIR) << "the caller can tell why";
    EXPECT_EQ(test::ReadWholeFile("Game.ini"), "[Video]\nMode=1\n");
    // A missing folder for the target fails without creating anything.
    EXPECT_FALSE(plat::ReplaceFileWhole("NoSuchFolder/file.bin", "x", 1));
    EXPECT_FALSE(std::filesystem::exists("NoSuchFolder"));
    EXPECT_FALSE(plat::ReplaceFileWhole(nullptr, "x", 1));
}

// What a crash or another program left under the temporary file's name is
// replaced, never written through: a link to another file, a link to a file
// that is not there, a named pipe (opening it to write waits for a reader).
TEST(ReplaceFileWhole, WhatLiesUnderTheTemporaryNameIsNeverFollowed)
{
    const struct {
        const char* left;
        void (*plant)(const std::string& temporary);
    } cases[] = {
        {"link to another file", [](const std::string& t) { std::filesystem::create_symlink("../other.bin", t); }},
        {"link to no file", [](const std::string& t) { std::filesystem::create_symlink("../gone.bin", t); }},
        {"named pipe", [](const std::string& t) { ASSERT_TRUE(test::MakeNamedPipe(t)); }},
        {"stale file", [](const std::string& t) { test::WriteWholeFile(t, "half a save"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        test::ScopedTempDir dir;
        test::WriteWholeFile("other.bin", "another program's file");
        test::WriteWholeFile("Save/Profile01.sav", "old contents");
        c.plant("Save/Profile01.sav.tmp");
        test::ScopedHangGuard guard(5);
        EXPECT_TRUE(plat::ReplaceFileWhole("Save\\Profile01.sav", "new", 3));
        EXPECT_FALSE(guard.Fired());
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status("Save/Profile01.sav")));
        EXPECT_EQ(test::ReadWholeFile("Save/Profile01.sav"), "new");
        EXPECT_EQ(test::ReadWholeFile("other.bin"), "another program's file");
        EXPECT_FALSE(std::filesystem::exists("gone.bin"));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("Save/Profile01.sav.tmp")));
    }
}

// Another program removes the temporary file while the disk is full: the
// signal a write past the size limit raises removes it in the middle of the
// failing write, so the clean-up then finds nothing to remove.
void RemoveTheTemporaryFile(int)
{
    unlink("file.bin.tmp");
}

// Each failure tells its own cause, through errno and in the place given,
// against the file it belongs to: the temporary file when it cannot be made
// or written, the target when the temporary file cannot take its place. The
// clean-up that follows a failure never replaces its cause with its own.
TEST(ReplaceFileWhole, AFailureTellsItsCauseAndItsFile)
{
    const std::string big(4096, 'x');
    const unsigned long kRoom = 1u << 20;
    const unsigned long kFull = 1024;
    const struct {
        const char* what;
        void (*plant)();
        unsigned long room;
        const char* target;
        int cause;
        const char* file;
    } cases[] = {
        {"a folder under the temporary name", [] { std::filesystem::create_directory("file.bin.tmp"); }, kRoom,
         "file.bin", EISDIR, "file.bin.tmp"},
        {"a folder in the target's place", [] { std::filesystem::create_directory("file.bin"); }, kRoom, "file.bin",
         EISDIR, "file.bin"},
        {"a missing folder", [] {}, kRoom, "NoSuchFolder/file.bin", ENOENT, "NoSuchFolder/file.bin.tmp"},
        {"a full disk", [] {}, kFull, "file.bin", EFBIG, "file.bin.tmp"},
        {"a full disk, the temporary file removed meanwhile", [] { std::signal(SIGXFSZ, RemoveTheTemporaryFile); },
         kFull, "file.bin", EFBIG, "file.bin.tmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScopedTempDir dir;
        plat::FileFailure failure;
        bool replaced = true;
        int cause = 0;
        {
            test::ScopedFileSizeLimit disk(c.room);
            c.plant();
            replaced = plat::ReplaceFileWhole(c.target, big.data(), big.size(), &failure);
            cause = errno;
        }
        EXPECT_FALSE(replaced);
        EXPECT_EQ(cause, c.cause) << std::strerror(cause);
        EXPECT_EQ(failure.cause, c.cause) << std::strerror(failure.cause);
        EXPECT_EQ(failure.file, c.file);
        EXPECT_FALSE(std::filesystem::is_regular_file("file.bin.tmp"));
    }
}

// A disk that takes some bytes or none and then no more: write() gives 0
// and sets no error number, here with none set before it either.
std::size_t s_room = 0;

ssize_t WriteIntoRoom(int fd, const void* bytes, std::size_t size)
{
    const std::size_t n = std::min(size, s_room);
    s_room -= n;
    if (n > 0)
        return write(fd, bytes, n);
    errno = 0;
    return 0;
}

// A write that takes no byte fails the replacement with an input/output
// error, whatever errno held before: counted as written, the cut-short file
// took the old one's place.
TEST(ReplaceFileWhole, AWriteThatTakesNothingIsAFailure)
{
    const std::string big(4096, 'x');
    for (const std::size_t room : {std::size_t{0}, std::size_t{1000}}) {
        SCOPED_TRACE(room);
        test::ScopedTempDir dir;
        test::WriteWholeFile("file.bin", "old contents");
        s_room = room;
        plat::g_pSystemWrite = WriteIntoRoom;
        plat::FileFailure failure;
        const bool replaced = plat::ReplaceFileWhole("file.bin", big.data(), big.size(), &failure);
        const int cause = errno;
        plat::g_pSystemWrite = write;
        EXPECT_FALSE(replaced);
        EXPECT_EQ(cause, EIO) << std::strerror(cause);
        EXPECT_EQ(failure.cause, EIO) << std::strerror(failure.cause);
        EXPECT_EQ(failure.file, "file.bin.tmp");
        EXPECT_EQ(test::ReadWholeFile("file.bin"), "old contents");
        EXPECT_FALSE(std::filesystem::exists("file.bin.tmp"));
    }
}

} // namespace

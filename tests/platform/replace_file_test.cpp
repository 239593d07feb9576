// Replacing a file whole: the old contents survive every failure, and no
// temporary file is left behind.
#include "platform/TemporaryFiles.h"
#include "platform/Win32Files.h"
#include "platform/Win32Shell.h"
#include "support/HangGuard.h"
#include "support/TempDir.h"
#include "support/TwoCopies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

TEST(ReplaceFileWhole, ReplacesAndLeavesNoTemporary)
{
    test::ScopedTempDir dir;
    test::WriteWholeFile("Save/Profile01.sav", "old contents");
    ASSERT_TRUE(plat::ReplaceFileWhole("Save\\Profile01.sav", "new", 3));
    EXPECT_EQ(test::ReadWholeFile("Save/Profile01.sav"), "new");
    EXPECT_TRUE(test::TemporaryFilesIn("Save").empty());
    ASSERT_TRUE(plat::ReplaceFileWhole("empty.bin", nullptr, 0));
    EXPECT_TRUE(std::filesystem::exists("empty.bin"));
}

TEST(ReplaceFileWhole, FailureKeepsTheOldFile)
{
    test::ScopedTempDir dir;
    test::WriteWholeFile("Game.ini", "[Video]\nMode=1\n");
    // The disk fills up half way through the new contents.
    const std::string big(4096, 'x');
    {
        test::ScopedFileSizeLimit disk(1024);
        EXPECT_FALSE(plat::ReplaceFileWhole("Game.ini", big.data(), big.size()));
        EXPECT_EQ(errno, EFBIG) << "the caller can tell why";
    }
    EXPECT_EQ(test::ReadWholeFile("Game.ini"), "[Video]\nMode=1\n");
    EXPECT_TRUE(test::TemporaryFilesIn(".").empty());
    // A missing folder for the target fails without creating anything.
    EXPECT_FALSE(plat::ReplaceFileWhole("NoSuchFolder/file.bin", "x", 1));
    EXPECT_FALSE(std::filesystem::exists("NoSuchFolder"));
    EXPECT_FALSE(plat::ReplaceFileWhole(nullptr, "x", 1));
}

// What a crash or another program left under the name a writer tries first
// (a killed run's process id can come round again) is left as it was,
// never written through, and the writer takes the next name: a link to
// another file, a link to a file that is not there, a named pipe (opening
// it to write waits for a reader), a stale file, a folder.
TEST(ReplaceFileWhole, WhatLiesUnderATakenTemporaryNameIsLeftAlone)
{
    using Kind = std::filesystem::file_type;
    const struct {
        const char* left;
        void (*plant)(const std::string& temporary);
        Kind kind;
    } cases[] = {
        {"link to another file", [](const std::string& t) { std::filesystem::create_symlink("../other.bin", t); },
         Kind::symlink},
        {"link to no file", [](const std::string& t) { std::filesystem::create_symlink("../gone.bin", t); },
         Kind::symlink},
        {"named pipe", [](const std::string& t) { ASSERT_TRUE(test::MakeNamedPipe(t)); }, Kind::fifo},
        {"stale file", [](const std::string& t) { test::WriteWholeFile(t, "half a save"); }, Kind::regular},
        {"folder", [](const std::string& t) { std::filesystem::create_directory(t); }, Kind::directory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        test::ScopedTempDir dir;
        test::WriteWholeFile("other.bin", "another program's file");
        test::WriteWholeFile("Save/Profile01.sav", "old contents");
        const std::string planted = plat::NextTemporaryName("Save/Profile01.sav");
        c.plant(planted);
        test::ScopedHangGuard guard(5);
        EXPECT_TRUE(plat::ReplaceFileWhole("Save\\Profile01.sav", "new", 3));
        EXPECT_FALSE(guard.Fired());
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status("Save/Profile01.sav")));
        EXPECT_EQ(test::ReadWholeFile("Save/Profile01.sav"), "new");
        EXPECT_EQ(test::ReadWholeFile("other.bin"), "another program's file");
        EXPECT_FALSE(std::filesystem::exists("gone.bin"));
        EXPECT_EQ(std::filesystem::symlink_status(planted).type(), c.kind);
        if (c.kind == Kind::regular) {
            EXPECT_EQ(test::ReadWholeFile(planted), "half a save");
        }
        EXPECT_EQ(test::TemporaryFilesIn("Save"),
                  std::vector<std::string>{std::filesystem::path(planted).filename().string()});
    }
}

// Another program removes the temporary file while the disk is full: the
// signal a write past the size limit raises removes it in the middle of the
// failing write, so the clean-up then finds nothing to remove.
char s_temporary[256];

void RemoveTheTemporaryFile(int)
{
    unlink(s_temporary);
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
        bool temporaryBlamed; // else the target
    } cases[] = {
        {"a folder in the target's place", [] { std::filesystem::create_directory("file.bin"); }, kRoom, "file.bin",
         EISDIR, false},
        {"a missing folder", [] {}, kRoom, "NoSuchFolder/file.bin", ENOENT, true},
        {"a full disk", [] {}, kFull, "file.bin", EFBIG, true},
        {"a full disk, the temporary file removed meanwhile", [] { std::signal(SIGXFSZ, RemoveTheTemporaryFile); },
         kFull, "file.bin", EFBIG, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScopedTempDir dir;
        const std::string temporary = plat::NextTemporaryName(c.target);
        std::snprintf(s_temporary, sizeof s_temporary, "%s", temporary.c_str());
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
        EXPECT_EQ(failure.file, c.temporaryBlamed ? temporary : c.target);
        EXPECT_TRUE(test::TemporaryFilesIn(".").empty());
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
        const std::string temporary = plat::NextTemporaryName("file.bin");
        const bool replaced = plat::ReplaceFileWhole("file.bin", big.data(), big.size(), &failure);
        const int cause = errno;
        plat::g_pSystemWrite = write;
        EXPECT_FALSE(replaced);
        EXPECT_EQ(cause, EIO) << std::strerror(cause);
        EXPECT_EQ(failure.cause, EIO) << std::strerror(failure.cause);
        EXPECT_EQ(failure.file, temporary);
        EXPECT_EQ(test::ReadWholeFile("file.bin"), "old contents");
        EXPECT_TRUE(test::TemporaryFilesIn(".").empty());
    }
}

// Two copies of the game replace one file at the same moment, as two runs
// in one folder saving the same profile on a slow disk do.
const char* const kCopySaves[] = {"the first copy's save", "the second copy's save, a little longer"};

int ReplaceAsCopy(int copy)
{
    const std::string bytes = kCopySaves[copy];
    return plat::ReplaceFileWhole("Save\\Profile01.sav", bytes.data(), bytes.size()) ? 1 : 0;
}

// Each copy writes a temporary file of its own: neither removes the other's
// or renames it as its own, both replacements succeed, and the save is one
// copy's bytes whole (the one renamed last).
TEST(ReplaceFileWhole, TwoCopiesReplacingOneFileAtOnceBothSucceed)
{
    test::ScopedTempDir dir;
    test::WriteWholeFile("Save/Profile01.sav", "old contents");
    const test::TwoCopiesResults replaced = test::RunInTwoCopiesAtOnce(ReplaceAsCopy);
    EXPECT_EQ(replaced.first, 1) << "the first copy's save failed";
    EXPECT_EQ(replaced.second, 1) << "the second copy's save failed";
    const std::string saved = test::ReadWholeFile("Save/Profile01.sav");
    EXPECT_TRUE(saved == kCopySaves[0] || saved == kCopySaves[1]) << saved;
    EXPECT_TRUE(test::TemporaryFilesIn("Save").empty());
}

} // namespace

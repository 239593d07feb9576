// Whole-file reads of the loaders: a cap on the length, and a folder given
// as a file (it reports a length of its own) never allocates that length;
// the opening of files, and the paths it translates.
#include "platform/Win32Files.h"
#include "platform/Win32Shell.h"
#include "support/HangGuard.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

TEST(WholeFileRead, ReadsWithinTheCapAndRefusesTheRest)
{
    test::ScopedTempDir dir;
    test::WriteWholeFile("Data/sub/file.bin", "abcdef");
    std::filesystem::create_directories("Data/folder.wav");
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(plat::ReadWholeFile("Data\\sub\\file.bin", &bytes, 6));
    EXPECT_EQ(bytes.size(), 6u);
    EXPECT_FALSE(plat::ReadWholeFile("Data/sub/file.bin", &bytes, 5));
    EXPECT_FALSE(plat::ReadWholeFile("Data/missing.bin", &bytes, 100));
    EXPECT_FALSE(plat::ReadWholeFile("Data/folder.wav", &bytes, 1u << 20));
    EXPECT_TRUE(bytes.empty());
}

// A named pipe named like a data file is refused at once, whatever the mode:
// opening it would wait for another program to open its other end.
TEST(WholeFileRead, NamedPipesAreRefusedWithoutWaiting)
{
    test::ScopedTempDir dir;
    ASSERT_TRUE(test::MakeNamedPipe("Game.ini"));
    test::ScopedHangGuard guard(5);
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(plat::ReadWholeFile("Game.ini", &bytes, 1u << 20));
    for (const char* mode : {"rb", "rt", "wb", "wt", "ab"})
        EXPECT_EQ(plat::OpenFile("Game.ini", mode), nullptr) << mode;
    EXPECT_FALSE(guard.Fired());
}

// A refused open tells why: a folder is a folder, a named pipe or a device
// is not a file to read whole, and a file opened to be written is never
// reached through a link (what lies behind it may be another program's).
// A link is still followed to read.
TEST(WholeFileRead, ARefusedOpenTellsWhy)
{
    test::ScopedTempDir dir;
    test::WriteWholeFile("other.bin", "another program's file");
    std::filesystem::create_directory("folder.bin");
    ASSERT_TRUE(test::MakeNamedPipe("pipe.bin"));
    std::filesystem::create_symlink("other.bin", "link.bin");
    std::filesystem::create_symlink("gone.bin", "dangling.bin");
    const struct {
        const char* path;
        const char* mode;
        int cause; // 0: opens
    } cases[] = {
        {"folder.bin", "rb", EISDIR}, {"folder.bin", "ab", EISDIR}, {"pipe.bin", "rb", ENXIO},
        {"pipe.bin", "wb", ENXIO},    {"/dev/null", "rb", ENXIO},   {"/dev/null", "r+b", ENXIO},
        {"link.bin", "wb", ELOOP},    {"link.bin", "ab", ELOOP},    {"link.bin", "r+b", ELOOP},
        {"dangling.bin", "wt", ELOOP}, {"link.bin", "rb", 0},       {"missing.bin", "rb", ENOENT},
        {"other.bin", "x", EINVAL},
    };
    test::ScopedHangGuard guard(5);
    for (const auto& c : cases) {
        errno = 0;
        std::FILE* f = plat::OpenFile(c.path, c.mode);
        const int cause = errno;
        EXPECT_EQ(f != nullptr, c.cause == 0) << c.path << " " << c.mode;
        if (f)
            std::fclose(f);
        else
            EXPECT_EQ(cause, c.cause) << c.path << " " << c.mode << ": " << std::strerror(cause);
    }
    EXPECT_FALSE(guard.Fired());
    EXPECT_EQ(test::ReadWholeFile("other.bin"), "another program's file");
    EXPECT_FALSE(std::filesystem::exists("gone.bin"));
}

// The modes act on a regular file as fopen's do: "w" empties, "a" appends,
// "r+" keeps the bytes, "r" needs the file.
TEST(WholeFileRead, OpenModesActOnRegularFilesAsUsual)
{
    test::ScopedTempDir dir;
    test::WriteWholeFile("file.bin", "abcdef");
    const struct {
        const char* mode;
        const char* write;
        const char* after;
    } cases[] = {{"ab", "gh", "abcdefgh"}, {"r+b", "XY", "XYcdefgh"}, {"wb", "new", "new"}, {"wt", "", ""}};
    for (const auto& c : cases) {
        std::FILE* f = plat::OpenFile("file.bin", c.mode);
        ASSERT_NE(f, nullptr) << c.mode;
        std::fputs(c.write, f);
        std::fclose(f);
        EXPECT_EQ(test::ReadWholeFile("file.bin"), c.after) << c.mode;
    }
    EXPECT_EQ(plat::OpenFile("missing.bin", "rb"), nullptr);
    EXPECT_EQ(plat::OpenFile("file.bin", "x"), nullptr);
}

// The working directory's own name may hold a backslash: only the part the
// game appends to it is translated, so its saves stay in that folder.
TEST(NativePath, KeepsTheWorkingDirectoryAsItIs)
{
    test::ScopedTempDir dir;
    const std::filesystem::path run = dir.Path() / "run\\folder";
    std::filesystem::create_directories(run);
    std::filesystem::current_path(run);
    const std::string cwd = run.string();
    const struct {
        std::string given;
        std::string native;
    } cases[] = {
        {cwd + "\\Save\\Profile01.sav", cwd + "/Save/Profile01.sav"},
        {cwd + "/Game.ini", cwd + "/Game.ini"},
        {cwd, cwd},
        {"Data\\World.hdr", "Data/World.hdr"},
        {cwd + "x\\y", (dir.Path() / "run/folderx/y").string()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::NativePath(c.given.c_str()), c.native) << c.given;
    ASSERT_TRUE(plat::ReplaceFileWhole((cwd + "\\Game.ini").c_str(), "x", 1));
    EXPECT_EQ(test::ReadWholeFile((run / "Game.ini").string()), "x");
    std::filesystem::current_path(dir.Path());
}

} // namespace

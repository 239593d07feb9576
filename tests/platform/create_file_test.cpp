// Creating a new file whole: it takes its name only while nothing has it,
// whether the file system renames without replacing or only links, and no
// temporary file is left behind.
#include "platform/TemporaryFiles.h"
#include "platform/Win32Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// A file system whose rename cannot refuse to replace (an older kernel, a
// network share): the file is linked under its new name instead.
int RenameUnsupported(const char*, const char*)
{
    errno = EINVAL;
    return -1;
}

// What has the new file's name before it is created, and what has it after:
// a name taken by anything stays as it was.
TEST(CreateFileWhole, TakesOnlyAFreeNameAndLeavesATakenOneAlone)
{
    using Kind = std::filesystem::file_type;
    const struct {
        const char* how;
        int (*rename)(const char* from, const char* to);
    } placings[] = {
        {"a rename that refuses to replace", plat::g_pSystemRenameNoReplace},
        {"a link, the file system renaming only over a file", RenameUnsupported},
    };
    const struct {
        const char* before;
        void (*plant)();
        plat::NewFile made;
        Kind after;
        const char* holds; // what a file under the name holds after
    } cases[] = {
        {"nothing", [] {}, plat::NewFile::Created, Kind::regular, "new profile"},
        {"another copy's file", [] { test::WriteWholeFile("Save/Profile02.sav", "another copy's profile"); },
         plat::NewFile::NameTaken, Kind::regular, "another copy's profile"},
        {"a link to no file", [] { std::filesystem::create_symlink("../gone.sav", "Save/Profile02.sav"); },
         plat::NewFile::NameTaken, Kind::symlink, ""},
        {"a folder", [] { std::filesystem::create_directory("Save/Profile02.sav"); }, plat::NewFile::NameTaken,
         Kind::directory, ""},
    };
    const auto systemRename = plat::g_pSystemRenameNoReplace;
    for (const auto& placing : placings) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(placing.how) + ", " + c.before + " under the name");
            test::ScopedTempDir dir;
            std::filesystem::create_directory("Save");
            c.plant();
            plat::FileFailure failure;
            plat::g_pSystemRenameNoReplace = placing.rename;
            const plat::NewFile made = plat::CreateFileWhole("Save\\Profile02.sav", "new profile", 11, &failure);
            const int cause = errno;
            plat::g_pSystemRenameNoReplace = systemRename;
            EXPECT_EQ(made, c.made);
            EXPECT_EQ(std::filesystem::symlink_status("Save/Profile02.sav").type(), c.after);
            EXPECT_EQ(test::ReadWholeFile("Save/Profile02.sav"), c.holds);
            if (c.made == plat::NewFile::NameTaken) {
                EXPECT_EQ(cause, EEXIST) << std::strerror(cause);
                EXPECT_EQ(failure.cause, EEXIST);
                EXPECT_EQ(failure.file, "Save/Profile02.sav");
            }
            EXPECT_FALSE(std::filesystem::exists("gone.sav"));
            EXPECT_TRUE(test::TemporaryFilesIn("Save").empty());
        }
    }
}

// A write that fails (a full disk) creates nothing and tells why, blaming
// the temporary file.
TEST(CreateFileWhole, AFailedWriteCreatesNothing)
{
    test::ScopedTempDir dir;
    const std::string temporary = plat::NextTemporaryName("file.bin");
    const std::string big(4096, 'x');
    plat::FileFailure failure;
    plat::NewFile made = plat::NewFile::Created;
    int cause = 0;
    {
        test::ScopedFileSizeLimit disk(1024);
        made = plat::CreateFileWhole("file.bin", big.data(), big.size(), &failure);
        cause = errno;
    }
    EXPECT_EQ(made, plat::NewFile::Failed);
    EXPECT_EQ(cause, EFBIG) << std::strerror(cause);
    EXPECT_EQ(failure.cause, EFBIG);
    EXPECT_EQ(failure.file, temporary);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("file.bin")));
    EXPECT_TRUE(test::TemporaryFilesIn(".").empty());
}

} // namespace

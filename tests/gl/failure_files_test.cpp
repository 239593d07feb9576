// Where the pictures of a failed comparison go: a folder of the running
// test's own in the system's temporary folder, outside the build folder and
// its sample data, kept only when the test failed.
#include "GlFixture.h"

#include "support/FailureFiles.h"
#include "support/TempDir.h"

#include <filesystem>
#include <memory>
#include <string>

namespace gltest {
namespace {

namespace fs = std::filesystem;

bool IsInside(const fs::path& path, const fs::path& folder)
{
    const std::string p = fs::weakly_canonical(path).string(), f = fs::weakly_canonical(folder).string() + "/";
    return p.compare(0, f.size(), f) == 0;
}

// The folder is the test's own: in the temporary folder, named after the
// test, the same for every call within the test.
TEST(FailureFiles, TheFolderIsTheTestsOwnOutsideTheBuild)
{
    const fs::path folder = test::FailureFilesDir();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(IsInside(folder, fs::temp_directory_path())) << folder;
    EXPECT_FALSE(IsInside(folder, MORVAINE_BUILD_DIR)) << folder;
    EXPECT_EQ(folder.filename().string().rfind("morvaine-FailureFiles.TheFolderIsTheTestsOwnOutsideTheBuild-", 0), 0u)
        << folder;
    EXPECT_EQ(test::FailureFilesDir(), folder);
    test::EndFailureFilesDir(false);
}

// At the end of a test the folder goes with a pass and stays with a failure;
// the next test gets a folder of its own.
TEST(FailureFiles, KeptOnlyWhenTheTestFailed)
{
    for (const bool failed : {false, true}) {
        const fs::path folder = test::FailureFilesDir();
        ASSERT_FALSE(folder.empty());
        test::WriteWholeFile((folder / "picture-actual.png").string(), "png");
        const fs::path kept = test::EndFailureFilesDir(failed);
        EXPECT_EQ(fs::exists(folder / "picture-actual.png"), failed) << failed;
        EXPECT_EQ(kept, failed ? folder : fs::path()) << failed;
        const fs::path next = test::FailureFilesDir();
        EXPECT_NE(next, folder) << failed;
        test::EndFailureFilesDir(false);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    EXPECT_TRUE(test::EndFailureFilesDir(false).empty()); // none made since
}

// The program's listener ends the folder with the test: this test has not
// failed, so its folder goes.
TEST(FailureFiles, TheListenerRemovesThePassedTestsFolder)
{
    const fs::path folder = test::FailureFilesDir();
    ASSERT_FALSE(folder.empty());
    const std::unique_ptr<::testing::TestEventListener> listener(test::NewFailureFilesListener());
    listener->OnTestEnd(*::testing::UnitTest::GetInstance()->current_test_info());
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_NE(test::FailureFilesDir(), folder);
    test::EndFailureFilesDir(false);
}

} // namespace
} // namespace gltest

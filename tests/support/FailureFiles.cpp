/*
 * Each test gets one folder, made on first request and held in s_Folder; a listener ends it after
 * every test, removing it when the test passed and printing its path when it failed.
 */
#include "support/FailureFiles.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace test {
namespace {

std::filesystem::path s_Folder;

std::string RunningTestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info)
        return "outside-a-test";
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // A slash would split the name into subfolders under the temporary directory.
    for (char& c : name)
        if (c == '/')
            c = '_'; // parameterised names
    return name;
}

class FailureFilesListener : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        const std::filesystem::path kept = EndFailureFilesDir(info.result()->Failed());
        if (!kept.empty())
            std::printf("The failure's files are kept in %s\n", kept.string().c_str());
    }
};

} // namespace

std::filesystem::path FailureFilesDir()
{
    if (!s_Folder.empty())
        return s_Folder;
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec)
        return {};
    std::string pattern = (temp / ("morvaine-" + RunningTestName() + "-XXXXXX")).string();
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so two runs of one
    // test never share it.
    if (!mkdtemp(pattern.data()))
        return {};
    s_Folder = pattern;
    return s_Folder;
}

std::filesystem::path EndFailureFilesDir(bool testFailed)
{
    const std::filesystem::path folder = s_Folder;
    // Cleared before removing, so the next test makes its own folder even when removal fails.
    s_Folder.clear();
    if (folder.empty() || testFailed)
        return folder;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return {};
}

::testing::TestEventListener* NewFailureFilesListener()
{
    return new FailureFilesListener;
}

} // namespace test

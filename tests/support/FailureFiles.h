// A folder of the running test's own for the files a developer looks at
// after a failure (the pictures of a failed comparison): never the build
// folder or the sample data, and never shared by two tests or two runs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

namespace test {

// Made at the first call within a test, under the system's temporary folder
// and named after the test ("morvaine-<suite>.<test>-XXXXXX"); later calls in
// the same test give the same folder. Empty when none could be made.
std::filesystem::path FailureFilesDir();

// The end of a test: its folder is removed when the test passed (a
// comparison meant to fail leaves nothing behind) and kept when it failed.
// Returns the kept folder; empty when it was removed or none was made.
std::filesystem::path EndFailureFilesDir(bool testFailed);

// Calls EndFailureFilesDir after every test and names a kept folder in the
// output. For the program's listeners (they take ownership).
::testing::TestEventListener* NewFailureFilesListener();

} // namespace test

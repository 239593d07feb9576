/*
 * Gives tests their own working directory, a per-process file size limit, and whole-file reads,
 * writes and listings. Each scoped class saves the state it changes in its constructor and puts it
 * back in its destructor.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <csignal>
#include <sys/resource.h>

namespace test {

// m_previous is taken in the initializer, before the working directory changes. mkdtemp fills in
// the XXXXXX in place, which is why the pattern is a mutable string.
ScopedTempDir::ScopedTempDir() : m_previous(std::filesystem::current_path())
{
    std::string pattern = (std::filesystem::temp_directory_path() / "morvaine-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
    std::filesystem::current_path(m_path);
}

ScopedTempDir::~ScopedTempDir()
{
    std::error_code ec;
    // The error_code overloads keep the destructor from throwing. The directory is left before its
    // tree is removed.
    std::filesystem::current_path(m_previous, ec);
    std::filesystem::remove_all(m_path, ec);
}

ScopedFileSizeLimit::ScopedFileSizeLimit(unsigned long maxBytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Both limits are saved, but only the soft limit is lowered.
    m_previous[0] = limit.rlim_cur;
    m_previous[1] = limit.rlim_max;
    // Past the limit the write fails with EFBIG instead of ending the process.
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = maxBytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    const rlimit limit{m_previous[0], m_previous[1]};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_previousHandler);
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::path p(path);
    // Missing parent folders are created first, so writing into Save/ works in a fresh directory.
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::vector<std::string> TemporaryFilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // With the error_code overload, a missing folder gives an empty range and so an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".tmp"))
            names.push_back(name);
    }
    return names;
}

} // namespace test

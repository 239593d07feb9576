#include "platform/TemporaryFiles.h"

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace plat {

namespace {

// Names that may be taken before one is free: a few leftovers of killed runs
// are skipped, a folder full of them fails the write instead of looping.
constexpr int kTries = 64;

// Counted across the threads of this process; a forked process starts from
// its parent's count under a process id of its own.
std::atomic<unsigned long> s_nextNumber{0};

std::string TemporaryName(const std::string& target, unsigned long number)
{
    return target + "." + std::to_string(getpid()) + "-" + std::to_string(number) + ".tmp";
}

} // namespace

int CreateTemporaryFile(const std::string& target, std::string* name)
{
    for (int attempt = 0; attempt < kTries; ++attempt) {
        *name = TemporaryName(target, s_nextNumber.fetch_add(1));
        const int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

std::string NextTemporaryName(const std::string& target)
{
    return TemporaryName(target, s_nextNumber.load());
}

} // namespace plat

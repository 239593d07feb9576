#include "writers/FileBytes.h"

#include "platform/TemporaryFiles.h"

#include <cstdio>
#include <filesystem>

#include <unistd.h>

namespace tools {

namespace {

// Writes bytes through fd and closes it; false when any of it fails.
bool WriteAndClose(int fd, const std::string& bytes)
{
    std::FILE* f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

bool WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    // Written beside the target under a name of this writer's own and
    // renamed over it: a failed write keeps the file that was there.
    std::string temporary;
    const int fd = plat::CreateTemporaryFile(path, &temporary);
    if (fd < 0)
        return false;
    bool ok = WriteAndClose(fd, bytes);
    if (ok) {
        std::filesystem::rename(temporary, path, ec);
        ok = !ec;
    }
    if (!ok)
        std::remove(temporary.c_str());
    return ok;
}

bool ReadFileBytes(const std::string& path, std::string* bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    bytes->clear();
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes->append(chunk, got);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

} // namespace tools

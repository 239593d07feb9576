// A guard for tests that open files another program could leave in a data
// file's place (a named pipe blocks an open or a read until a writer comes).
#pragma once

#include <csignal>
#include <string>

namespace test {

// While it lives, a call still blocked after the given seconds is
// interrupted (it fails with EINTR) instead of hanging the test, and so is
// every later one a second on; Fired() tells that the guard had to step in.
class ScopedHangGuard {
public:
    explicit ScopedHangGuard(unsigned seconds);
    ~ScopedHangGuard();
    ScopedHangGuard(const ScopedHangGuard&) = delete;
    ScopedHangGuard& operator=(const ScopedHangGuard&) = delete;

    bool Fired() const;

private:
    struct sigaction m_previous {};
};

// Makes a named pipe at path (its folder must exist); false when it cannot.
bool MakeNamedPipe(const std::string& path);

} // namespace test

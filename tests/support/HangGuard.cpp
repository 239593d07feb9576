/*
 * The constructor installs a SIGALRM handler without SA_RESTART and arms a real-time timer, so a
 * blocked system call fails with EINTR; the destructor disarms the timer and puts back the earlier
 * handler.
 */
#include "support/HangGuard.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace test {

namespace {

volatile std::sig_atomic_t s_fired = 0;

void OnAlarm(int)
{
    s_fired = 1;
}

} // namespace

ScopedHangGuard::ScopedHangGuard(unsigned seconds)
{
    s_fired = 0;
    struct sigaction action {};
    action.sa_handler = OnAlarm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no restart: the blocked call returns
    sigaction(SIGALRM, &action, &m_previous);
    itimerval timer{};
    timer.it_value.tv_sec = static_cast<time_t>(seconds);
    timer.it_interval.tv_sec = 1;
    setitimer(ITIMER_REAL, &timer, nullptr);
}

ScopedHangGuard::~ScopedHangGuard()
{
    const itimerval off{};
    // Disarming before restoring the handler keeps a late alarm from reaching the earlier handler.
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &m_previous, nullptr);
}

bool ScopedHangGuard::Fired() const
{
    return s_fired != 0;
}

bool MakeNamedPipe(const std::string& path)
{
    return mkfifo(path.c_str(), 0666) == 0;
}

} // namespace test

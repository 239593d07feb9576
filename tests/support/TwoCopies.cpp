/*
 * Makes two processes write in lockstep. After a fork, each copy routes plat::g_pSystemWrite
 * through a writer that sends one byte on its pipe after each write, then blocks until it reads
 * the other copy's byte. The byte each copy sends when its act ends releases a wait that would
 * otherwise never end.
 */
#include "support/TwoCopies.h"

#include "platform/Win32Files.h"

#include <cstddef>

#include <sys/wait.h>
#include <unistd.h>

namespace test {

namespace {

int s_tellOther = -1;
int s_hearOther = -1;

void TellTheOther()
{
    const char byte = 1;
    // Both copies keep both ends of each pipe open: the byte always fits.
    [[maybe_unused]] const ssize_t told = write(s_tellOther, &byte, 1);
}

ssize_t WriteThenWaitForTheOther(int fd, const void* bytes, std::size_t size)
{
    const ssize_t written = write(fd, bytes, size);
    TellTheOther();
    char byte = 0;
    // Blocks until the other copy has written, or has ended.
    [[maybe_unused]] const ssize_t heard = read(s_hearOther, &byte, 1);
    return written;
}

// Runs act through the held writer, then lets the other copy go on.
int RunHeld(int tell, int hear, int (*act)(int copy), int copy)
{
    s_tellOther = tell;
    s_hearOther = hear;
    plat::g_pSystemWrite = WriteThenWaitForTheOther;
    const int result = act(copy);
    // Plain write is restored before the final byte, so any write after that point no longer
    // waits.
    plat::g_pSystemWrite = write;
    TellTheOther();
    return result;
}

} // namespace

TwoCopiesResults RunInTwoCopiesAtOnce(int (*act)(int copy))
{
    TwoCopiesResults results;
    int toChild[2] = {-1, -1};
    int toParent[2] = {-1, -1};
    // Both pipes are opened before the fork so that both processes hold all four ends. If either
    // pipe fails, child is -1 and both results stay -1.
    const pid_t child = pipe(toChild) == 0 && pipe(toParent) == 0 ? fork() : -1;
    if (child == 0)
        _exit(RunHeld(toParent[1], toChild[0], act, 1));
    int status = -1;
    if (child > 0) {
        results.first = RunHeld(toChild[1], toParent[0], act, 0);
        if (waitpid(child, &status, 0) == child && WIFEXITED(status))
            results.second = WEXITSTATUS(status);
    }
    // Ends that were never opened still hold -1 and are skipped.
    for (const int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
        if (fd >= 0)
            close(fd);
    return results;
}

} // namespace test

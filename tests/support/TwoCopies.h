// Two copies of the game doing one thing at the same moment, as two runs in
// one folder do on a slow disk: both have written their files before either
// puts its file in place.
#pragma once

namespace test {

// What act gave in each copy; -1 for a copy that could not be started or
// did not end normally.
struct TwoCopiesResults {
    int first = -1;  // this process
    int second = -1; // the forked copy, as its exit status (0..255)
};

// Runs act(0) in this process and act(1) in a copy forked from it. After
// each of its writes through plat::g_pSystemWrite a copy tells the other and
// waits until the other has written as well; a copy whose act ends tells the
// other once more, so one that ends early, or writes again after the other
// ended, holds nobody up.
TwoCopiesResults RunInTwoCopiesAtOnce(int (*act)(int copy));

} // namespace test

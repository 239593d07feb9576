// A generator state of its own for work that must leave the game's random
// sequence as it was: the C library's rand() is random() with a 128-byte
// state, so while an OwnGenerator lives rand() and srand() draw from and
// seed the given state, and the game's state comes back after.
#pragma once

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
constexpr bool kOwnGenerators = true;
#else
constexpr bool kOwnGenerators = false; // another rand() may not be random()
#endif

inline constexpr int OWN_GENERATOR_STATE_WORDS = 32; // 128 bytes, the C library's own size

// Makes the state a valid one of the full size, seeded with 1, and leaves
// the game's state in use.
inline void InitOwnGenerator(std::int32_t* state)
{
    setstate(initstate(1, reinterpret_cast<char*>(state), OWN_GENERATOR_STATE_WORDS * sizeof(std::int32_t)));
}

// The state given is the one rand() draws from while this lives.
class OwnGenerator {
public:
    explicit OwnGenerator(std::int32_t* state) : m_pGame(setstate(reinterpret_cast<char*>(state))) {}
    ~OwnGenerator() { setstate(m_pGame); }
    OwnGenerator(const OwnGenerator&) = delete;
    OwnGenerator& operator=(const OwnGenerator&) = delete;

private:
    char* m_pGame;
};

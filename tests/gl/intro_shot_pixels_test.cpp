// The introduction's opening shot as the game itself draws it: a new game is
// replayed from its tape in SDL's offscreen window, drawn through OpenGL, and
// the picture taken a few seconds into the shot is read back.
#include "GlFixture.h"

#include "platform/D3D9Gl.h"
#include "support/TapePlay.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace gltest {
namespace {

// A tape cut at a frame: the input after it dropped, its end moved there.
std::string TapeEndingAt(const std::string& tape, unsigned frame)
{
    std::istringstream in(tape);
    std::string line, out;
    while (std::getline(in, line)) {
        unsigned at = 0;
        if (line.rfind("end ", 0) == 0)
            line = "end " + std::to_string(frame);
        else if (std::sscanf(line.c_str(), "%u", &at) == 1 && at > frame)
            continue;
        out += line + "\n";
    }
    return out;
}

// Eleven seconds into the opening (the tape steps 50 ms a frame), as the car
// comes down the rise and passes below the camera.
TEST(IntroductionShotPixels, TheCarIsInThePictureSecondsIntoTheOpening)
{
    test::ScopedTempDir dir;
    const std::string build = MORVAINE_BUILD_DIR;
    std::filesystem::copy(build + "/run", dir.Path(), std::filesystem::copy_options::recursive);
    const unsigned frame = 360;
    test::WriteWholeFile("intro.tape",
                         TapeEndingAt(test::ReadWholeFile(test::TapeFile("new_game_handover.tape")), frame));
    const std::string cmd = "env -u MORVAINE_HEADLESS SDL_VIDEODRIVER=offscreen MORVAINE_SOUND=silent "
                            "MORVAINE_TAPE=intro.tape MORVAINE_SCREENSHOT=intro.png MORVAINE_SCREENSHOT_FRAME=" +
                            std::to_string(frame) + " '" + build + "/morvaine' > game.out 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << test::ReadWholeFile("game.out");
    plat::Pixels picture;
    ASSERT_TRUE(plat::ReadPng("intro.png", &picture)) << test::ReadWholeFile("game.out");
    // The camera looks at the car: its red paint in the middle of the picture.
    size_t paint = 0;
    for (UINT y = picture.height / 4; y < picture.height * 3 / 4; ++y)
        for (UINT x = picture.width / 4; x < picture.width * 3 / 4; ++x) {
            const std::uint32_t p = picture.At(x, y);
            paint += Red(p) > Green(p) + 40 && Red(p) > Blue(p) + 40;
        }
    EXPECT_GT(paint, 100u) << "no car in the picture";
}

} // namespace
} // namespace gltest

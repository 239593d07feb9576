/*
 * Serializes profile saves into a fixed little-endian byte layout and builds two example profiles.
 * EncodeCarHead lays out the car record's leading bytes, which become ProfileSave::carBlocks.
 * EncodeProfile cuts or pads carBlocks to 152 bytes between the model path and the dent records.
 * FloatBits lets float values live in the uint32 fields by storing their bit pattern.
 * PlayedProfile starts from SampleProfile and overwrites its name, statistics, clocks, car record
 * and dents.
 */
#include "writers/ProfileWriter.h"

#include "writers/FileBytes.h"
#include "writers/VehicleModels.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace tools {

namespace {

void PutU32(std::string* out, std::uint32_t value)
{
    // Writes the least significant byte first.
    for (int shift = 0; shift < 32; shift += 8)
        out->push_back(static_cast<char>((value >> shift) & 0xFF));
}

const float kBlue[4] = {0.12f, 0.35f, 0.85f, 1.0f};
const float kSilver[4] = {0.85f, 0.85f, 0.9f, 1.0f};

std::string NameBytes(const std::string& name)
{
    // Keeps at most 15 characters, so at least one zero byte always ends the 16.
    std::string bytes = name.substr(0, 15);
    bytes.resize(16, '\0');
    return bytes;
}

} // namespace

// The output comes to exactly 152 bytes: a 64-byte name, 16 bytes of race fields, 16 for each
// paint, 4 for the gloss, 16 for the levels, 4 for the damage and 16 for the wheels.
std::string EncodeCarHead(const std::string& name, const float paint[4], const float paint2[4], std::uint32_t gloss,
                          const CarWear& wear)
{
    std::string out = name.substr(0, 63);
    out.resize(64, '\0');
    PutU32(&out, FloatBits(0.0f)); // remaining race distance
    PutU32(&out, 0);               // race place
    PutU32(&out, FloatBits(0.0f)); // race value
    PutU32(&out, FloatBits(0.0f)); // damage at the race start
    for (int c = 0; c < 4; ++c)
        PutU32(&out, FloatBits(paint[c]));
    for (int c = 0; c < 4; ++c)
        PutU32(&out, FloatBits(paint2[c]));
    PutU32(&out, gloss);
    for (std::int32_t level : wear.levels)
        PutU32(&out, static_cast<std::uint32_t>(level));
    PutU32(&out, FloatBits(wear.damage));
    for (float wheel : wear.wheels)
        PutU32(&out, FloatBits(wheel));
    return out;
}

std::uint32_t FloatBits(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::string EncodeProfile(const ProfileSave& save)
{
    std::string out = NameBytes(save.name);
    PutU32(&out, save.newProfileFlag);
    for (std::uint32_t field : save.stats)
        PutU32(&out, field);
    // The length excludes the terminating zero that follows. The default 25-character path writes
    // 25, then 26 bytes.
    PutU32(&out, static_cast<std::uint32_t>(save.modelPath.size()));
    out += save.modelPath;
    out.push_back('\0');
    std::string blocks = save.carBlocks;
    // Cuts or zero-pads the car record to exactly 152 bytes.
    blocks.resize(152, '\0');
    out += blocks;
    PutU32(&out, save.dentCount);
    out += save.dentRecords;
    // Patterned records are written only when dentRecords is empty: record i holds bytes (i + b) &
    // 0xFF for b from 0 to 39. Otherwise dentCount is written as given, and the caller must keep
    // it consistent with the records.
    for (std::uint32_t i = 0; save.dentRecords.empty() && i < save.dentCount; ++i)
        for (std::uint32_t b = 0; b < 40; ++b)
            out.push_back(static_cast<char>((i + b) & 0xFF));
    PutU32(&out, save.lastView);
    for (std::uint32_t field : save.timer)
        PutU32(&out, field);
    for (std::uint32_t value : save.history)
        PutU32(&out, value);
    return out;
}

std::string EncodeNewProfile(const std::string& name)
{
    std::string out = NameBytes(name);
    // The result is 20 bytes: 16 name bytes plus the flag.
    PutU32(&out, 1);
    return out;
}

ProfileSave SampleProfile()
{
    ProfileSave save;
    save.name = "Sample";
    save.stats[0] = 4250;                 // money
    save.stats[1] = FloatBits(1800.0f);   // play time, s
    save.stats[2] = 1;                    // races placed
    save.stats[3] = 3;                    // road incidents
    save.stats[7] = 3250;                 // earnings
    save.stats[8] = FloatBits(0.4f);      // damage figure
    save.stats[9] = 6;                    // rating points
    save.timer[4] = FloatBits(1860000.0f); // game clock, ms
    save.timer[5] = FloatBits(1900000.0f); // real clock, ms
    save.timer[6] = FloatBits(1860000.0f);
    save.timer[7] = FloatBits(1.0f);      // time scale
    save.carBlocks = EncodeCarHead("Sample car", kBlue, kSilver, 96);
    return save;
}

ProfileSave PlayedProfile()
{
    ProfileSave save = SampleProfile();
    save.name = "Played";
    const float seconds = 30.0f * 3600.0f;
    const std::uint32_t figures[10] = {186500, FloatBits(seconds), 14, 57, 6, 2, 880, 231400, FloatBits(48.5f), 96};
    std::copy(std::begin(figures), std::end(figures), save.stats);
    const float gameClock = 60000.0f + seconds * 1000.0f;
    save.timer[4] = save.timer[6] = FloatBits(gameClock);
    save.timer[5] = FloatBits(gameClock + 1800000.0f); // half an hour in menus and pauses
    save.history[1] = 3;                               // the criminal level's message, shown its three times
    // Entry 33 is message 1's last-shown time, which is 600000 ms (ten minutes) before the game
    // clock.
    save.history[32 + 1] = static_cast<std::uint32_t>(gameClock) - 600000u;
    const CarWear wear{{2, 1, 3, 1}, 0.35f, {0.2f, 0.25f, 0.4f, 0.45f}};
    save.carBlocks = EncodeCarHead("Sample car", kBlue, kSilver, 96, wear);
    std::vector<BodyRecord> dents = BodyRecords(SampleCarBodyData());
    // Every third record is pressed in, by 0.1 + 0.8 * (i % 10) / 9. For example, i = 0 gives 0.1,
    // i = 3 gives about 0.37 and i = 9 gives 0.9.
    for (std::size_t i = 0; i < dents.size(); i += 3)
        dents[i].amount = 0.1f + 0.8f * static_cast<float>(i % 10) / 9.0f;
    save.dentCount = static_cast<std::uint32_t>(dents.size());
    for (const BodyRecord& r : dents)
        save.dentRecords += EncodeBodyRecord(r);
    return save;
}

bool WriteSampleProfile(const std::string& root)
{
    // Only SampleProfile is written here; PlayedProfile is left for other callers.
    return WriteFileBytes(root + "/Save/Profile01.sav", EncodeProfile(SampleProfile()));
}

} // namespace tools

/*
 * Tests g_FileManager as it serves game files either from packed archives or from loose files on
 * disk, chosen by the fixture's Start(packed) call that each test makes before opening anything. A
 * packed handle is an archive's mode value plus a slot index below FILE_SLOT_COUNT, while a loose
 * handle is the bare slot index. Slots are shared by all archives and by files opened for writing,
 * but Objects entries are served as lines from memory and take no slot. The tests cover byte and
 * line reading, exact name matching, running out of slots, handles that name nothing, writing and
 * closing, and archives whose files are missing.
 */
#include "archive_fixture.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using test::ArchiveTest;
using test::MakeNamedPipe;
using test::ScopedHangGuard;
using LineList = std::vector<std::string>;

TEST_F(ArchiveTest, PackedAndLooseServeTheSameBytes)
{
    // Both passes read the same sample tree, so packed and loose reads must give identical sizes
    // and bytes.
    for (bool packed : {true, false}) {
        Start(packed);
        for (const test::SampleFile& f : test::SampleTree()) {
            // Objects entries are read line by line, which the following tests check.
            if (f.archive == ARCHIVE_OBJECTS)
                continue;
            std::uint32_t size = 0;
            const FileHandle h = g_FileManager.Open(f.name, f.archive, &size);
            ASSERT_NE(h, INVALID_FILE_HANDLE) << f.name << (packed ? " packed" : " loose");
            if (packed)
                EXPECT_TRUE(h >= f.archive && h < f.archive + FILE_SLOT_COUNT) << h;
            else
                EXPECT_LT(h, static_cast<FileHandle>(FILE_SLOT_COUNT));
            ASSERT_EQ(size, f.bytes.size());
            std::string bytes(size, '\0');
            // Read returns the number of items read; with an item size of 1, the whole body read
            // gives exactly size.
            EXPECT_EQ(g_FileManager.Read(bytes.data(), 1, size, h), size);
            EXPECT_EQ(bytes, f.bytes) << f.name;
            g_FileManager.Close(h);
        }
    }
}

TEST_F(ArchiveTest, PackedAndLooseServeTheSameLines)
{
    const LineList expected = {"first line", "second", "third line", "////"};
    for (bool packed : {true, false}) {
        Start(packed);
        std::uint32_t size = 0;
        const FileHandle h = g_FileManager.Open("Data/Misc/Sample.obj", ARCHIVE_OBJECTS, &size);
        ASSERT_NE(h, INVALID_FILE_HANDLE);
        EXPECT_EQ(size, test::SampleTree()[0].bytes.size());
        EXPECT_EQ(ReadLines(h, 4), expected) << (packed ? "packed" : "loose");
        g_FileManager.Close(h);
    }
}

TEST_F(ArchiveTest, BlankLineIsPartOfTheLineEndOnlyWhenPacked)
{
    Start(true);
    FileHandle h = g_FileManager.Open("Data/Misc/Gap.obj", ARCHIVE_OBJECTS);
    // Packed, the blank line is taken as part of the line end, so the third read returns an empty
    // string at the entry's end; loose, the file is read as it stands.
    EXPECT_EQ(ReadLines(h, 3), (LineList{"A", "B", ""}));
    Start(false);
    h = g_FileManager.Open("Data/Misc/Gap.obj", ARCHIVE_OBJECTS);
    EXPECT_EQ(ReadLines(h, 3), (LineList{"A", "", "B"}));
}

TEST_F(ArchiveTest, EveryLineEndEndsOnePackedLineAndTheEntryEndStaysPut)
{
    Start(true);
    const FileHandle h = g_FileManager.Open("Data/Misc/Ends.obj", ARCHIVE_OBJECTS);
    // Each line end ends exactly one line; once the entry is used up, further reads give empty
    // strings instead of moving on.
    EXPECT_EQ(ReadLines(h, 6), (LineList{"a", "b", "c", "d", "", ""}));
}

TEST_F(ArchiveTest, LongLinesAreSplit)
{
    for (bool packed : {true, false}) {
        Start(packed);
        const FileHandle h = g_FileManager.Open("Data/Misc/Long.obj", ARCHIVE_OBJECTS);
        // The third argument caps each read at 5 bytes including the terminator, so a longer line
        // comes back in pieces of at most four characters.
        EXPECT_EQ(ReadLines(h, 4, 5), (LineList{"abcd", "efgh", "ij", "k"})) << (packed ? "packed" : "loose");
        g_FileManager.Close(h);
    }
}

TEST_F(ArchiveTest, LooseCrLfLineSplitJustBeforeTheLineFeed)
{
    // The split falls just before the line feed, yet the reads give only "abc" and "d": the
    // carriage return is dropped, and the leftover line feed yields no empty line.
    test::WriteWholeFile("Data/Misc/Crlf.obj", "abc\r\nd\r\n");
    Start(false);
    const FileHandle h = g_FileManager.Open("Data/Misc/Crlf.obj", ARCHIVE_OBJECTS);
    EXPECT_EQ(ReadLines(h, 2, 5), (LineList{"abc", "d"}));
    g_FileManager.Close(h);
}

TEST_F(ArchiveTest, CloseResetsTheObjectsReadPosition)
{
    Start(true);
    FileHandle h = g_FileManager.Open("Data/Misc/Sample.obj", ARCHIVE_OBJECTS);
    EXPECT_EQ(ReadLines(h, 2), (LineList{"first line", "second"}));
    // Opening again without a Close resumes where the last read stopped, so the third line comes
    // next; after Close, reading starts over at the first line.
    h = g_FileManager.Open("Data/Misc/Sample.obj", ARCHIVE_OBJECTS);
    EXPECT_EQ(ReadLines(h, 1), (LineList{"third line"}));
    g_FileManager.Close(h);
    h = g_FileManager.Open("Data/Misc/Sample.obj", ARCHIVE_OBJECTS);
    EXPECT_EQ(ReadLines(h, 1), (LineList{"first line"}));
}

TEST_F(ArchiveTest, ArchiveNamesMatchExactly)
{
    Start(true);
    struct Case {
        const char* name;
        std::uint32_t mode;
    };
    // Each name differs from a stored one only by case, separator or a trailing space, or is
    // looked up in the wrong archive or under a mode value that names no archive; every one must
    // fail.
    const Case cases[] = {
        {"data/misc/sample.obj", ARCHIVE_OBJECTS},  {"Data/Misc/Sample.OBJ", ARCHIVE_OBJECTS},
        {"Data\\Misc\\Sample.obj", ARCHIVE_OBJECTS}, {"Data/Misc\\Sample.obj", ARCHIVE_OBJECTS},
        {"Data/Misc/Sample.obj ", ARCHIVE_OBJECTS}, {"Data/Misc/Sample.obj", ARCHIVE_WORLD},
        {"Data\\World\\Blob.dat", ARCHIVE_WORLD},   {"Data/World/Blob.dat", ARCHIVE_TEXTURES},
        {"Data/World/Blob.dat", 2000},              {"Data/World/Blob.dat", 4001},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g_FileManager.Open(c.name, c.mode), INVALID_FILE_HANDLE) << c.name << " in " << c.mode;
    // The exact name in the right archive still opens, so the failures above come from the
    // mismatch alone.
    EXPECT_NE(g_FileManager.Open("Data/Misc/Sample.obj", ARCHIVE_OBJECTS), INVALID_FILE_HANDLE);
}

TEST_F(ArchiveTest, LooseOnlyOpensObjectsAsTextSlots)
{
    Start(false);
    std::uint32_t size = 0;
    const FileHandle h = g_FileManager.Open("Data/Misc/Sample.obj", ARCHIVE_OBJECTS, &size);
    EXPECT_LT(h, static_cast<FileHandle>(FILE_SLOT_COUNT));
    EXPECT_EQ(size, test::SampleTree()[0].bytes.size());
    EXPECT_EQ(g_FileManager.GetFileSize(h), size);
    g_FileManager.Close(h);
    EXPECT_EQ(g_FileManager.Open("Data/Misc/Absent.obj", ARCHIVE_OBJECTS), INVALID_FILE_HANDLE);
}

TEST_F(ArchiveTest, SlotsRunOutAtOneHundredTwentyEight)
{
    Start(true);
    std::vector<FileHandle> open;
    // Slots are handed out lowest first: the i-th open gets ARCHIVE_WORLD + i.
    for (int i = 0; i < FILE_SLOT_COUNT; ++i) {
        open.push_back(g_FileManager.Open("Data/World/Blob.dat", ARCHIVE_WORLD));
        ASSERT_EQ(open.back(), static_cast<FileHandle>(ARCHIVE_WORLD + i));
    }
    // With every slot taken, each open that needs a slot fails, whether it is another archive, a
    // loose binary file or a file for writing.
    EXPECT_EQ(g_FileManager.FindFreeSlot(), INVALID_FILE_HANDLE);
    EXPECT_EQ(g_FileManager.Open("Data/Textures/Road.dds", ARCHIVE_TEXTURES), INVALID_FILE_HANDLE);
    EXPECT_EQ(g_FileManager.Open("Game.ini", FILE_MODE_BINARY), INVALID_FILE_HANDLE);
    EXPECT_EQ(g_FileManager.OpenForWrite("out.bin", FILE_MODE_BINARY), INVALID_FILE_HANDLE);
    // Objects entries are served from memory and take no slot.
    EXPECT_NE(g_FileManager.Open("Data/Misc/Gap.obj", ARCHIVE_OBJECTS), INVALID_FILE_HANDLE);
    g_FileManager.Close(open[5]);
    // The freed slot 5 is taken by the next open and now carries the textures base:
    // ARCHIVE_TEXTURES + 5.
    EXPECT_EQ(g_FileManager.Open("Data/Textures/Road.dds", ARCHIVE_TEXTURES), static_cast<FileHandle>(ARCHIVE_TEXTURES + 5));
}

TEST_F(ArchiveTest, BadHandlesDoNothing)
{
    Start(true);
    char buffer[16] = "untouched";
    const FileHandle objects = g_FileManager.Open("Data/Misc/Gap.obj", ARCHIVE_OBJECTS);
    const FileHandle world = g_FileManager.Open("Data/World/Blob.dat", ARCHIVE_WORLD);
    // None of these handles was returned by an open here, so Read and GetFileSize give 0, and
    // Write and Close must change nothing.
    const FileHandle bad[] = {INVALID_FILE_HANDLE, 7, 500, 3999, 4127, 9000};
    for (FileHandle h : bad) {
        EXPECT_EQ(g_FileManager.Read(buffer, 1, 4, h), 0u) << h;
        EXPECT_EQ(g_FileManager.GetFileSize(h), 0u) << h;
        g_FileManager.Write("x", 1, 1, h);
        g_FileManager.Close(h);
    }
    // ReadLine on an invalid handle leaves the caller's buffer as it was.
    g_FileManager.ReadLine(buffer, sizeof(buffer), INVALID_FILE_HANDLE);
    EXPECT_STREQ(buffer, "untouched");
    // An Objects handle serves only lines: Read gives nothing, and a world handle gives no size
    // and an empty line.
    EXPECT_EQ(g_FileManager.Read(buffer, 1, 4, objects), 0u);
    EXPECT_EQ(g_FileManager.GetFileSize(world), 0u);
    g_FileManager.ReadLine(buffer, sizeof(buffer), world);
    EXPECT_STREQ(buffer, "");
}

TEST_F(ArchiveTest, WritesLooseFiles)
{
    Start(true);
    // MakeDirectory returns nonzero on success and when the folder already exists, and zero when a
    // plain file has that name.
    EXPECT_NE(g_FileManager.MakeDirectory("Save"), 0);
    EXPECT_NE(g_FileManager.MakeDirectory("Save"), 0) << "an existing folder is fine";
    test::WriteWholeFile("NotAFolder", "x");
    EXPECT_EQ(g_FileManager.MakeDirectory("NotAFolder"), 0);
    const FileHandle w = g_FileManager.OpenForWrite("Save/Profile01.sav", FILE_MODE_BINARY);
    ASSERT_LT(w, static_cast<FileHandle>(FILE_SLOT_COUNT));
    // The record holds embedded zero bytes, so sizeof counts all ten bytes, terminator included,
    // and the read-back is compared with memcmp.
    const char record[] = "Player\0\1\2";
    g_FileManager.Write(record, 1, sizeof(record), w);
    g_FileManager.Close(w);
    std::uint32_t size = 0;
    // Reopening with backslashes shows that loose opens accept either separator, unlike archive
    // names.
    const FileHandle r = g_FileManager.Open("Save\\Profile01.sav", FILE_MODE_BINARY, &size);
    ASSERT_EQ(size, sizeof(record));
    char back[sizeof(record)] = {};
    EXPECT_EQ(g_FileManager.Read(back, 1, sizeof(back), r), sizeof(back));
    EXPECT_EQ(std::memcmp(back, record, sizeof(record)), 0);
    g_FileManager.Close(r);
    EXPECT_NE(g_FileManager.RemoveFile("Save/Profile01.sav"), 0);
    EXPECT_EQ(g_FileManager.Open("Save/Profile01.sav", FILE_MODE_BINARY), INVALID_FILE_HANDLE);
}

// The C library holds a small write in its buffer: a full disk shows only
// when the file is closed, so Close must say so.
TEST_F(ArchiveTest, CloseReportsAWriteTheDiskRefused)
{
    Start(true);
    const char record[20] = "Player";
    // A limit of 100 bytes fits the 20-byte record and 10 does not; Write reports success in both
    // cases because the bytes are only buffered.
    for (const unsigned long room : {100ul, 10ul}) {
        const FileHandle w = g_FileManager.OpenForWrite("out.bin", FILE_MODE_BINARY);
        ASSERT_LT(w, static_cast<FileHandle>(FILE_SLOT_COUNT));
        int closed = -1;
        {
            // The limit stays in force only around the write and the close, where the buffer
            // reaches the disk.
            test::ScopedFileSizeLimit limit(room);
            EXPECT_EQ(g_FileManager.Write(record, sizeof(record), 1, w), 1u) << "buffered, not yet on disk";
            closed = g_FileManager.Close(w);
        }
        // Close returns 1 when the buffered bytes reached the disk and 0 when the disk refused
        // them.
        EXPECT_EQ(closed, room >= sizeof(record) ? 1 : 0) << room;
        EXPECT_EQ(g_FileManager.m_Slots[w], nullptr) << "the slot is free either way";
    }
}

// A missing index or body, or a named pipe in its place (nothing waits for
// the pipe's writer), empties that archive with a log line naming the file.
TEST_F(ArchiveTest, MissingFilesEmptyTheirArchive)
{
    // The first pass deletes the files; the second puts named pipes where they were.
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "named pipes" : "missing files");
        for (const char* name : {"Data/World.hdr", "Data/Objects.pak"}) {
            std::remove(name);
            if (pipe) {
                ASSERT_TRUE(MakeNamedPipe(name));
            }
        }
        // Opening a pipe for reading can block until a writer appears; Fired shows whether Start
        // hung.
        ScopedHangGuard guard(5);
        testing::internal::CaptureStderr();
        Start(true);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(guard.Fired());
        EXPECT_NE(said.find("Data/World.hdr: missing or not a file"), std::string::npos) << said;
        EXPECT_NE(said.find("Data/Objects.pak: missing or not a file"), std::string::npos) << said;
        // Slot 0 counts Objects entries and slot 1 counts World entries; both must be empty.
        EXPECT_EQ(g_FileManager.m_EntryCount[0], 0u);
        EXPECT_EQ(g_FileManager.m_EntryCount[1], 0u);
        EXPECT_EQ(g_FileManager.Open("Data/Misc/Gap.obj", ARCHIVE_OBJECTS), INVALID_FILE_HANDLE);
        EXPECT_EQ(g_FileManager.Open("Data/World/Blob.dat", ARCHIVE_WORLD), INVALID_FILE_HANDLE);
        // An archive whose files were left in place still serves its entries.
        EXPECT_NE(g_FileManager.Open("Data/Audio/Horn.wav", ARCHIVE_SD), INVALID_FILE_HANDLE);
    }
}

} // namespace

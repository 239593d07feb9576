/*
 * Opens game data by relative path and hands back a numeric handle whose range says where the data
 * lives: a loose file slot, an Objects entry held in memory, or a slot holding a ".pak" positioned
 * at an entry. Init clears earlier state and loads the archive indexes; only the Objects archive
 * also has its bodies read into memory. Open picks loose or packed by mode and setting, and Read,
 * Write, Close, ReadLine and IsAtEnd turn the handle back into a slot or an Objects entry. Init
 * must run before any packed open, because an empty table finds no entry.
 */
#include "shell/FileManager.h"

#include "platform/Win32.h"
#include "shell/ArchiveIndex.h"
#include "shell/FileFailures.h"
#include "shell/Log.h"
#include "shell/Settings.h"

#include <cstring>
#include <filesystem>
#include <vector>

CFileManager g_FileManager;

namespace {

// The order matches the table index used everywhere: index 0 is Objects, and it is the only
// archive whose bodies Init loads.
const std::uint32_t kArchiveIds[ARCHIVE_COUNT] = {ARCHIVE_OBJECTS, ARCHIVE_WORLD, ARCHIVE_TEXTURES, ARCHIVE_SD};

bool IsObjectsHandle(FileHandle h)
{
    // Objects handles run from 1000 to 3999; MAX_OBJECTS_ENTRIES of 3000 keeps every one below the
    // World range.
    return h >= ARCHIVE_OBJECTS && h < ARCHIVE_WORLD;
}

// The archive id a handle of 4000 and above was made from.
std::uint32_t ArchiveIdOf(FileHandle h)
{
    // For example, 5003 gives 5000 (slot 3) and 6012 gives 6000 (slot 12); SlotOf rejects handles
    // below 4000 before calling this.
    return h >= ARCHIVE_SD ? ARCHIVE_SD : (h >= ARCHIVE_TEXTURES ? ARCHIVE_TEXTURES : ARCHIVE_WORLD);
}

// An index holds names and two numbers per entry: far below this.
const long long kMaxIndexBytes = 64ll << 20;
// The Objects bodies are text files held in memory together.
const std::uint64_t kMaxObjectsBytes = 256ull << 20;

// The index whole; one larger than any real index is refused with a log line.
bool ReadIndexFile(std::FILE* f, std::vector<std::uint8_t>* bytes, const char* name)
{
    if (FileLength(f) > kMaxIndexBytes) {
        LogFileProblem(name, "index too large, archive not read");
        return false;
    }
    return plat::ReadOpenFile(f, bytes, static_cast<std::size_t>(kMaxIndexBytes));
}

// Copies up to n - 1 bytes of an Objects body from the read position, up to
// a line end, and moves past it: CR, LF, CR LF and LF CR each end one line.
void ReadObjectsLine(ArchiveEntry* e, char* buffer, std::uint32_t n)
{
    // A read position already past the body is held at its end, so a read there copies nothing and
    // yields an empty line.
    const std::uint32_t start = e->readPos < e->size ? e->readPos : e->size;
    std::uint32_t i = 0;
    // For example, with n of 4 and the body "abcdef\n", this copies "abc" and stops with i equal
    // to n - 1.
    while (i < n - 1 && start + i < e->size && e->data[start + i] != '\n' && e->data[start + i] != '\r')
        ++i;
    std::memcpy(buffer, e->data + start, i);
    buffer[i] = '\0';
    std::uint32_t next = start + i;
    // The line end is skipped only when the buffer did not fill, so a line cut short by the buffer
    // goes on at the next call: "abcdef" above resumes at 'd'. With "ab\r\nx", next moves from 2
    // to 4.
    if (i < n - 1 && next < e->size) {
        ++next;
        if (next < e->size && (e->data[next] == '\n' || e->data[next] == '\r'))
            ++next;
    }
    e->readPos = next;
}

// fgets without the line end; a CR before the LF (a file written with
// CR LF) goes too, also when the buffer filled just before the LF.
void ReadTextLine(std::FILE* f, char* buffer, std::uint32_t n)
{
    // At end of file or on a read error the caller gets an empty line.
    if (!std::fgets(buffer, static_cast<int>(n), f)) {
        buffer[0] = '\0';
        return;
    }
    std::size_t length = std::strlen(buffer);
    const bool sawLineFeed = length > 0 && buffer[length - 1] == '\n';
    if (sawLineFeed)
        buffer[--length] = '\0';
    if (length > 0 && buffer[length - 1] == '\r') {
        buffer[--length] = '\0';
        // The buffer filled right after the CR, so the LF is still in the stream: it is read and
        // dropped, and any other character is pushed back for the next read.
        if (!sawLineFeed) {
            const int c = std::fgetc(f);
            if (c != '\n' && c != EOF)
                std::ungetc(c, f);
        }
    }
}

} // namespace

int CFileManager::Init()
{
    // Closing open slots and freeing old tables first makes Init safe to call again; forgetting
    // failures lets files missing from the earlier data be reported anew.
    ReleaseAll();
    ForgetFileFailures();
    // With the setting at 0 no index is read, and Open serves even archive modes as loose files by
    // their path.
    m_bLooseOnly = g_bFileManager == 0 ? 1 : 0;
    if (m_bLooseOnly)
        return 1;
    for (int a = 0; a < ARCHIVE_COUNT; ++a)
        m_pEntries[a] = LoadIndex(kArchiveIds[a], &m_EntryCount[a], a == 0 ? 1 : 0);
    return 1;
}

void CFileManager::ReleaseAll()
{
    for (std::FILE*& slot : m_Slots) {
        if (slot)
            std::fclose(slot);
        slot = nullptr;
    }
    for (int a = 0; a < ARCHIVE_COUNT; ++a) {
        for (std::uint32_t i = 0; i < m_EntryCount[a]; ++i)
            delete[] m_pEntries[a][i].data;
        delete[] m_pEntries[a];
        m_pEntries[a] = nullptr;
        m_EntryCount[a] = 0;
    }
}

ArchiveEntry* CFileManager::LoadIndex(std::uint32_t archiveId, std::uint32_t* outCount, int loadBodies)
{
    *outCount = 0;
    const char* indexPath = ArchiveIndexPath(archiveId);
    if (!indexPath)
        return nullptr;
    std::FILE* index = plat::OpenFile(indexPath, "rb");
    std::FILE* body = plat::OpenFile(ArchiveBodyPath(archiveId), "rb");
    ArchiveEntry* entries = nullptr;
    std::vector<std::uint8_t> bytes;
    if (!index)
        LogFileProblem(indexPath, "missing or not a file, archive empty");
    else if (!body)
        LogFileProblem(ArchiveBodyPath(archiveId), "missing or not a file, archive empty");
    // Without a body file the index is still parsed when bodies are not wanted; the size limit
    // then becomes UINT64_MAX, so entry offsets are not checked against a body size.
    if (index && (body || !loadBodies) && ReadIndexFile(index, &bytes, indexPath)) {
        const long long bodySize = body ? FileLength(body) : -1;
        const std::uint64_t limit = bodySize < 0 ? UINT64_MAX : static_cast<std::uint64_t>(bodySize);
        const std::uint32_t maxEntries = archiveId == ARCHIVE_OBJECTS ? MAX_OBJECTS_ENTRIES : MAX_ARCHIVE_ENTRIES;
        entries = ParseArchiveIndex(bytes.data(), bytes.size(), limit, maxEntries, indexPath, outCount);
        // When the Objects bodies together exceed 256 MiB, the whole table is dropped and the
        // archive stays empty.
        if (entries && loadBodies && !ArchiveBodiesFit(entries, *outCount, kMaxObjectsBytes, indexPath)) {
            delete[] entries;
            entries = nullptr;
            *outCount = 0;
        }
        if (entries && loadBodies)
            LoadArchiveBodies(entries, outCount, body, ArchiveBodyPath(archiveId));
    }
    // Both files are closed here; OpenPacked opens the body again for each entry it serves.
    if (index)
        std::fclose(index);
    if (body)
        std::fclose(body);
    return entries;
}

FileHandle CFileManager::FindFreeSlot()
{
    // Slots are searched from 0 and the slot number itself is the loose handle, so handles 0..127
    // are reused as soon as they are closed.
    for (FileHandle s = 0; s < FILE_SLOT_COUNT; ++s)
        if (!m_Slots[s])
            return s;
    return INVALID_FILE_HANDLE;
}

FileHandle CFileManager::OpenLoose(const char* path, const char* mode, std::uint32_t* outSize)
{
    const FileHandle slot = FindFreeSlot();
    if (slot == INVALID_FILE_HANDLE)
        return INVALID_FILE_HANDLE;
    m_Slots[slot] = plat::OpenFile(path, mode);
    // A failed open leaves the slot null, so it stays free for the next caller.
    if (!m_Slots[slot])
        return INVALID_FILE_HANDLE;
    if (outSize)
        *outSize = GetFileSize(slot);
    return slot;
}

const ArchiveEntry* CFileManager::FindEntry(int archive, const char* path, std::uint32_t* index) const
{
    const std::uint32_t i = FindArchiveEntry(m_pEntries[archive], m_EntryCount[archive], path);
    // The search reports a miss as an index at or past the count.
    if (i >= m_EntryCount[archive])
        return nullptr;
    *index = i;
    return &m_pEntries[archive][i];
}

FileHandle CFileManager::OpenPacked(const char* path, std::uint32_t mode, std::uint32_t* outSize)
{
    const int archive = ArchiveSlot(mode);
    std::uint32_t i = 0;
    const ArchiveEntry* e = FindEntry(archive, path, &i);
    if (!e)
        return INVALID_FILE_HANDLE;
    // An Objects entry needs no file: the handle is 1000 plus its table index, and reading starts
    // from the entry's stored position, which Close resets to 0.
    if (mode == ARCHIVE_OBJECTS) {
        if (outSize)
            *outSize = e->size;
        return ARCHIVE_OBJECTS + i;
    }
    const FileHandle slot = FindFreeSlot();
    if (slot == INVALID_FILE_HANDLE)
        return INVALID_FILE_HANDLE;
    // Each packed open gets its own FILE on the ".pak", seeked to the entry's offset, so entries
    // open at once do not share a read position.
    std::FILE* f = plat::OpenFile(ArchiveBodyPath(mode), "rb");
    if (!f)
        return INVALID_FILE_HANDLE;
    if (std::fseek(f, static_cast<long>(e->offset), SEEK_SET) != 0) {
        std::fclose(f);
        return INVALID_FILE_HANDLE;
    }
    m_Slots[slot] = f;
    if (outSize)
        *outSize = e->size;
    // For example, a World entry placed in slot 5 gets handle 4005.
    return mode + slot;
}

FileHandle CFileManager::Open(const char* path, std::uint32_t mode, std::uint32_t* outSize)
{
    if (!path)
        return INVALID_FILE_HANDLE;
    // Modes 0 and 1 always mean a loose file, whatever the setting.
    if (mode == FILE_MODE_TEXT || mode == FILE_MODE_BINARY)
        return OpenLoose(path, mode == FILE_MODE_TEXT ? "rt" : "rb", outSize);
    // ArchiveSlot is negative for a mode that is neither loose nor one of the four archive ids.
    if (ArchiveSlot(mode) < 0)
        return INVALID_FILE_HANDLE;
    // In loose-only mode the Objects archive is read as text and the other three as binary.
    if (m_bLooseOnly)
        return OpenLoose(path, mode == ARCHIVE_OBJECTS ? "rt" : "rb", outSize);
    return OpenPacked(path, mode, outSize);
}

FileHandle CFileManager::OpenForWrite(const char* path, std::uint32_t mode)
{
    if (!path || (mode != FILE_MODE_TEXT && mode != FILE_MODE_BINARY))
        return INVALID_FILE_HANDLE;
    const FileHandle slot = FindFreeSlot();
    if (slot == INVALID_FILE_HANDLE)
        return INVALID_FILE_HANDLE;
    m_Slots[slot] = plat::OpenFile(path, mode == FILE_MODE_TEXT ? "wt" : "wb");
    return m_Slots[slot] ? slot : INVALID_FILE_HANDLE;
}

std::FILE** CFileManager::SlotOf(FileHandle handle)
{
    if (handle < FILE_SLOT_COUNT)
        return &m_Slots[handle];
    // Handles 128..3999, the Objects range included, have no FILE behind them.
    if (handle == INVALID_FILE_HANDLE || handle < ARCHIVE_WORLD)
        return nullptr;
    // For example, 6012 maps to slot 12, while 4200 gives slot 200, which is out of range and
    // yields null.
    const FileHandle slot = handle - ArchiveIdOf(handle);
    return slot < FILE_SLOT_COUNT ? &m_Slots[slot] : nullptr;
}

ArchiveEntry* CFileManager::ObjectsEntryOf(FileHandle handle)
{
    // A handle past the loaded count yields null, as every Objects handle does when the Objects
    // index was not loaded.
    if (!IsObjectsHandle(handle) || handle - ARCHIVE_OBJECTS >= m_EntryCount[0])
        return nullptr;
    return &m_pEntries[0][handle - ARCHIVE_OBJECTS];
}

int CFileManager::Close(FileHandle handle)
{
    if (ArchiveEntry* e = ObjectsEntryOf(handle)) {
        // Closing an Objects entry only rewinds it; its memory stays until ReleaseAll.
        e->readPos = 0;
        return 1;
    }
    std::FILE** slot = SlotOf(handle);
    // Closing an unknown or already closed handle counts as success.
    if (!slot || !*slot)
        return 1;
    // The slot is cleared even when fclose fails, so the handle is free either way.
    const int closed = std::fclose(*slot) == 0;
    *slot = nullptr;
    return closed;
}

std::size_t CFileManager::Read(void* buffer, std::size_t size, std::size_t count, FileHandle handle)
{
    std::FILE** slot = SlotOf(handle);
    if (!buffer || !slot || !*slot)
        return 0;
    return std::fread(buffer, size, count, *slot);
}

void CFileManager::ReadLine(char* buffer, std::uint32_t n, FileHandle handle)
{
    if (!buffer || n == 0 || handle == INVALID_FILE_HANDLE)
        return;
    buffer[0] = '\0';
    // An Objects entry without a loaded body reads as an empty line.
    if (ArchiveEntry* e = ObjectsEntryOf(handle)) {
        if (e->data)
            ReadObjectsLine(e, buffer, n);
        return;
    }
    // Only loose slots are read line by line; a packed World, Textures or SD handle gets an empty
    // line.
    if (handle < FILE_SLOT_COUNT && m_Slots[handle])
        ReadTextLine(m_Slots[handle], buffer, n);
}

int CFileManager::IsAtEnd(FileHandle handle)
{
    if (handle == INVALID_FILE_HANDLE)
        return 1;
    if (ArchiveEntry* e = ObjectsEntryOf(handle))
        return !e->data || e->readPos >= e->size;
    std::FILE** slot = SlotOf(handle);
    if (!slot || !*slot)
        return 1;
    // One character is read and pushed back, so the next read still sees it.
    const int c = std::fgetc(*slot);
    if (c == EOF)
        return 1;
    std::ungetc(c, *slot);
    return 0;
}

std::size_t CFileManager::Write(const void* buffer, std::size_t size, std::size_t count, FileHandle handle)
{
    std::FILE** slot = SlotOf(handle);
    if (!buffer || !slot || !*slot)
        return 0;
    return std::fwrite(buffer, size, count, *slot);
}

std::uint32_t CFileManager::GetFileSize(FileHandle handle)
{
    if (handle >= FILE_SLOT_COUNT || !m_Slots[handle])
        return 0;
    // A file beyond the 32-bit range reports the largest size rather than its
    // low bits, so no reader takes a prefix of it for the whole.
    const long long length = FileLength(m_Slots[handle]);
    if (length < 0)
        return 0;
    return length > static_cast<long long>(UINT32_MAX) ? UINT32_MAX : static_cast<std::uint32_t>(length);
}

// The save folder is made before every save: one that is already there is
// what the caller wants, not a failure.
int CFileManager::MakeDirectory(const char* path)
{
    // CreateDirectoryA also fails when the folder already exists; a directory check then decides
    // the result.
    if (CreateDirectoryA(path, nullptr))
        return 1;
    std::error_code ec;
    return path && std::filesystem::is_directory(path, ec) ? 1 : 0;
}

int CFileManager::RemoveFile(const char* path)
{
    // The Win32 result is passed on: nonzero on success, 0 on failure.
    return DeleteFileA(path);
}

/*
 * Keeps a fixed table of texture slots shared by name and counted by reference. AcquireTexture
 * first looks for the name and adds a reference; otherwise LoadTexture puts the file into the
 * first free slot with a count of 1. A load reads through the data file reader when the file
 * manager is on, and straight from disk through D3DX when it is off. The loader's result is then
 * sorted into a fault of the file or a want of room. Every release goes through ReleaseSlot, which
 * frees a slot's texture, pointer and name together when its count reaches zero.
 */
#include "graphics/TextureManager.h"

#include "graphics/DataFileReader.h"
#include "platform/D3DX9.h"
#include "shell/FileManager.h"
#include "shell/Keywords.h"
#include "shell/Log.h"
#include "shell/Settings.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The working name of a load: the caller's name with its first ".bmp"
// turned into ".jpg" when "BMP to JPG" is on.
void MakeWorkingName(const char* name, char* work, std::size_t size)
{
    // The work buffer is 256 bytes and names of 255 or more are refused earlier, so the copy is
    // never cut.
    std::snprintf(work, size, "%s", name);
    // Only the first ".bmp" anywhere in the name is changed, not just a final extension. The
    // 4-byte copy leaves the rest of the name and its terminator as they were.
    char* bmp = std::strstr(work, ".bmp");
    if (bmp && g_bBmpToJpg)
        std::memcpy(bmp, ".jpg", 4);
}

// The loader's result: D3DERR_NOTFOUND for a file in neither place,
// D3DXERR_INVALIDDATA for one unreadable or not an image the loaders take.
HRESULT LoadFromDataFile(IDirect3DDevice9* device, const char* path, UINT mipLevels, D3DFORMAT format, D3DPOOL pool,
                         IDirect3DTexture9** texture)
{
    *texture = nullptr;
    // With the file manager off, the path goes to D3DX unchanged, and its HRESULT is passed back
    // as it is.
    if (!g_bFileManager)
        return D3DXCreateTextureFromFileExA(device, path, D3DX_DEFAULT, D3DX_DEFAULT, mipLevels, 0, format, pool,
                                            D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, texture);
    std::vector<unsigned char> data;
    const DataFileResult read = ReadDataFile(path, ARCHIVE_TEXTURES, true, MAX_TEXTURE_FILE_BYTES, &data);
    if (read != DataFileResult::Read)
        return read == DataFileResult::NotOpened ? D3DERR_NOTFOUND : D3DXERR_INVALIDDATA;
    return D3DXCreateTextureFromFileInMemoryEx(device, data.data(), static_cast<UINT>(data.size()), D3DX_DEFAULT,
                                               D3DX_DEFAULT, mipLevels, 0, format, pool, D3DX_DEFAULT, D3DX_DEFAULT,
                                               0, nullptr, nullptr, texture);
}

TextureFailure FailureOf(HRESULT loaded)
{
    // Any other result, such as a device out of memory, counts as Room, so LoadTexture in the
    // renderer retries it at the next request.
    return loaded == D3DERR_NOTFOUND || loaded == D3DXERR_INVALIDDATA ? TextureFailure::File : TextureFailure::Room;
}

void LogSlot(const char* what, TextureId id, std::uint32_t count, const char* name)
{
    char line[512];
    std::snprintf(line, sizeof line, "%s (ID: %u; REF: %u; Name: %s", what, id, count, name);
    DebugLog(line);
}

} // namespace

void CTextureManager::Init()
{
    // Marks every slot free with an empty name, a null pointer and a zero count; textures still
    // held are not released here.
    for (int i = 0; i < MAX_TEXTURES; ++i) {
        m_szNames[i][0] = '\0';
        m_pTextures[i] = nullptr;
        m_nRefCount[i] = 0;
    }
}

TextureId CTextureManager::LoadTexture(IDirect3DDevice9* device, const char* name, UINT mipLevels, D3DPOOL pool,
                                       TextureFailure* failure)
{
    TextureFailure unused = TextureFailure::None;
    TextureFailure& why = failure ? *failure : unused;
    // Room is the default, so each early return below reports a want of room. Only a failure of
    // the loader itself is sorted again.
    why = TextureFailure::Room;
    // A name of 255 characters or more would not fit a slot together with its NUL.
    if (!device || !name || std::strlen(name) >= TEXTURE_NAME_SIZE)
        return INVALID_TEXTURE_ID;
    TextureId slot = 0;
    // A slot counts as free by its null pointer alone, whatever its name holds.
    while (slot < MAX_TEXTURES && m_pTextures[slot])
        ++slot;
    if (slot == MAX_TEXTURES)
        return INVALID_TEXTURE_ID;
    char work[256];
    MakeWorkingName(name, work, sizeof work);
    // The format is judged from the caller's name, not the working name. A ".bmp" loaded as ".jpg"
    // is therefore still created as 16-bit R5G6B5; any other name keeps the file's own format.
    const D3DFORMAT format = std::strstr(name, ".bmp") ? D3DFMT_R5G6B5 : D3DFMT_UNKNOWN;
    IDirect3DTexture9* texture = nullptr;
    const HRESULT loaded = LoadFromDataFile(device, work, mipLevels, format, pool, &texture);
    // Success is judged by the texture pointer, not the HRESULT.
    if (!texture) {
        why = FailureOf(loaded);
        return INVALID_TEXTURE_ID;
    }
    why = TextureFailure::None;
    // The slot keeps the caller's name, not the working one, so a later FindTexture with the same
    // name finds it.
    std::snprintf(m_szNames[slot], TEXTURE_NAME_SIZE, "%s", name);
    m_pTextures[slot] = texture;
    m_nRefCount[slot] = 1;
    return slot;
}

TextureId CTextureManager::AcquireTexture(IDirect3DDevice9* device, const char* name, UINT mipLevels, D3DPOOL pool,
                                          TextureFailure* failure)
{
    // When the name is found, no device is needed and nothing is read.
    const TextureId found = FindTexture(name);
    if (found == INVALID_TEXTURE_ID)
        return LoadTexture(device, name, mipLevels, pool, failure);
    if (failure)
        *failure = TextureFailure::None;
    AddReference(found);
    return found;
}

TextureId CTextureManager::FindTexture(const char* name) const
{
    if (!name)
        return INVALID_TEXTURE_ID;
    for (TextureId i = 0; i < MAX_TEXTURES; ++i)
        if (m_pTextures[i] && StringsEqual(m_szNames[i], name))
            return i;
    return INVALID_TEXTURE_ID;
}

IDirect3DTexture9* CTextureManager::GetTexture(TextureId id) const
{
    // INVALID_TEXTURE_ID lies above MAX_TEXTURES, so it gives null here.
    return id < MAX_TEXTURES ? m_pTextures[id] : nullptr;
}

const char* CTextureManager::GetTextureName(TextureId id) const
{
    return id < MAX_TEXTURES ? m_szNames[id] : nullptr;
}

void CTextureManager::AddReference(TextureId id)
{
    if (InUse(id))
        ++m_nRefCount[id];
}

CTextureManager::ReleaseResult CTextureManager::ReleaseSlot(TextureId id)
{
    if (!InUse(id))
        return ReleaseResult::Ignored;
    // A slot holding a texture with a zero count is logged and left untouched.
    if (m_nRefCount[id] == 0) {
        LogSlot("Texture reference counter in use!", id, 0, m_szNames[id]);
        return ReleaseResult::CountInUse;
    }
    // Pre-decrement: a count of 3 becomes 2 and the slot stays (Dropped); a count of 1 becomes 0
    // and the slot is freed.
    if (--m_nRefCount[id] > 0)
        return ReleaseResult::Dropped;
    // The pointer and name are cleared after Release, so the next LoadTexture scan can take the
    // slot.
    m_pTextures[id]->Release();
    m_pTextures[id] = nullptr;
    m_szNames[id][0] = '\0';
    return ReleaseResult::Freed;
}

void CTextureManager::ReleaseTexture(TextureId id)
{
    ReleaseSlot(id);
}

void CTextureManager::ReleaseTextureByName(const char* name)
{
    if (!name)
        return;
    for (TextureId i = 0; i < MAX_TEXTURES; ++i) {
        // One reference is dropped per matching slot, in slot order. After a Dropped result the
        // scan goes on to later slots with the same name, since LoadTexture can fill duplicates.
        // It stops at the first Freed or CountInUse.
        if (!m_pTextures[i] || !StringsEqual(m_szNames[i], name))
            continue;
        const ReleaseResult result = ReleaseSlot(i);
        if (result == ReleaseResult::Freed || result == ReleaseResult::CountInUse)
            return;
    }
}

void CTextureManager::ReleaseAllTextures()
{
    DebugLog("\tCTextureManager::ReleaseAllTextures() start...");
    for (TextureId i = 0; i < MAX_TEXTURES; ++i) {
        if (!m_pTextures[i])
            continue;
        // Drops one reference from each slot in use. A slot with a count of 2 is left at 1 and
        // keeps its texture.
        LogSlot("\t\tTexture lost!", i, m_nRefCount[i], m_szNames[i]);
        ReleaseSlot(i);
    }
    DebugLog("\tCTextureManager::ReleaseAllTextures() done!");
}

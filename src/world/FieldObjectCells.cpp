// A sector's field-object records: built while the sector is made, stored
// on the CPU, uploaded when the sector becomes active (the grass only once
// it is near enough to be drawn), freed with it.
#include "world/FieldObjectManager.h"

#include "graphics/D3DRender.h"
#include "shell/FileFailures.h"
#include "shell/Log.h"
#include "world/Landscape.h"
#include "world/LandscapeSector.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Caption shared by the three too-many-objects message boxes raised from AddGrass, AddTree and
// AddStone.
const char kCaption[] = "CreateFieldObject() error!";

// A place map that puts more objects in one sector than a sector holds
// would show the box for every object over, in sector after sector: it is
// shown for the first only, and the log names the map.
void ReportTooMany(const char* message)
{
    // The path is the landscape directory joined to the place-map file name, cut short by snprintf
    // past 299 characters; FirstFailureOf decides whether this report is the first, and only that
    // one gets the log line and the box.
    char map[300];
    std::snprintf(map, sizeof map, "%s/%s", g_Landscape.m_szDirectory, LANDSCAPE_PLACE_MAP_FILE);
    if (!FirstFailureOf(map))
        return;
    LogFileProblem(map, "more objects in one sector than it holds, the rest left out");
    ErrorBox(message, kCaption, MB_OK);
}

// Linear search for the first record whose pSector matches; -1 when none does, including when
// count is 0.
template <class Record>
int FindRecord(Record* const* list, int count, const CLandscapeSector* sector)
{
    for (int i = 0; i < count; ++i)
        if (list[i]->pSector == sector)
            return i;
    return -1;
}

// Removes entry i, keeping the order of the rest.
template <class Record>
void RemoveAt(Record** list, std::int32_t* count, int i)
{
    // Shifts the later entries down one slot and nulls the freed tail slot; for count 3 and i 0,
    // slots 1 and 2 move to 0 and 1, count becomes 2 and slot 2 is set to null.
    for (int k = i; k + 1 < *count; ++k)
        list[k] = list[k + 1];
    --*count;
    list[*count] = nullptr;
}

// Moves the sector's first record from one list to the end of the other;
// a full destination keeps it where it is. Returns the moved record or null.
template <class Record>
Record* MoveRecord(Record** from, std::int32_t* fromCount, Record** to, std::int32_t* toCount,
                   const CLandscapeSector* sector)
{
    // When the sector has no record here, or the destination already holds FIELD_MAX_RECORDS, both
    // lists stay as they were and null is returned.
    const int i = FindRecord(from, *fromCount, sector);
    if (i < 0 || *toCount >= FIELD_MAX_RECORDS)
        return nullptr;
    Record* record = from[i];
    RemoveAt(from, fromCount, i);
    to[(*toCount)++] = record;
    return record;
}

// A managed vertex buffer of bytes that fill writes; null when the device
// cannot make or lock one.
template <class Fill>
IDirect3DVertexBuffer9* Upload(UINT bytes, DWORD fvf, Fill fill)
{
    // No device or a zero size gives null without creating anything, so a record with no vertices
    // never gets a buffer.
    IDirect3DDevice9* device = g_D3DRender.m_pDevice;
    IDirect3DVertexBuffer9* buffer = nullptr;
    if (!device || bytes == 0 ||
        device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, &buffer, nullptr) != D3D_OK)
        return nullptr;
    void* out = nullptr;
    // A buffer that cannot be locked is released here, so a failure leaves nothing behind for the
    // caller to free.
    if (buffer->Lock(0, 0, &out, D3DLOCK_DISCARD) != D3D_OK) {
        buffer->Release();
        return nullptr;
    }
    fill(out);
    buffer->Unlock();
    return buffer;
}

// Takes the pointer by reference and nulls it, so calling it again on the same field does nothing.
void ReleaseBuffer(IDirect3DVertexBuffer9*& buffer)
{
    if (buffer)
        buffer->Release();
    buffer = nullptr;
}

// A null sector is ignored, as when Clear sweeps every sector at once; any kind other than grass
// or trees sets the stone flag.
void SetBuiltFlag(int kind, CLandscapeSector* sector, int value)
{
    if (!sector)
        return;
    if (kind == FIELD_GRASS)
        sector->m_bGrassBuilt = value;
    else if (kind == FIELD_TREES)
        sector->m_bTreesBuilt = value;
    else
        sector->m_bStonesBuilt = value;
}

} // namespace

// The record owns its tuft array and its vertex buffer; null does nothing.
void FreeGrassRecord(GrassRecord* record)
{
    if (!record)
        return;
    delete[] record->pTufts;
    ReleaseBuffer(record->pVB);
    delete record;
}

// Builds the buffer only once, four vertices per tuft, so 250 tufts give 1000 vertices; a record
// with no tufts gets none. Returns 1 while the record has a buffer.
int MakeGrassBuffer(GrassRecord* record)
{
    if (!record->pVB && record->pTufts)
        record->pVB = Upload(record->nCount * 4 * sizeof(CGrassVertex), GRASS_FVF, [record](void* out) {
            auto* vertices = static_cast<CGrassVertex*>(out);
            for (std::uint32_t i = 0; i < record->nCount; ++i)
                record->pTufts[i].Vertices(vertices + i * 4);
        });
    return record->pVB != nullptr;
}

void ReleaseGrassBuffer(GrassRecord* record)
{
    ReleaseBuffer(record->pVB);
}

// The record owns each tree, which releases its resources and its branch data before it is
// deleted.
void FreeTreeRecord(TreeRecord* record)
{
    if (!record)
        return;
    for (std::uint32_t i = 0; i < record->nTrees; ++i) {
        record->ppTrees[i]->Release();
        record->ppTrees[i]->ReleaseBranches();
        delete record->ppTrees[i];
    }
    delete[] record->ppTrees;
    delete[] record->pBranchVertices;
    ReleaseBuffer(record->pVB);
    delete record;
}

void FreeStoneRecord(StoneRecord* record)
{
    if (!record)
        return;
    for (std::uint32_t i = 0; i < record->nStones; ++i) {
        record->ppStones[i]->Release();
        delete record->ppStones[i];
    }
    delete[] record->ppStones;
    delete record;
}

// Before a build starts, the sector's records are moved off the active list, any records of this
// kind for the sector still on that list are freed, and its built flag is cleared. Any unfinished
// build of this kind is thrown away.
void CFieldObjectManager::BeginCell(int kind, CLandscapeSector* sector)
{
    ReleaseSectorCells(kind, sector, 0);
    if (kind == FIELD_GRASS) {
        delete[] m_pGrassBuild;
        // The build array is sized for the most tufts a sector can hold; EndGrass copies out only
        // the used part.
        m_pGrassBuild = new CGrassObject[FIELD_MAX_GRASS];
        m_nGrassBuild = 0;
    } else if (kind == FIELD_TREES) {
        FreeTreeRecord(m_pTreeBuild);
        m_pTreeBuild = new TreeRecord;
        // Value-initialised, so unused slots are null.
        m_pTreeBuild->ppTrees = new CTreeObject*[FIELD_MAX_OBJECTS]();
        m_pTreeBuild->pSector = sector;
    } else if (kind == FIELD_STONES) {
        FreeStoneRecord(m_pStoneBuild);
        m_pStoneBuild = new StoneRecord;
        m_pStoneBuild->ppStones = new CStoneObject*[FIELD_MAX_OBJECTS]();
        m_pStoneBuild->pSector = sector;
    }
}

// Exchanges the whole build state with other; Clear passes an empty set, which takes the
// unfinished builds out so they can be freed.
void CFieldObjectManager::SwapBuild(FieldBuildObjects* other)
{
    std::swap(m_pGrassBuild, other->grass);
    std::swap(m_nGrassBuild, other->grassCount);
    std::swap(m_pTreeBuild, other->trees);
    std::swap(m_pStoneBuild, other->stones);
}

// Leaves objects empty again once everything it owned is freed.
void FreeBuildObjects(FieldBuildObjects* objects)
{
    delete[] objects->grass;
    FreeTreeRecord(objects->trees);
    FreeStoneRecord(objects->stones);
    *objects = FieldBuildObjects{};
}

// A null position or an unknown kind adds nothing; the object goes to whichever build BeginCell
// started.
void CreateFieldObject(int kind, const D3DXVECTOR3* position, const D3DXVECTOR3* normal)
{
    if (!position)
        return;
    if (kind == FIELD_GRASS)
        g_FieldObjects.AddGrass(position);
    else if (kind == FIELD_TREES)
        g_FieldObjects.AddTree(position, normal);
    else if (kind == FIELD_STONES)
        g_FieldObjects.AddStone(position);
}

// Outside a BeginCell and EndCell pair there is no build array, and the tuft is dropped.
void CFieldObjectManager::AddGrass(const D3DXVECTOR3* position)
{
    if (!m_pGrassBuild)
        return;
    if (m_nGrassBuild >= FIELD_MAX_GRASS) {
        ReportTooMany("Grass objects too much!");
        return;
    }
    m_pGrassBuild[m_nGrassBuild++].Create(position);
}

void CFieldObjectManager::AddTree(const D3DXVECTOR3* position, const D3DXVECTOR3* normal)
{
    if (!m_pTreeBuild)
        return;
    if (m_pTreeBuild->nTrees >= FIELD_MAX_OBJECTS) {
        ReportTooMany("Trees objects too much!");
        return;
    }
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    auto* tree = new CTreeObject;
    // Size 1 to 3 and kind 1 to 4 come from rand, which start-up seeds from the clock.
    const int size = std::rand() % 3 + 1;
    const int kind = std::rand() % 4 + 1;
    // A tree that fails to load is freed here and not counted.
    if (tree->Load(kind, size, position, normal ? normal : &up)) {
        m_pTreeBuild->ppTrees[m_pTreeBuild->nTrees++] = tree;
    } else {
        tree->Release();
        delete tree;
    }
}

void CFieldObjectManager::AddStone(const D3DXVECTOR3* position)
{
    if (!m_pStoneBuild)
        return;
    if (m_pStoneBuild->nStones >= FIELD_MAX_OBJECTS) {
        ReportTooMany("Stones objects too much!");
        return;
    }
    auto* stone = new CStoneObject;
    const int size = std::rand() % 3 + 1;
    // Stones have two kinds, 1 to 2, and the same three sizes.
    const int kind = std::rand() % 2 + 1;
    if (stone->Load(kind, size, position)) {
        m_pStoneBuild->ppStones[m_pStoneBuild->nStones++] = stone;
    } else {
        stone->Release();
        delete stone;
    }
}

// The position argument is not used.
void CFieldObjectManager::EndCell(int kind, CLandscapeSector* sector, const D3DXVECTOR3*)
{
    if (kind == FIELD_GRASS)
        EndGrass(sector);
    else if (kind == FIELD_TREES)
        EndTrees(sector);
    else if (kind == FIELD_STONES)
        EndStones(sector);
}

void CFieldObjectManager::EndGrass(CLandscapeSector* sector)
{
    // The record keeps only the used tufts, so 120 tufts give an array of 120. An empty build, or
    // a full inactive list, makes no record and leaves the built flag as it was. The build array
    // is freed either way.
    if (m_nGrassBuild > 0 && m_nGrassFields[1] < FIELD_MAX_RECORDS) {
        auto* record = new GrassRecord;
        record->pTufts = new CGrassObject[m_nGrassBuild];
        std::copy(m_pGrassBuild, m_pGrassBuild + m_nGrassBuild, record->pTufts);
        record->nCount = m_nGrassBuild;
        record->pSector = sector;
        m_pGrass[1][m_nGrassFields[1]++] = record;
        SetBuiltFlag(FIELD_GRASS, sector, 1);
    }
    delete[] m_pGrassBuild;
    m_pGrassBuild = nullptr;
    m_nGrassBuild = 0;
}

void CFieldObjectManager::EndTrees(CLandscapeSector* sector)
{
    // The build slot is emptied before any return, so each path leaves no build behind.
    TreeRecord* record = m_pTreeBuild;
    m_pTreeBuild = nullptr;
    if (!record)
        return;
    if (record->nTrees == 0 || m_nTreeFields[1] >= FIELD_MAX_RECORDS) {
        FreeTreeRecord(record);
        return;
    }
    // Shrinks the pointer array from FIELD_MAX_OBJECTS slots to the number of trees loaded.
    auto** trees = new CTreeObject*[record->nTrees];
    std::copy(record->ppTrees, record->ppTrees + record->nTrees, trees);
    delete[] record->ppTrees;
    record->ppTrees = trees;
    // The index buffers hold 4096 quads: trees past that keep no branches.
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < record->nTrees; ++i) {
        CTreeObject* tree = trees[i];
        tree->BuildBranches();
        // Checked tree by tree, in order, against the running total of vertices gathered so far.
        if (total + tree->m_nBranchVertices > FIELD_MAX_QUADS * 4)
            tree->ReleaseBranches();
        total += tree->m_nBranchVertices;
    }
    if (total > 0) {
        // All trees' branch vertices go into one array, tree after tree, for a single buffer.
        record->pBranchVertices = new CBranchVertex[total];
        std::uint32_t at = 0;
        for (std::uint32_t i = 0; i < record->nTrees; ++i) {
            std::copy(trees[i]->m_pBranchVertices, trees[i]->m_pBranchVertices + trees[i]->m_nBranchVertices,
                      record->pBranchVertices + at);
            at += trees[i]->m_nBranchVertices;
            // The record holds the clusters now; the tree's own copy is not drawn.
            trees[i]->ReleaseBranches();
        }
    }
    // A total of 0 leaves pBranchVertices null, so activation makes no buffer for this record.
    record->nBranchVertices = total;
    record->pSector = sector;
    m_pTrees[1][m_nTreeFields[1]++] = record;
    SetBuiltFlag(FIELD_TREES, sector, 1);
}

void CFieldObjectManager::EndStones(CLandscapeSector* sector)
{
    StoneRecord* record = m_pStoneBuild;
    m_pStoneBuild = nullptr;
    if (!record)
        return;
    if (record->nStones == 0 || m_nStoneFields[1] >= FIELD_MAX_RECORDS) {
        FreeStoneRecord(record);
        return;
    }
    auto** stones = new CStoneObject*[record->nStones];
    std::copy(record->ppStones, record->ppStones + record->nStones, stones);
    delete[] record->ppStones;
    record->ppStones = stones;
    record->pSector = sector;
    m_pStones[1][m_nStoneFields[1]++] = record;
    SetBuiltFlag(FIELD_STONES, sector, 1);
}

// List 0 holds active records and list 1 inactive ones: activating moves from 1 to 0 and
// deactivating from 0 to 1. Only the sector's first record of each kind moves.
void CFieldObjectManager::SetSectorActive(bool on, CLandscapeSector* sector)
{
    const int from = on ? 1 : 0, to = on ? 0 : 1;
    // The grass pass makes a record's buffer when it first draws it.
    if (GrassRecord* g = MoveRecord(m_pGrass[from], &m_nGrassFields[from], m_pGrass[to], &m_nGrassFields[to], sector))
        if (!on)
            ReleaseBuffer(g->pVB);
    if (TreeRecord* t = MoveRecord(m_pTrees[from], &m_nTreeFields[from], m_pTrees[to], &m_nTreeFields[to], sector)) {
        // After a good upload the CPU copy is freed; if the upload fails the copy stays and the
        // next activation tries again.
        if (on && !t->pVB && t->pBranchVertices) {
            const UINT bytes = t->nBranchVertices * sizeof(CBranchVertex);
            t->pVB = Upload(bytes, BRANCH_FVF, [t, bytes](void* out) { std::memcpy(out, t->pBranchVertices, bytes); });
            if (t->pVB) {
                delete[] t->pBranchVertices;
                t->pBranchVertices = nullptr;
            }
        } else if (!on) {
            // Deactivation drops the GPU buffer.
            ReleaseBuffer(t->pVB);
        }
    }
    // Stones have no buffer, so only their list changes.
    MoveRecord(m_pStones[from], &m_nStoneFields[from], m_pStones[to], &m_nStoneFields[to], sector);
}

// A list other than 0 or 1 does nothing. A null sector frees every record of the kind in the list,
// which is how Clear empties both lists.
void CFieldObjectManager::ReleaseSectorCells(int kind, CLandscapeSector* sector, int list)
{
    if (list < 0 || list > 1)
        return;
    if (sector)
        SetSectorActive(false, sector);
    // After a removal i is not advanced, because RemoveAt moves the next record into slot i.
    auto sweep = [sector](auto** records, std::int32_t* count, auto freeRecord) {
        for (int i = 0; i < *count;) {
            if (!sector || records[i]->pSector == sector) {
                freeRecord(records[i]);
                RemoveAt(records, count, i);
            } else {
                ++i;
            }
        }
    };
    if (kind == FIELD_GRASS)
        sweep(m_pGrass[list], &m_nGrassFields[list], FreeGrassRecord);
    else if (kind == FIELD_TREES)
        sweep(m_pTrees[list], &m_nTreeFields[list], FreeTreeRecord);
    else if (kind == FIELD_STONES)
        sweep(m_pStones[list], &m_nStoneFields[list], FreeStoneRecord);
    else
        return;
    // An unknown kind has returned before this, so its flags are left alone.
    SetBuiltFlag(kind, sector, 0);
}

// The texture table: sharing by name, reference counts, the ".bmp" rules,
// archive and loose files, a full table, and ids outside the table.
#include "render_fixture.h"

#include "writers/ArchiveWriter.h"
#include "writers/ImageWriters.h"

#include <filesystem>
#include <functional>

namespace {

// Each test starts from the started render fixture and writes one DDS to disk first, so every test
// can load "Data/Cars/Paint.dds" without writing it itself.
class TextureManagerTest : public test::StartedRenderTest {
protected:
    void SetUp() override
    {
        test::StartedRenderTest::SetUp();
        WriteTexture("Data/Cars/Paint.dds");
    }

    // The extension picks the encoder: ".jpg" gives a JPEG at quality 90, ".bmp" a 24-bit BMP, and
    // anything else a one-level A8R8G8B8 DDS, all 4x4 in one colour. Parent folders are created
    // first, so names nested in folders such as "Data/Old.jpgfiles/Sign.dds" can be written. A
    // failed ASSERT here only leaves this helper, and the calling test goes on.
    static void WriteTexture(const std::string& path)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        const tools::ArgbImage image = tools::SolidImage(4, 4, 0xFF336699u);
        const std::string ext = std::filesystem::path(path).extension().string();
        const std::string bytes = ext == ".jpg"   ? tools::EncodeJpeg(image, 90)
                                  : ext == ".bmp" ? tools::EncodeBmp(image, 24)
                                                  : tools::EncodeDds({image}, tools::DdsPixels::A8R8G8B8, 1);
        ASSERT_TRUE(tools::WriteImageFile(path, bytes));
    }

    // Direct access to the renderer's table, so tests can read and overwrite slots, counts and
    // names that the load and release calls keep in step.
    CTextureManager& Table() { return g_D3DRender.m_TextureManager; }

    // The format of the top level shows which way a texture was loaded: the DDS written here comes
    // back A8R8G8B8, and every name containing ".bmp" comes back R5G6B5.
    D3DFORMAT FormatOf(TextureId id)
    {
        D3DSURFACE_DESC desc{};
        g_D3DRender.GetTexture(id)->GetLevelDesc(0, &desc);
        return desc.Format;
    }

    // Every free slot but the first `spare` holds a reference to one texture.
    void FillFreeSlots(int spare)
    {
        // Every filler slot points at the white texture's object, with one AddRef per slot so each
        // slot owns a reference of its own.
        IDirect3DTexture9* filler = g_D3DRender.GetTexture(g_D3DRender.m_nWhiteTexture);
        int freeSlots = 0;
        for (int i = 0; i < MAX_TEXTURES; ++i) {
            // Occupied slots are skipped before the counter moves, so only empty slots count
            // towards `spare`. With spare 1 and empty slots 7, 9 and 12, slot 7 is left empty and
            // slots 9 and 12 get fillers.
            if (Table().m_pTextures[i] || ++freeSlots <= spare)
                continue;
            filler->AddRef();
            Table().m_pTextures[i] = filler;
            Table().m_nRefCount[i] = 1;
            // The "filler" prefix is the only mark ReleaseFillers looks for.
            std::snprintf(Table().m_szNames[i], TEXTURE_NAME_SIZE, "filler %d", i);
        }
    }

    void ReleaseFillers()
    {
        // Each filler holds a count of 1, so one release per slot empties it.
        for (int i = 0; i < MAX_TEXTURES; ++i)
            if (std::strncmp(Table().m_szNames[i], "filler", 6) == 0)
                Table().ReleaseTexture(TextureId(i));
    }

    // Counts every occupied slot in the whole array; failure cases compare it before and after to
    // show that nothing was taken.
    int SlotsInUse()
    {
        int n = 0;
        for (IDirect3DTexture9* t : Table().m_pTextures)
            n += t != nullptr;
        return n;
    }
};

// One name shares one slot: three loads give a count of 3, and a release by id and a release by
// name each take one away. Only the last release empties the slot, its name and its lookup.
TEST_F(TextureManagerTest, NameIsLoadedOnceAndCountedPerUser)
{
    const TextureId a = g_D3DRender.LoadTexture("Data/Cars/Paint.dds");
    ASSERT_NE(a, INVALID_TEXTURE_ID);
    EXPECT_EQ(g_D3DRender.LoadTexture("Data/Cars/Paint.dds"), a);
    EXPECT_EQ(g_D3DRender.LoadTexture("Data/Cars/Paint.dds"), a);
    EXPECT_EQ(Table().m_nRefCount[a], 3u);
    g_D3DRender.ReleaseTexture(a);
    g_D3DRender.ReleaseTextureByName("Data/Cars/Paint.dds");
    EXPECT_EQ(Table().m_nRefCount[a], 1u);
    EXPECT_NE(g_D3DRender.GetTexture(a), nullptr);
    EXPECT_STREQ(Table().GetTextureName(a), "Data/Cars/Paint.dds");
    g_D3DRender.ReleaseTexture(a);
    EXPECT_EQ(g_D3DRender.GetTexture(a), nullptr);
    EXPECT_STREQ(Table().GetTextureName(a), "");
    EXPECT_EQ(Table().FindTexture("Data/Cars/Paint.dds"), INVALID_TEXTURE_ID);
}

// The lookup matches the whole name with case, so a different case or a shorter name finds
// nothing, and a null name is turned away.
TEST_F(TextureManagerTest, NamesAreComparedExactly)
{
    const TextureId a = g_D3DRender.LoadTexture("Data/Cars/Paint.dds");
    EXPECT_EQ(Table().FindTexture("data/cars/paint.dds"), INVALID_TEXTURE_ID);
    EXPECT_EQ(Table().FindTexture("Data/Cars/Paint.dd"), INVALID_TEXTURE_ID);
    EXPECT_EQ(Table().FindTexture(nullptr), INVALID_TEXTURE_ID);
    g_D3DRender.ReleaseTexture(a);
}

TEST_F(TextureManagerTest, ShutDownReportsTexturesItsOwnersDidNotGiveBack)
{
    const TextureId once = g_D3DRender.LoadTexture("Data/Cars/Paint.dds");
    WriteTexture("Data/Cars/Rim.dds");
    const TextureId twice = g_D3DRender.LoadTexture("Data/Cars/Rim.dds");
    g_D3DRender.LoadTexture("Data/Cars/Rim.dds");
    // Shutdown logs every slot that still has a count, with its id, count and name. It then takes
    // one reference from each: the slot at 1 is emptied and the slot at 2 is left at 1, which the
    // release at the end gives back.
    g_D3DRender.ReleaseAllTextures();
    const std::string log = Log();
    EXPECT_NE(log.find("\tCTextureManager::ReleaseAllTextures() start..."), std::string::npos);
    // The whole log is printed on failure, to show what was reported instead.
    EXPECT_NE(log.find("\t\tTexture lost! (ID: " + std::to_string(once) + "; REF: 1; Name: Data/Cars/Paint.dds"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\t\tTexture lost! (ID: " + std::to_string(twice) + "; REF: 2; Name: Data/Cars/Rim.dds"),
              std::string::npos);
    EXPECT_NE(log.find("\tCTextureManager::ReleaseAllTextures() done!"), std::string::npos);
    EXPECT_EQ(g_D3DRender.GetTexture(once), nullptr);
    EXPECT_NE(g_D3DRender.GetTexture(twice), nullptr);
    EXPECT_EQ(Table().m_nRefCount[twice], 1u);
    g_D3DRender.ReleaseTexture(twice);
}

// A ".bmp" name is read from the ".jpg" beside it and decoded as R5G6B5, but the table stores the
// name as requested, so a second ".bmp" request shares the slot and raises its count to 2.
TEST_F(TextureManagerTest, BmpNameReadsTheJpegAndKeepsItsOwnName)
{
    WriteTexture("Data/Cars/Decal.jpg");
    const TextureId id = g_D3DRender.LoadTexture("Data/Cars/Decal.bmp");
    ASSERT_NE(id, INVALID_TEXTURE_ID);
    EXPECT_STREQ(Table().GetTextureName(id), "Data/Cars/Decal.bmp");
    EXPECT_EQ(FormatOf(id), D3DFMT_R5G6B5);
    EXPECT_EQ(g_D3DRender.LoadTexture("Data/Cars/Decal.bmp"), id);
    EXPECT_EQ(Table().m_nRefCount[id], 2u);
    g_D3DRender.ReleaseTexture(id);
    g_D3DRender.ReleaseTexture(id);
}

TEST_F(TextureManagerTest, BmpNameReadsTheBmpWhenConversionIsOff)
{
    // With the conversion off, the ".jpg" no longer answers a ".bmp" request, so the first load
    // fails.
    g_bBmpToJpg = 0;
    WriteTexture("Data/Cars/Decal.jpg");
    EXPECT_EQ(g_D3DRender.LoadTexture("Data/Cars/Decal.bmp"), INVALID_TEXTURE_ID);
    WriteTexture("Data/Cars/Decal.bmp");
    g_FileManager.Init(); // a name that failed is read again once the data is opened again
    const TextureId id = g_D3DRender.LoadTexture("Data/Cars/Decal.bmp");
    ASSERT_NE(id, INVALID_TEXTURE_ID);
    EXPECT_EQ(FormatOf(id), D3DFMT_R5G6B5);
    g_D3DRender.ReleaseTexture(id);
}

// The ".bmp" in the folder name is what gets replaced, so the file read is the DDS under
// "Old.jpgfiles". That ".bmp" alone turns an A8R8G8B8 file into R5G6B5, while a name without it
// keeps the DDS's own format.
TEST_F(TextureManagerTest, FirstBmpAnywhereInTheNameDecides)
{
    WriteTexture("Data/Old.jpgfiles/Sign.dds");
    const TextureId id = g_D3DRender.LoadTexture("Data/Old.bmpfiles/Sign.dds");
    ASSERT_NE(id, INVALID_TEXTURE_ID);
    EXPECT_EQ(FormatOf(id), D3DFMT_R5G6B5);
    const TextureId plain = g_D3DRender.LoadTexture("Data/Cars/Paint.dds");
    EXPECT_EQ(FormatOf(plain), D3DFMT_A8R8G8B8);
    g_D3DRender.ReleaseTexture(id);
    g_D3DRender.ReleaseTexture(plain);
}

// The archive is packed from the working tree before Paint.dds is deleted and Added.dds is
// written. With the file manager on, each name is looked up in the archive, then as a loose file,
// and a name in neither fails.
TEST_F(TextureManagerTest, ArchiveFirstThenTheLooseFile)
{
    ASSERT_TRUE(tools::PackDataTree("."));
    std::filesystem::remove("Data/Cars/Paint.dds"); // now only in the archive
    WriteTexture("Data/Late/Added.dds");            // only loose
    g_bFileManager = 1;
    g_FileManager.Init();
    const TextureId packed = g_D3DRender.LoadTexture("Data/Cars/Paint.dds");
    const TextureId loose = g_D3DRender.LoadTexture("Data/Late/Added.dds");
    EXPECT_NE(packed, INVALID_TEXTURE_ID);
    EXPECT_NE(loose, INVALID_TEXTURE_ID);
    EXPECT_EQ(g_D3DRender.LoadTexture("Data/Late/Missing.dds"), INVALID_TEXTURE_ID);
    g_D3DRender.ReleaseTexture(packed);
    g_D3DRender.ReleaseTexture(loose);
    // The flag is cleared and the file manager set up again, so later tests read loose files only.
    g_bFileManager = 0;
    g_FileManager.Init();
}

TEST_F(TextureManagerTest, DamagedFileFailsWithoutTakingASlot)
{
    // The magic bytes are there but the body is not a valid DDS, so decoding fails.
    test::WriteWholeFile("Data/Cars/Broken.dds", "DDS |not really");
    const int before = SlotsInUse();
    EXPECT_EQ(g_D3DRender.LoadTexture("Data/Cars/Broken.dds"), INVALID_TEXTURE_ID);
    // A slot is taken only once the file has decoded.
    EXPECT_EQ(SlotsInUse(), before);
}

TEST_F(TextureManagerTest, FullTableRefusesTheNextTextureAndStaysUnchanged)
{
    // Exactly one empty slot is left, and Paint.dds takes it.
    FillFreeSlots(1);
    const TextureId last = g_D3DRender.LoadTexture("Data/Cars/Paint.dds");
    ASSERT_NE(last, INVALID_TEXTURE_ID);
    EXPECT_EQ(SlotsInUse(), MAX_TEXTURES);
    WriteTexture("Data/Cars/Rim.dds");
    EXPECT_EQ(g_D3DRender.LoadTexture("Data/Cars/Rim.dds"), INVALID_TEXTURE_ID);
    EXPECT_EQ(Table().FindTexture("Data/Cars/Rim.dds"), INVALID_TEXTURE_ID);
    EXPECT_EQ(SlotsInUse(), MAX_TEXTURES);
    // The fillers are released by their names; the real texture is released by its id.
    ReleaseFillers();
    g_D3DRender.ReleaseTexture(last);
}

// A texture refused for want of room is no fault of its file: the box shows
// at each request, and the file loads as soon as there is room again.
TEST_F(TextureManagerTest, TextureRefusedForWantOfRoomLoadsOnceThereIsRoom)
{
    WriteTexture("Data/Cars/Rim.dds");
    IDirect3DDevice9* device = Device();
    // Each case takes room in one way and gives it back in a matching way: filling every free
    // slot, or removing the device.
    struct Case {
        const char* what;
        std::function<void()> takeRoom, giveRoom;
    } cases[] = {
        {"full table", [this] { FillFreeSlots(0); }, [this] { ReleaseFillers(); }},
        {"no device", [] { g_D3DRender.m_pDevice = nullptr; }, [device] { g_D3DRender.m_pDevice = device; }},
    };
    for (const Case& c : cases) {
        c.takeRoom();
        // Each refused request shows its own box, two requests giving two boxes, so a refusal for
        // want of room is not remembered against the name as a failed file is.
        const unsigned boxes = plat::MessageBoxCount();
        EXPECT_EQ(g_D3DRender.LoadTexture("Data/Cars/Rim.dds"), INVALID_TEXTURE_ID) << c.what;
        EXPECT_EQ(g_D3DRender.LoadTexture("Data/Cars/Rim.dds"), INVALID_TEXTURE_ID) << c.what;
        EXPECT_EQ(plat::MessageBoxCount(), boxes + 2) << c.what;
        c.giveRoom();
        // The same name loads as soon as the room is back.
        const TextureId id = g_D3DRender.LoadTexture("Data/Cars/Rim.dds");
        EXPECT_NE(id, INVALID_TEXTURE_ID) << c.what;
        g_D3DRender.ReleaseTexture(id);
    }
}

TEST_F(TextureManagerTest, NameLongerThanASlotIsRefused)
{
    // A folder of 260 characters makes the whole path longer than a slot.
    const std::string folder = "Data/" + std::string(260, 'd');
    std::string name = folder + "/Paint.dds";
    EXPECT_EQ(Table().LoadTexture(Device(), name.c_str(), 0, D3DPOOL_MANAGED), INVALID_TEXTURE_ID);
    // This name is exactly TEXTURE_NAME_SIZE characters long, which leaves no byte for the
    // terminator, so it is refused too.
    name = "Data/" + std::string(TEXTURE_NAME_SIZE - 5, 'x');
    EXPECT_EQ(Table().LoadTexture(Device(), name.c_str(), 0, D3DPOOL_MANAGED), INVALID_TEXTURE_ID);
}

TEST_F(TextureManagerTest, IdsOutsideTheTableAreIgnored)
{
    const int before = SlotsInUse();
    // The id at the end of the table, one far past it and the invalid id: getters return null, and
    // release, add-reference and set do nothing.
    for (TextureId id : {TextureId(MAX_TEXTURES), TextureId(5000), INVALID_TEXTURE_ID}) {
        EXPECT_EQ(Table().GetTexture(id), nullptr) << id;
        EXPECT_EQ(Table().GetTextureName(id), nullptr) << id;
        Table().ReleaseTexture(id);
        Table().AddReference(id);
        g_D3DRender.SetTexture(id, 0);
    }
    EXPECT_EQ(SlotsInUse(), before);
}

TEST_F(TextureManagerTest, SlotInUseWithNoCountIsLoggedWithItsName)
{
    const TextureId id = g_D3DRender.LoadTexture("Data/Cars/Paint.dds");
    // The slot keeps its texture but its count is forced to 0.
    Table().m_nRefCount[id] = 0;
    Table().ReleaseTextureByName("Data/Cars/Paint.dds");
    // The release by name only logs the slot, with its name, and leaves the texture in place;
    // setting the count back to 1 lets the last release empty it.
    EXPECT_NE(Log().find("Texture reference counter in use! (ID: " + std::to_string(id) +
                         "; REF: 0; Name: Data/Cars/Paint.dds"),
              std::string::npos)
        << Log();
    EXPECT_NE(g_D3DRender.GetTexture(id), nullptr);
    Table().m_nRefCount[id] = 1;
    g_D3DRender.ReleaseTexture(id);
}

} // namespace

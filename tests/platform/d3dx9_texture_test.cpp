/*
 * Tests the D3DX texture loaders on a headless device: DDS in several pixel formats, cube maps,
 * every BMP kind, JPEG, mip chains, and damaged or oversized files. TextureLoadTest funnels
 * in-memory loads through Load, which first releases the texture of the previous call, so each
 * check sees only the latest result. Pixel and Format read that texture back. The tools encoders
 * write the files, and Patched forges header fields to damage them. The ImagesDecoded counter
 * shows whether a refused file was rejected from its header alone.
 */
#include "d3d9_fixture.h"

#include "platform/D3DX9.h"
#include "platform/d3dx9/Image.h"
#include "support/TempDir.h"
#include "writers/ImageWriters.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using tools::ArgbImage;
using tools::DdsPixels;

// Colours 5:6:5 holds exactly, so every format gives them back unchanged.
constexpr std::uint32_t kRed = 0x88FF0000, kGreen = 0x8800FF00, kBlue = 0x880000FF, kGrey = 0x88848284;

// 8x8 in four 4x4 quadrants: each compressed block holds one colour.
ArgbImage Quadrants(bool opaque)
{
    // Pixels are appended row by row, so pixel (x, y) sits at index y * 8 + x.
    ArgbImage image{8, 8, {}};
    const std::uint32_t colours[4] = {kRed, kGreen, kBlue, kGrey};
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 8; ++x) {
            // Quadrant index is (y / 4) * 2 + x / 4: for x = 5, y = 6 it is 1 * 2 + 1 = 3, grey,
            // which is the pixel the format test reads at (5, 6).
            const std::uint32_t c = colours[(y / 4) * 2 + x / 4];
            // Only the DXT1 case asks for opaque pixels, because its read-back expects alpha 0xFF
            // rather than 0x88.
            image.pixels.push_back(opaque ? c | 0xFF000000 : c);
        }
    return image;
}

class TextureLoadTest : public test::HeadlessDeviceTest {
protected:
    // Width and height come from the file. levels 1 keeps a single level, and 0 asks for a full
    // chain: a 4x4 file gives 3 levels. info receives the source's description, including its
    // width and mip count.
    HRESULT Load(const std::string& bytes, D3DFORMAT format = D3DFMT_A8R8G8B8, UINT levels = 1)
    {
        // Releasing first means a failed load leaves texture null, which the damaged-file tests
        // rely on.
        Drop();
        return D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), UINT(bytes.size()), D3DX_DEFAULT,
                                                   D3DX_DEFAULT, levels, 0, format, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                   D3DX_DEFAULT, 0, &info, nullptr, &texture);
    }
    // Reads four bytes at row y * Pitch + x * 4, so it only fits 32-bit formats such as A8R8G8B8
    // and X8R8G8B8.
    std::uint32_t Pixel(UINT level, UINT x, UINT y)
    {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::uint32_t value = 0;
        std::memcpy(&value, static_cast<const BYTE*>(locked.pBits) + size_t(y) * locked.Pitch + x * 4, 4);
        texture->UnlockRect(level);
        return value;
    }
    // Used after a load with D3DFMT_UNKNOWN, to see which format the file itself leads to.
    D3DFORMAT Format()
    {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        return desc.Format;
    }
    void Drop()
    {
        if (texture)
            texture->Release();
        texture = nullptr;
    }
    void TearDown() override
    {
        Drop();
        test::HeadlessDeviceTest::TearDown();
    }
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info{};
};

TEST_F(TextureLoadTest, DdsPixelsReadBackAsWrittenInEveryFormat)
{
    struct Case {
        // keepsAlpha false means the read-back alpha is expected to be 0xFF. natural is the format
        // the loader picks when none is forced.
        DdsPixels pixels;
        bool keepsAlpha;
        D3DFORMAT natural;
    } cases[] = {
        {DdsPixels::A8R8G8B8, true, D3DFMT_A8R8G8B8}, {DdsPixels::X8R8G8B8, false, D3DFMT_X8R8G8B8},
        {DdsPixels::R5G6B5, false, D3DFMT_R5G6B5},    {DdsPixels::DXT1, false, D3DFMT_A8R8G8B8},
        {DdsPixels::DXT3, true, D3DFMT_A8R8G8B8},     {DdsPixels::DXT5, true, D3DFMT_A8R8G8B8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.pixels));
        const std::string file = tools::EncodeDds({Quadrants(c.pixels == DdsPixels::DXT1)}, c.pixels, 1);
        ASSERT_EQ(Load(file), D3D_OK);
        // For X8R8G8B8, kRed 0x88FF0000 is expected back as 0xFFFF0000.
        const std::uint32_t alpha = c.keepsAlpha ? 0 : 0xFF000000;
        EXPECT_EQ(Pixel(0, 0, 0), kRed | alpha);
        EXPECT_EQ(Pixel(0, 7, 0), kGreen | alpha);
        EXPECT_EQ(Pixel(0, 0, 7), kBlue | alpha);
        EXPECT_EQ(Pixel(0, 5, 6), kGrey | alpha);
        EXPECT_EQ(info.Width, 8u);
        // Loading again with D3DFMT_UNKNOWN drops the first texture, so Format reports the file's
        // natural format.
        ASSERT_EQ(Load(file, D3DFMT_UNKNOWN), D3D_OK);
        EXPECT_EQ(Format(), c.natural);
    }
}

TEST_F(TextureLoadTest, TwoColourDxtBlocksAndTransparentDxt1Pixels)
{
    ArgbImage image = tools::SolidImage(4, 4, 0xFF0000FF);
    // In a 4-wide image, index 5 is (1, 1) and index 10 is (2, 2), so the single 4x4 block holds
    // blue, red and one transparent pixel.
    image.pixels[5] = 0xFFFF0000;
    image.pixels[10] = 0x00000000; // DXT1 keeps one transparent colour
    ASSERT_EQ(Load(tools::EncodeDds({image}, DdsPixels::DXT1, 1)), D3D_OK);
    EXPECT_EQ(Pixel(0, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(Pixel(0, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(Pixel(0, 2, 2), 0x00000000u);
}

TEST_F(TextureLoadTest, MissingMipLevelsAreBuiltAndFileLevelsUsed)
{
    ArgbImage image = tools::SolidImage(4, 4, 0xFFFFFFFF);
    // Indices 0 to 7 are the top two rows.
    for (int i = 0; i < 8; ++i)
        image.pixels[i] = 0xFF000000; // top half black
    // levels 0 builds the chain 4x4, 2x2, 1x1, which is three levels.
    ASSERT_EQ(Load(tools::EncodeDds({image}, DdsPixels::A8R8G8B8, 1), D3DFMT_A8R8G8B8, 0), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 3u);
    EXPECT_EQ(Pixel(1, 0, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(1, 0, 1), 0xFFFFFFFFu);
    // Level 1 keeps a black top row and a white bottom row. Level 2 averages them: (0 + 255) / 2 =
    // 127.5, rounded to 0x80.
    EXPECT_EQ(Pixel(2, 0, 0), 0xFF808080u) << "2x2 average rounded";

    // This file carries all three levels itself. D3DX_DEFAULT takes them, and info.MipLevels
    // reports them.
    ASSERT_EQ(Load(tools::EncodeDds({image}, DdsPixels::A8R8G8B8, 3), D3DFMT_A8R8G8B8, D3DX_DEFAULT), D3D_OK);
    EXPECT_EQ(info.MipLevels, 3u);
    EXPECT_EQ(Pixel(2, 0, 0), 0xFF808080u);
}

TEST_F(TextureLoadTest, CubeDdsLoadsEveryFace)
{
    const std::uint32_t colours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    std::vector<ArgbImage> faces;
    for (std::uint32_t c : colours)
        faces.push_back(tools::SolidImage(4, 4, c));
    // Six 4x4 faces with three levels each. The 1x1 level 2 of each face should still hold that
    // face's solid colour.
    const std::string file = tools::EncodeDds(faces, DdsPixels::DXT5, 3);
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(D3DXCreateCubeTextureFromFileInMemoryEx(device, file.data(), UINT(file.size()), D3DX_DEFAULT,
                                                      D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                      D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &cube),
              D3D_OK);
    EXPECT_EQ(cube->GetLevelCount(), 3u);
    for (int face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(face), 2, &locked, nullptr, 0), D3D_OK);
        std::uint32_t value = 0;
        std::memcpy(&value, locked.pBits, 4);
        EXPECT_EQ(value, colours[face]) << face;
        cube->UnlockRect(D3DCUBEMAP_FACES(face), 2);
    }
    cube->Release();
    // A cube file loaded as a flat texture is refused. A flat file loaded as a cube fails and
    // leaves the out pointer null.
    EXPECT_EQ(Load(file), D3DXERR_INVALIDDATA) << "a cube is not a flat texture";
    const std::string flat = tools::EncodeDds({faces[0]}, DdsPixels::DXT5, 1);
    EXPECT_NE(D3DXCreateCubeTextureFromFileInMemoryEx(device, flat.data(), UINT(flat.size()), D3DX_DEFAULT,
                                                      D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                      D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &cube),
              D3D_OK);
    EXPECT_EQ(cube, nullptr);
}

// Palettised, run-length and 16-bit files read as the same pixels as their
// 24-bit twin (colours that five bits per channel hold, rows that need
// padding, runs and single pixels).
TEST_F(TextureLoadTest, EveryBmpKindMatchesItsTwentyFourBitTwin)
{
    ArgbImage image{5, 3, {}};
    const std::uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 5; ++x)
            image.pixels.push_back(colours[(x < 3 ? 0 : x) * (y + 1) % 4]);
    // The 24-bit load is the reference. Its 5-pixel rows take 15 bytes, padded to 16.
    ASSERT_EQ(Load(tools::EncodeBmp(image, 24)), D3D_OK);
    std::vector<std::uint32_t> twin;
    for (unsigned y = 0; y < 3; ++y)
        for (unsigned x = 0; x < 5; ++x)
            twin.push_back(Pixel(0, x, y));
    // 8 is palettised, -8 run-length coded, and 16 is five bits per channel.
    for (int bits : {8, -8, 16}) {
        ASSERT_EQ(Load(tools::EncodeBmp(image, bits)), D3D_OK) << bits;
        EXPECT_EQ(info.Width, 5u);
        for (unsigned y = 0; y < 3; ++y)
            for (unsigned x = 0; x < 5; ++x)
                EXPECT_EQ(Pixel(0, x, y), twin[y * 5 + x]) << bits << " at " << x << "," << y;
    }
    std::string damaged = tools::EncodeBmp(image, -8);
    // Dropping the last six bytes cuts the run data short, so decoding must stop at the data's end
    // and fail.
    damaged.resize(damaged.size() - 6);
    damaged[22] = char(0x40); // and a height far past the runs given
    EXPECT_NE(Load(damaged), D3D_OK);
}

TEST_F(TextureLoadTest, BmpPixelsReadBackWithRowPaddingAndForcedFormat)
{
    // Index 3 is (0, 1), the only pixel whose alpha is not 0xFF.
    ArgbImage image{3, 2, {0xFF102030, 0xFF405060, 0xFF708090, 0x80A0B0C0, 0xFFD0E0F0, 0xFF010203}};
    ASSERT_EQ(Load(tools::EncodeBmp(image, 24)), D3D_OK);
    EXPECT_EQ(Pixel(0, 2, 0), 0xFF708090u);
    // 3-pixel 24-bit rows are 9 bytes, padded to 12.
    EXPECT_EQ(Pixel(0, 0, 1), 0xFFA0B0C0u) << "24-bit files have no alpha";
    ASSERT_EQ(Load(tools::EncodeBmp(image, 32)), D3D_OK);
    EXPECT_EQ(Pixel(0, 0, 1), 0x80A0B0C0u);
    EXPECT_EQ(Pixel(0, 2, 1), 0xFF010203u);

    // With R5G6B5 forced, a 2x2 texture has a pitch of 2 * 2 = 4 bytes. Pure red fills the top
    // five bits, giving 0xF800.
    ASSERT_EQ(Load(tools::EncodeBmp(tools::SolidImage(2, 2, 0xFFFF0000), 24), D3DFMT_R5G6B5), D3D_OK);
    EXPECT_EQ(Format(), D3DFMT_R5G6B5);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    EXPECT_EQ(locked.Pitch, 4);
    EXPECT_EQ(*static_cast<const WORD*>(locked.pBits), 0xF800);
    texture->UnlockRect(0);
}

TEST_F(TextureLoadTest, JpegDecodesCloseToThePixelsWritten)
{
    // A solid 16x16 at quality 95 is lossy, so each channel is allowed a distance of 3. The loader
    // gives JPEG no alpha, which reads back as 0xFF.
    ASSERT_EQ(Load(tools::EncodeJpeg(tools::SolidImage(16, 16, 0xFF3366CC), 95), D3DFMT_UNKNOWN), D3D_OK);
    EXPECT_EQ(Format(), D3DFMT_X8R8G8B8);
    const std::uint32_t p = Pixel(0, 9, 9);
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR(int((p >> 16) & 0xFF), 0x33, 3);
    EXPECT_NEAR(int((p >> 8) & 0xFF), 0x66, 3);
    EXPECT_NEAR(int(p & 0xFF), 0xCC, 3);
}

// The string is taken by value, so every case patches its own copy. The value's in-memory bytes
// replace four bytes at offset, matching the little-endian header fields on a little-endian host.
std::string Patched(std::string bytes, size_t offset, std::uint32_t value)
{
    bytes.replace(offset, sizeof value, reinterpret_cast<const char*>(&value), sizeof value);
    return bytes;
}

TEST_F(TextureLoadTest, DamagedFilesFailWithoutReadingOutside)
{
    // An 8x8 image has exactly four levels (8, 4, 2, 1), so patching the mip count at offset 28 to
    // 5 claims a level with no data.
    const std::string dds = tools::EncodeDds({Quadrants(false)}, DdsPixels::A8R8G8B8, 4);
    const std::string bmp = tools::EncodeBmp(tools::SolidImage(5, 5, 0xFF123456), 24);
    const std::string jpeg = tools::EncodeJpeg(tools::SolidImage(8, 8, 0xFF123456), 90);
    const std::string palettised = tools::EncodeBmp(tools::SolidImage(5, 5, 0xFF123456), 8);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"dds cut short", dds.substr(0, dds.size() - 1)},
        {"dds header only", dds.substr(0, 100)},
        {"dds zero width", Patched(dds, 16, 0)},
        {"dds huge height", Patched(dds, 12, 100000)},
        {"dds too many mips", Patched(dds, 28, 5)},
        {"dds wrong header size", Patched(dds, 4, 100)},
        {"dds unknown fourcc", Patched(Patched(dds, 80, 4), 84, 0x12345678)},
        {"dds cube missing faces", Patched(dds, 112, 0x200 | 0x400)},
        {"bmp cut short", bmp.substr(0, bmp.size() - 2)},
        {"bmp offset past end", Patched(bmp, 10, 0x7FFFFFF0)},
        {"bmp huge width", Patched(bmp, 18, 0x40000000)},
        {"bmp 8 bit cut short", palettised.substr(0, palettised.size() - 3)},
        {"bmp 8 bit huge width", Patched(palettised, 18, 0x40000000)},
        {"bmp 24 bit run-length coded", Patched(bmp, 30, 1)},
        {"bmp info size past end", Patched(bmp, 14, 0x10000000)},
        {"jpeg header damaged", jpeg.substr(0, 2) + std::string(40, '\x11')},
        {"unknown signature", std::string(64, 'x')},
        {"three bytes", "DDS"},
    };
    for (const Case& c : cases) {
        // Any failure code passes, but the texture must stay null.
        EXPECT_TRUE(FAILED(Load(c.bytes))) << c.what;
        EXPECT_EQ(texture, nullptr) << c.what;
    }
    // The return value is ignored: only finishing without a crash counts here.
    Load(jpeg.substr(0, jpeg.size() / 2)); // a cut JPEG may decode partly; it must not crash
}

// A few hundred bytes can claim 8192 x 8192 pixels (a JPEG frame or a
// run-length BMP that ends at once): past the device's textures, such a file
// is refused from its header, before a pixel is decoded.
TEST_F(TextureLoadTest, SizesPastTheDeviceAreRefusedBeforeDecoding)
{
    const tools::ArgbImage image = tools::SolidImage(8, 8, 0xFF123456);
    const std::string dds = tools::EncodeDds({image}, DdsPixels::A8R8G8B8, 1);
    const std::string bmp = tools::EncodeBmp(image, -8);
    const std::string jpeg = tools::EncodeJpeg(image, 90);
    // 0xFF 0xC0 starts the baseline frame header. After the two marker bytes, the two length bytes
    // and one precision byte, height and width follow at frame + 5.
    const size_t frame = jpeg.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    std::string hugeJpeg = jpeg;
    hugeJpeg.replace(frame + 5, 4, std::string("\x20\x00\x20\x00", 4)); // height and width, high byte first
    struct Case {
        const char* what;
        std::string fits, huge;
    } cases[] = {
        {"dds", dds, Patched(Patched(dds, 12, 8192), 16, 8192)},
        {"run-length bmp", bmp, Patched(Patched(bmp, 18, 8192), 22, 8192)},
        {"jpeg", jpeg, hugeJpeg},
    };
    for (const Case& c : cases) {
        // A fitting file raises the decode count by exactly one. A huge one, whether loaded flat
        // or as a cube, must leave the count unchanged.
        const unsigned long before = plat::img::ImagesDecoded();
        ASSERT_EQ(Load(c.fits), D3D_OK) << c.what;
        EXPECT_EQ(plat::img::ImagesDecoded(), before + 1) << c.what;
        EXPECT_TRUE(FAILED(Load(c.huge))) << c.what;
        EXPECT_EQ(texture, nullptr) << c.what;
        IDirect3DCubeTexture9* cube = nullptr;
        EXPECT_TRUE(FAILED(D3DXCreateCubeTextureFromFileInMemoryEx(
            device, c.huge.data(), UINT(c.huge.size()), D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
            D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &cube)))
            << c.what;
        EXPECT_EQ(plat::img::ImagesDecoded(), before + 1) << c.what << " was decoded";
    }
}

TEST_F(TextureLoadTest, LoadsFromFilesByPath)
{
    test::ScopedTempDir dir;
    ASSERT_TRUE(tools::WriteImageFile("White.bmp", tools::EncodeBmp(tools::SolidImage(4, 4, 0xFFFFFFFF), 24)));
    ASSERT_EQ(D3DXCreateTextureFromFileExA(device, "White.bmp", D3DX_DEFAULT, D3DX_DEFAULT, 0, 0, D3DFMT_R5G6B5,
                                           D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                           &texture),
              D3D_OK);
    // levels 0 on a 4x4 file gives 4x4, 2x2 and 1x1.
    EXPECT_EQ(texture->GetLevelCount(), 3u);
    Drop();
    EXPECT_TRUE(FAILED(D3DXCreateTextureFromFileExA(device, "Missing.bmp", D3DX_DEFAULT, D3DX_DEFAULT, 0, 0,
                                                    D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                    nullptr, nullptr, &texture)));
    // A missing file fails and leaves texture null.
    EXPECT_EQ(texture, nullptr);
}

TEST_F(TextureLoadTest, CreatedTexturesHoldTheirLevels)
{
    ASSERT_EQ(D3DXCreateTexture(device, 8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    Drop();
    ASSERT_EQ(device->CreateTexture(64, 32, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                    nullptr),
              D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 1u) << "the device builds the lower levels itself";
    texture->GenerateMipSubLevels();
    Drop();
    ASSERT_EQ(D3DXCreateTexture(device, 64, 32, 0, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture), D3D_OK);
    // 64x32 with levels 0 halves down to 1x1: 64, 32, 16, 8, 4, 2, 1, which is seven levels.
    EXPECT_EQ(texture->GetLevelCount(), 7u);
    Drop();
    EXPECT_TRUE(FAILED(D3DXCreateTexture(device, 8192, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture)))
        << "beyond the card's texture size";
}

} // namespace

namespace {

// A one-byte-per-pixel DDS whose file ends right after its last pixel: the
// decoder must not read a second byte there (found by fuzzing).
TEST_F(TextureLoadTest, OneBytePixelsEndingTheFileAreReadInBounds)
{
    for (std::uint32_t pfFlags : {0x2u, 0x20000u}) { // alpha only, luminance
        // A 128-byte header is followed by exactly 8 * 8 one-byte pixels, so the last pixel is the
        // file's final byte.
        std::vector<std::uint8_t> file(128 + 8 * 8, 0x7F);
        auto put = [&file](size_t at, std::uint32_t v) { std::memcpy(&file[at], &v, 4); };
        std::memcpy(file.data(), "DDS ", 4);
        // Header size 124, height and width 8 at offsets 12 and 16, pixel format size 32 at 76,
        // flags at 80, no fourcc at 84, and 8 bits per pixel at 88. The masks after that are
        // zeroed.
        put(4, 124);
        put(8, 0x1007);
        put(12, 8);
        put(16, 8);
        put(76, 32);
        put(80, pfFlags);
        put(84, 0);
        put(88, 8);
        for (size_t at = 92; at < 128; at += 4)
            put(at, 0);
        IDirect3DTexture9* made = nullptr;
        // FILTER_NONE with a single level means the stored pixels are read without any filtering
        // step.
        ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device, file.data(), static_cast<UINT>(file.size()), D3DX_DEFAULT,
                                                      D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                      D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, nullptr, nullptr,
                                                      &made),
                  D3D_OK);
        made->Release();
    }
}

} // namespace

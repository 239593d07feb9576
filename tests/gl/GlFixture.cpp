/*
 * Creates a Direct3D 9 device through the OpenGL path at 128 x 96 for pixel tests, and adds
 * helpers to draw, read frames back and compare them with PNG references. GlDeviceTest::SetUp
 * turns the GL device on before creating the device, and TearDown releases everything before
 * turning it off. SceneTest adds a camera and a cleared frame on top of that. ImagesMatch counts
 * the pixels whose colour channels differ beyond a tolerance and, on failure, writes actual and
 * difference images. MatchesReference reads the reference from the source tree, or rewrites it
 * when the environment asks.
 */
#include "GlFixture.h"

#include "support/FailureFiles.h"
#include "support/HeadlessDevice.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace gltest {

void GlDeviceTest::SetUp()
{
    // TearDown turns this off again as its last step, so later tests in the process do not keep
    // the GL device.
    plat::UseGlDevice(true);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS params = test::WindowedParams(kWidth, kHeight);
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                &params, &device),
              D3D_OK);
    // With lighting off, colours come from the vertices and textures, not from lights.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
}

void GlDeviceTest::TearDown()
{
    if (device) {
        // A count of zero shows the test released every texture and surface it took from the
        // device before this point.
        EXPECT_EQ(device->Release(), 0u);
    }
    if (d3d)
        d3d->Release();
    plat::UseGlDevice(false);
}

void GlDeviceTest::DrawRect(float x0, float y0, float x1, float y1, D3DCOLOR color, float u0, float v0, float u1,
                            float v1)
{
    // Clockwise on screen, as the game's quads are.
    const ScreenVertex quad[6] = {
        {x0, y0, 0.5f, 1.0f, color, u0, v0}, {x1, y0, 0.5f, 1.0f, color, u1, v0}, {x0, y1, 0.5f, 1.0f, color, u0, v1},
        {x1, y0, 0.5f, 1.0f, color, u1, v0}, {x1, y1, 0.5f, 1.0f, color, u1, v1}, {x0, y1, 0.5f, 1.0f, color, u0, v1},
    };
    // The FVF must match ScreenVertex: pretransformed position with rhw, then colour, then one
    // texture coordinate.
    device->SetFVF(kScreenFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(ScreenVertex)), D3D_OK);
}

void SceneTest::SetUp()
{
    GlDeviceTest::SetUp();
    D3DXMATRIX view;
    // The camera sits 5 units from a quad at z = 0, well inside the near plane at 1 and the far
    // plane at 100.
    const D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 3, float(kWidth) / kHeight, 1.0f, 100.0f);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &proj);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
}

void SceneTest::DrawQuad(float half, float z)
{
    // Strip order is top-left, top-right, bottom-left, bottom-right, and every normal points at
    // the camera (-z).
    const LitVertex quad[4] = {{-half, half, z, 0, 0, -1, 0, 0}, {half, half, z, 0, 0, -1, 1, 0},
                               {-half, -half, z, 0, 0, -1, 0, 1}, {half, -half, z, 0, 0, -1, 1, 1}};
    device->SetFVF(kLitFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex)), D3D_OK);
}

plat::Pixels GlDeviceTest::Frame(IDirect3DSurface9* surface)
{
    plat::Pixels pixels;
    // EXPECT rather than ASSERT, because ASSERT cannot return from a function that returns a
    // value; a failed read is still recorded.
    EXPECT_TRUE(plat::ReadRenderTarget(device, surface, &pixels));
    return pixels;
}

void GlDeviceTest::MakeTarget(UINT width, UINT height, IDirect3DTexture9** texture, IDirect3DSurface9** level)
{
    ASSERT_EQ(device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, texture,
                                    nullptr),
              D3D_OK);
    ASSERT_EQ((*texture)->GetSurfaceLevel(0, level), D3D_OK);
}

IDirect3DTexture9* GlDeviceTest::MakeTexture(UINT width, UINT height, const std::vector<std::uint32_t>& argb)
{
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // The copy goes row by row because the locked pitch may exceed width * 4 bytes; argb must hold
    // width * height values.
    for (UINT y = 0; y < height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch, &argb[size_t(y) * width],
                    width * 4);
    texture->UnlockRect(0);
    return texture;
}

bool Near(std::uint32_t a, std::uint32_t b, int tolerance)
{
    // All four bytes, alpha included, are compared. For example, 0xFF102030 and 0xFF12202F differ
    // by 0, 2, 0 and 1, which is within the default tolerance of 2.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

::testing::AssertionResult ImagesMatch(const std::string& name, const plat::Pixels& actual,
                                       const plat::Pixels& expected, int tolerance, size_t maxPixels)
{
    if (actual.width != expected.width || actual.height != expected.height)
        return ::testing::AssertionFailure() << name << ": size " << actual.width << "x" << actual.height
                                             << ", expected " << expected.width << "x" << expected.height;
    plat::Pixels diff = actual;
    size_t differing = 0;
    int worst = 0;
    for (size_t i = 0; i < actual.argb.size(); ++i) {
        int most = 0;
        // Only red, green and blue are compared here, so alpha is ignored, unlike in Near.
        for (int shift = 0; shift < 24; shift += 8)
            most = std::max(most, std::abs(int((actual.argb[i] >> shift) & 0xFF) -
                                           int((expected.argb[i] >> shift) & 0xFF)));
        worst = std::max(worst, most);
        const bool off = most > tolerance;
        differing += off ? 1 : 0;
        // A differing pixel turns opaque red. Any other pixel is the actual colour at half
        // brightness: masking with 0xFEFEFE clears each low bit so the shift cannot carry between
        // channels, and 0x80FF40 becomes 0x407F20.
        diff.argb[i] = off ? 0xFFFF0000u : 0xFF000000u | ((actual.argb[i] & 0xFEFEFE) >> 1);
    }
    // Up to maxPixels differing pixels pass, and no files are written.
    if (differing <= maxPixels)
        return ::testing::AssertionSuccess();
    const std::string base = (test::FailureFilesDir() / name).string();
    plat::WritePng((base + "-actual.png").c_str(), actual);
    plat::WritePng((base + "-diff.png").c_str(), diff);
    return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ by more than " << tolerance
                                         << " (worst " << worst << ", allowed " << maxPixels << "); see " << base
                                         << "-actual.png and -diff.png";
}

::testing::AssertionResult MatchesReference(const std::string& name, const plat::Pixels& actual, int tolerance,
                                            size_t maxPixels)
{
    // The build names sources relative to its own folder, and the tests run
    // in temporary folders: the references are found from the source tree.
    const std::string ref =
        (std::filesystem::path(MORVAINE_SOURCE_DIR) / "tests" / "gl" / "ref" / (name + ".png")).string();
    const char* update = std::getenv("MORVAINE_UPDATE_REFERENCES");
    // Only a value starting with '1' rewrites the reference; the test then passes without
    // comparing.
    if (update && *update == '1') {
        plat::WritePng(ref.c_str(), actual);
        return ::testing::AssertionSuccess();
    }
    plat::Pixels expected;
    // A missing reference fails the test; it is never created here.
    if (!plat::ReadPng(ref.c_str(), &expected))
        return ::testing::AssertionFailure() << "no reference image " << ref;
    return ImagesMatch(name, actual, expected, tolerance, maxPixels);
}

} // namespace gltest

// Texture files as the texture loaders decode them after the file layer has
// read them into memory: DDS (2-D and cube), BMP and JPEG, into 2-D and cube
// textures of a headless device. Only a DDS file holds the six faces of a
// cube: the cube loader decodes any other file just as the 2-D one did and
// then refuses it, so it is given DDS files alone (a few bytes of run-length
// BMP can make an image of millions of pixels, decoded once is enough).
#include "FuzzFiles.h"
#include "platform/D3DX9.h"

#include <cstring>

bool fuzz::SetUpTarget()
{
    return fuzz::HeadlessDevice() != nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!fuzz::BeginInput(data, size))
        return 0;
    IDirect3DDevice9* device = fuzz::HeadlessDevice();
    IDirect3DTexture9* texture = nullptr;
    if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(device, data, static_cast<UINT>(size), D3DX_DEFAULT,
                                                      D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                      D3DX_FILTER_NONE, D3DX_FILTER_BOX, 0, nullptr, nullptr,
                                                      &texture)))
        texture->Release();
    if (size < 4 || std::memcmp(data, "DDS ", 4) != 0)
        return 0;
    IDirect3DCubeTexture9* cube = nullptr;
    if (SUCCEEDED(D3DXCreateCubeTextureFromFileInMemoryEx(device, data, static_cast<UINT>(size), D3DX_DEFAULT,
                                                          D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                          D3DX_FILTER_NONE, D3DX_FILTER_BOX, 0, nullptr, nullptr,
                                                          &cube)))
        cube->Release();
    return 0;
}

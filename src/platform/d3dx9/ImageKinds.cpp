// The image kinds the texture loaders read, told apart by the file's first
// bytes: the decoder and the header reader of each.
#include "platform/d3dx9/Image.h"

namespace plat::img {
namespace {

// Kind pairs a full decoder with its header-only size reader, so DecodeImage and ReadImageSize
// choose by the same signature test.
struct Kind {
    HRESULT (*decode)(const std::uint8_t* data, size_t size, ImageSet* out);
    HRESULT (*size)(const std::uint8_t* data, size_t size, UINT* width, UINT* height);
};

const Kind* KindOf(const std::uint8_t* bytes, size_t size)
{
    static constexpr Kind kDds{DecodeDds, DdsSize}, kBmp{DecodeBmp, BmpSize}, kJpeg{DecodeJpeg, JpegSize};
    // A null pointer or fewer than 4 bytes matches no kind, and both callers then return
    // D3DXERR_INVALIDDATA.
    if (!bytes || size < 4)
        return nullptr;
    if (bytes[0] == 'D' && bytes[1] == 'D' && bytes[2] == 'S' && bytes[3] == ' ')
        return &kDds;
    if (bytes[0] == 'B' && bytes[1] == 'M')
        return &kBmp;
    if (bytes[0] == 0xFF && bytes[1] == 0xD8)
        return &kJpeg;
    return nullptr;
}

unsigned long s_nImagesDecoded = 0;

} // namespace

HRESULT DecodeImage(const void* data, size_t size, ImageSet* out)
{
    // The count rises before the signature is checked, so files that fail to decode are counted
    // too.
    ++s_nImagesDecoded;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const Kind* kind = KindOf(bytes, size);
    return kind ? kind->decode(bytes, size, out) : D3DXERR_INVALIDDATA;
}

unsigned long ImagesDecoded()
{
    return s_nImagesDecoded;
}

HRESULT ReadImageSize(const void* data, size_t size, UINT* width, UINT* height)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const Kind* kind = KindOf(bytes, size);
    return kind ? kind->size(bytes, size, width, height) : D3DXERR_INVALIDDATA;
}

} // namespace plat::img

// DDS files: a 128-byte header (signature and surface description) followed
// by each face's mip levels, largest first, rows tightly packed.
#include "platform/d3d9/Formats.h"
#include "platform/LittleEndian.h"
#include "platform/d3dx9/Image.h"

#include <cstring>

namespace plat::img {
namespace {

// kHeaderBytes is the 4-byte "DDS " signature plus the 124-byte header that kHeaderSize expects,
// so the first level's bytes start at this offset.
constexpr size_t kHeaderBytes = 128;
constexpr std::uint32_t kHeaderSize = 124;
constexpr std::uint32_t kPixelFormatSize = 32;
// These flags are tested bitwise: kFlagMipCount against the word at offset 8, the kPf flags
// against the pixel-format flags at 80, and the kCaps2 flags against the word at 112.
constexpr std::uint32_t kFlagMipCount = 0x20000;
constexpr std::uint32_t kPfAlphaPixels = 0x1;
constexpr std::uint32_t kPfAlpha = 0x2;
constexpr std::uint32_t kPfFourCc = 0x4;
constexpr std::uint32_t kPfRgb = 0x40;
constexpr std::uint32_t kPfLuminance = 0x20000;
constexpr std::uint32_t kCaps2Cube = 0x200;
constexpr std::uint32_t kCaps2AllFaces = 0xFC00;
constexpr std::uint32_t kCaps2Volume = 0x200000;

std::uint32_t U32(const std::uint8_t* data, size_t offset)
{
    return ReadLE32(data + offset);
}

// Masks holds the pixel-format words that DecodeDds reads from offsets 80 to 104, in declaration
// order. The a mask counts only when flags has kPfAlphaPixels.
struct Masks {
    std::uint32_t flags, fourCc, bits, r, g, b, a;
};

// FormatOf returns the one format this loader can decode, or D3DFMT_UNKNOWN, which DecodeDds
// refuses. A FourCC is compared directly with the DXT format values, so only DXT1, DXT3 and DXT5
// pass.
D3DFORMAT FormatOf(const Masks& m)
{
    if (m.flags & kPfFourCc) {
        for (D3DFORMAT f : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5})
            if (m.fourCc == f)
                return f;
        return D3DFMT_UNKNOWN;
    }
    // Without kPfAlphaPixels, a stray alpha mask is ignored. For example, 32 bits with masks
    // FF0000/FF00/FF and a = FF000000 but no flag matches X8R8G8B8, not A8R8G8B8.
    const std::uint32_t a = (m.flags & kPfAlphaPixels) ? m.a : 0;
    struct Known {
        std::uint32_t bits, r, g, b, a;
        D3DFORMAT format;
    };
    // Each entry differs from the others in bits or in at least one mask, so at most one entry can
    // match and their order does not matter.
    static constexpr Known kKnown[] = {
        {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, D3DFMT_A8R8G8B8}, {32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_X8R8G8B8},
        {24, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_R8G8B8},           {16, 0xF800, 0x7E0, 0x1F, 0, D3DFMT_R5G6B5},
        {16, 0x7C00, 0x3E0, 0x1F, 0x8000, D3DFMT_A1R5G5B5},       {16, 0x7C00, 0x3E0, 0x1F, 0, D3DFMT_X1R5G5B5},
        {16, 0xF00, 0xF0, 0xF, 0xF000, D3DFMT_A4R4G4B4},
    };
    if (m.flags & kPfRgb) {
        for (const Known& k : kKnown)
            if (k.bits == m.bits && k.r == m.r && k.g == m.g && k.b == m.b && k.a == a)
                return k.format;
        return D3DFMT_UNKNOWN;
    }
    // Luminance and alpha-only data are accepted only at 8 bits. Any other width falls through to
    // D3DFMT_UNKNOWN.
    if ((m.flags & kPfLuminance) && m.bits == 8)
        return D3DFMT_L8;
    if ((m.flags & kPfAlpha) && m.bits == 8)
        return D3DFMT_A8;
    return D3DFMT_UNKNOWN;
}

// data must hold LevelBytes(format, width, height) bytes, which DecodeDds checks before each call.
Image DecodeLevel(D3DFORMAT format, const std::uint8_t* data, UINT width, UINT height)
{
    Image image;
    image.width = width;
    image.height = height;
    image.argb.resize(size_t(width) * height);
    if (!d3d::IsBlockFormat(format)) {
        // Uncompressed rows are tightly packed with no padding, so pixel i starts at i * unit
        // bytes.
        const UINT unit = d3d::FormatUnitBytes(format);
        for (size_t i = 0; i < image.argb.size(); ++i)
            image.argb[i] = ReadPixel(format, data + i * unit);
        return image;
    }
    const UINT blockBytes = d3d::FormatUnitBytes(format);
    // Blocks per row are rounded up. A 5 x 5 level has across = 2 and 2 block rows, so 4 blocks.
    const UINT across = (width + 3) / 4;
    std::uint32_t pixels[16];
    for (UINT by = 0; by < (height + 3) / 4; ++by)
        for (UINT bx = 0; bx < across; ++bx) {
            DecodeDxtBlock(format, data + (size_t(by) * across + bx) * blockBytes, pixels);
            for (UINT i = 0; i < 16; ++i) {
                // Pixel i of a block sits at column i % 4 and row i / 4 inside it, offset by the
                // block's position.
                const UINT x = bx * 4 + i % 4, y = by * 4 + i / 4;
                // Edge blocks reach past a width or height that is not a multiple of 4, and those
                // pixels are dropped. A 2 x 2 level decodes one block and keeps its top-left 4
                // pixels.
                if (x < width && y < height)
                    image.argb[size_t(y) * width + x] = pixels[i];
            }
        }
    return image;
}

} // namespace

HRESULT DdsSize(const std::uint8_t* data, size_t size, UINT* width, UINT* height)
{
    // Only the signature and the two size fields are checked here. Zero or oversized dimensions
    // pass, and DecodeDds refuses them.
    if (size < kHeaderBytes || std::memcmp(data, "DDS ", 4) != 0 || U32(data, 4) != kHeaderSize ||
        U32(data, 76) != kPixelFormatSize)
        return D3DXERR_INVALIDDATA;
    *height = U32(data, 12);
    *width = U32(data, 16);
    return D3D_OK;
}

HRESULT DecodeDds(const std::uint8_t* data, size_t size, ImageSet* out)
{
    UINT width = 0, height = 0;
    if (FAILED(DdsSize(data, size, &width, &height)))
        return D3DXERR_INVALIDDATA;
    const std::uint32_t caps2 = U32(data, 112);
    // The mip count is read only when the flag is set, and a count of 0 is taken as 1.
    UINT levels = (U32(data, 8) & kFlagMipCount) ? U32(data, 28) : 1;
    levels = levels == 0 ? 1 : levels;
    const Masks masks{U32(data, 80), U32(data, 84), U32(data, 88), U32(data, 92),
                      U32(data, 96), U32(data, 100), U32(data, 104)};
    const D3DFORMAT format = FormatOf(masks);
    // A level count beyond the full chain for this size is refused, as is any volume texture.
    if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension ||
        levels > d3d::FullMipCount(width, height) || format == D3DFMT_UNKNOWN || (caps2 & kCaps2Volume))
        return D3DXERR_INVALIDDATA;
    const bool cube = caps2 & kCaps2Cube;
    // A cube must declare all six faces and be square.
    if (cube && ((caps2 & kCaps2AllFaces) != kCaps2AllFaces || width != height))
        return D3DXERR_INVALIDDATA;
    out->faces = cube ? 6 : 1;
    out->levels = levels;
    out->format = format;
    out->fileType = D3DXIFF_DDS;
    // Both vectors are cleared first because levels are appended with push_back, so a reused
    // ImageSet would otherwise keep old entries.
    out->images.clear();
    out->blocks.clear();
    const bool blocks = d3d::IsBlockFormat(format);
    // Faces follow one another, each with its whole chain largest first. This is the face-major
    // order that ImageSet::At indexes.
    size_t offset = kHeaderBytes;
    for (UINT face = 0; face < out->faces; ++face) {
        UINT w = width, h = height;
        for (UINT level = 0; level < levels; ++level) {
            const size_t bytes = d3d::LevelBytes(format, w, h);
            // offset never exceeds size, so size - offset cannot wrap. Comparing this way keeps a
            // huge bytes value from overflowing an addition.
            if (bytes > size - offset)
                return D3DXERR_INVALIDDATA;
            out->images.push_back(DecodeLevel(format, data + offset, w, h));
            // For block formats, blocks gets one entry per image, in the same order as images.
            if (blocks)
                out->blocks.emplace_back(data + offset, data + offset + bytes);
            offset += bytes;
            // Each dimension halves, rounding down and stopping at 1. For example, 6 x 3 becomes 3
            // x 1, then 1 x 1.
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
        }
    }
    return D3D_OK;
}

} // namespace plat::img

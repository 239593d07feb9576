// JPEG files through libjpeg, with its fatal errors turned into a failure
// result instead of an exit.
#include "platform/d3dx9/Image.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace plat::img {
namespace {

// manager must stay the first member: OnFatal casts the err pointer, which points at manager, back
// to ErrorTrap.
struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void OnFatal(j_common_ptr info)
{
    // This jumps to whichever of ReadHeader or Decode last called setjmp. The value 1 makes that
    // setjmp return nonzero, which becomes D3DXERR_INVALIDDATA.
    std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

// Warnings and other messages are dropped instead of printed.
void OnMessage(j_common_ptr) {}

// libjpeg's state with its fatal errors trapped, destroyed with the reader.
struct JpegReader {
    jpeg_decompress_struct jpeg{};
    ErrorTrap trap{};
    JpegReader()
    {
        // jpeg_std_error fills in the default handlers before two are replaced. This must precede
        // jpeg_create_decompress in ReadHeader.
        jpeg.err = jpeg_std_error(&trap.manager);
        trap.manager.error_exit = OnFatal;
        trap.manager.output_message = OnMessage;
    }
    // jpeg_destroy_decompress runs on every return path, including after a longjmp.
    ~JpegReader() { jpeg_destroy_decompress(&jpeg); }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;
};

// The markers up to the first scan: the frame's size and colours, no pixel.
HRESULT ReadHeader(JpegReader& reader, const std::uint8_t* data, size_t size)
{
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return D3DXERR_INVALIDDATA;
    // A fatal error inside create, mem_src or read_header lands here.
    if (setjmp(reader.trap.jump))
        return D3DXERR_INVALIDDATA;
    jpeg_create_decompress(&reader.jpeg);
    jpeg_mem_src(&reader.jpeg, data, static_cast<unsigned long>(size));
    return jpeg_read_header(&reader.jpeg, TRUE) == JPEG_HEADER_OK ? D3D_OK : D3DXERR_INVALIDDATA;
}

// Everything that needs cleaning up lives outside the function that jumps.
HRESULT Decode(JpegReader& reader, Image& image, std::vector<JSAMPLE>& row)
{
    jpeg_decompress_struct& jpeg = reader.jpeg;
    // This re-arms the trap: ReadHeader has returned, so its jump buffer is stale. Each function
    // that calls into libjpeg sets its own.
    if (setjmp(reader.trap.jump))
        return D3DXERR_INVALIDDATA;
    // RGB output is requested. Any output that does not come out as three components is refused
    // below.
    jpeg.out_color_space = JCS_RGB;
    jpeg_start_decompress(&jpeg);
    if (jpeg.output_components != 3)
        return D3DXERR_INVALIDDATA;
    image.width = jpeg.output_width;
    image.height = jpeg.output_height;
    image.argb.resize(size_t(image.width) * image.height);
    row.resize(size_t(image.width) * 3);
    // Each jpeg_read_scanlines call advances output_scanline by one, so y is captured before the
    // call.
    while (jpeg.output_scanline < jpeg.output_height) {
        const UINT y = jpeg.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&jpeg, rows, 1);
        // Each pixel packs opaque alpha with R, G and B. For example, 0x12, 0x34, 0x56 becomes
        // 0xFF123456.
        for (UINT x = 0; x < image.width; ++x)
            image.argb[size_t(y) * image.width + x] = 0xFF000000u | (std::uint32_t(row[x * 3]) << 16) |
                                                      (std::uint32_t(row[x * 3 + 1]) << 8) | row[x * 3 + 2];
    }
    jpeg_finish_decompress(&jpeg);
    return D3D_OK;
}

} // namespace

// This returns the size the header claims, without the zero and kMaxDimension checks that
// DecodeJpeg applies.
HRESULT JpegSize(const std::uint8_t* data, size_t size, UINT* width, UINT* height)
{
    JpegReader reader;
    if (FAILED(ReadHeader(reader, data, size)))
        return D3DXERR_INVALIDDATA;
    *width = reader.jpeg.image_width;
    *height = reader.jpeg.image_height;
    return D3D_OK;
}

HRESULT DecodeJpeg(const std::uint8_t* data, size_t size, ImageSet* out)
{
    JpegReader reader;
    if (FAILED(ReadHeader(reader, data, size)))
        return D3DXERR_INVALIDDATA;
    const jpeg_decompress_struct& jpeg = reader.jpeg;
    // Dimensions are checked before Decode allocates width x height pixels.
    if (jpeg.image_width == 0 || jpeg.image_height == 0 || jpeg.image_width > kMaxDimension ||
        jpeg.image_height > kMaxDimension)
        return D3DXERR_INVALIDDATA;
    Image image;
    std::vector<JSAMPLE> row;
    const HRESULT hr = Decode(reader, image, row);
    if (FAILED(hr))
        return hr;
    out->faces = 1;
    out->levels = 1;
    out->images = {std::move(image)};
    // JPEG carries no alpha, so the pixels are opaque and the file's format is X8R8G8B8.
    out->format = D3DFMT_X8R8G8B8;
    out->fileType = D3DXIFF_JPG;
    return D3D_OK;
}

} // namespace plat::img

// PNG files of read-back images (screenshots, test references and diffs).
#include "platform/D3D9Gl.h"
#include "platform/Win32Files.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace plat {

namespace {

// Deleter for File; ReadPng holds its FILE in one, so every return, including those after a libpng
// error, closes the file.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

namespace {

// libpng's write callback: each chunk of encoded output is appended to the vector given as the io
// pointer in png_set_write_fn, so the whole PNG builds up in memory.
void AppendBytes(png_structp png, png_bytep data, png_size_t size)
{
    auto* bytes = static_cast<std::vector<png_byte>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + size);
}

// The output goes to memory, so there is nothing to flush.
void FlushNothing(png_structp) {}

// The rows go through libpng into bytes; false on any failure.
bool EncodePng(const Pixels& image, std::vector<png_byte>* bytes)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    // The info struct is made only if the write struct was, so a null info covers both failures.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_byte> row(size_t(image.width) * 4);
    // libpng reports an error by jumping back here, where setjmp returns nonzero; the structs are
    // freed and any partly filled bytes are left to the caller, which then writes nothing.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, bytes, AppendBytes, FlushNothing);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (UINT y = 0; y < image.height; ++y) {
        for (UINT x = 0; x < image.width; ++x) {
            // Pixels are packed as 0xAARRGGBB, and PNG wants R, G, B, A bytes: 0x80FF2010 becomes
            // FF 20 10 80.
            const std::uint32_t p = image.At(x, y);
            row[x * 4 + 0] = png_byte(p >> 16);
            row[x * 4 + 1] = png_byte(p >> 8);
            row[x * 4 + 2] = png_byte(p);
            row[x * 4 + 3] = png_byte(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

// Written whole (ReplaceFileWhole): a full disk leaves the earlier picture,
// never half a file.
bool WritePng(const char* path, const Pixels& image)
{
    // Rejects a null path, an empty image, and a pixel buffer shorter than width times height, so
    // every pixel the encoder reads exists.
    if (!path || image.width == 0 || image.height == 0 || image.argb.size() < size_t(image.width) * image.height)
        return false;
    std::vector<png_byte> bytes;
    // The image is fully encoded before the file is touched; if encoding fails, the && stops there
    // and the file is left as it was.
    return EncodePng(image, &bytes) && ReplaceFileWhole(path, bytes.data(), bytes.size());
}

bool ReadPng(const char* path, Pixels* out)
{
    File file(path ? std::fopen(path, "rb") : nullptr);
    // A null path leaves file empty, so it fails here too; out is checked after the open, and File
    // closes the file on this return.
    if (!file || !out)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    std::vector<png_byte> row;
    // On an error mid-image, *out may already have its new size and some of its rows.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    // Any PNG becomes 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // Applies the transforms, so the width and row bytes read below describe the rows as they will
    // be read.
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // The 8192 cap is tested first, so width * 4 cannot overflow and the buffer stays at most 8192
    // x 8192 pixels; the row-bytes check confirms the transforms gave exactly 4 bytes per pixel.
    if (width == 0 || height == 0 || width > 8192 || height > 8192 || png_get_rowbytes(png, info) != width * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    out->width = width;
    out->height = height;
    out->argb.assign(size_t(width) * height, 0);
    row.resize(size_t(width) * 4);
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (png_uint_32 x = 0; x < width; ++x) {
            const png_byte* p = &row[x * 4];
            // Repacks R, G, B, A as ARGB, the reverse of EncodePng: FF 20 10 80 becomes
            // 0x80FF2010.
            out->argb[size_t(y) * width + x] =
                (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace plat

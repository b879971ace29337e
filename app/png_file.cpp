/*
 * Packs 0x00RRGGBB pixels into RGB rows for libpng, which writes them through an OutputFile;
 * writePng checks the size, runs encode, commits only a complete picture and turns a failure into
 * text.
 */
#include "app/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstring>

#include "core/output_file.h"

namespace {

// Fills `out` with the picture; false when libpng gave up (a write it made failed).
bool encode(OutputFile& out, const std::vector<uint32_t>& pixels, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  // libpng reports an error by jumping back to this point, so a failed call below ends in this
  // branch. The row buffer is made before it, so the return still frees it.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out.file());
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t pixel = pixels[static_cast<size_t>(y) * width + x];
      // Pixel 0x00123456 gives the bytes 0x12, 0x34, 0x56; each cast drops the higher bits.
      row[x * 3] = static_cast<uint8_t>(pixel >> 16);
      row[x * 3 + 1] = static_cast<uint8_t>(pixel >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(pixel);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height,
              std::string* problem) {
  // Surplus pixels are accepted and ignored; too few would be read past the end.
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height) {
    if (problem) *problem = "there is no picture";
    return false;
  }
  OutputFile out(path);
  errno = 0;
  const bool encoded = out.isOpen() && encode(out, pixels, width, height);
  // Taken before commit(), which may change errno.
  const int error = errno;
  if (encoded && out.commit()) return true;
  if (problem)
    *problem = !out.problem().empty() ? out.problem() : std::strerror(error != 0 ? error : EIO);
  return false;
}

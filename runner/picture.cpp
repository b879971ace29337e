#include "runner/picture.h"

#include <png.h>
#include <zlib.h>

#include <cstring>

#include "core/replacement_file.h"
#include "platform/headless/headless_platform.h"

namespace {
constexpr int width = 256;
constexpr int height = 240;

uint32_t from16(uint16_t pixel, bool fiveSixFive) {
  uint32_t r, g, b;
  if (fiveSixFive) {
    r = (pixel >> 11) & 31;
    g = (pixel >> 5) & 63;
    b = pixel & 31;
    g = (g << 2) | (g >> 4);
  } else {
    r = (pixel >> 10) & 31;
    g = (pixel >> 5) & 31;
    b = pixel & 31;
    g = (g << 3) | (g >> 2);
  }
  r = (r << 3) | (r >> 2);
  b = (b << 3) | (b >> 2);
  return r << 16 | g << 8 | b;
}

}  // namespace

Picture capturePicture(const HeadlessPlatform& host, int depth) {
  Picture picture(static_cast<size_t>(width) * height, 0);
  const std::vector<uint8_t>& frame = host.framePixels();
  const int pitch = host.framePitch();
  const bool wide = depth == 32;
  if (pitch < width * (wide ? 4 : 2) || frame.size() < static_cast<size_t>(pitch) * height)
    return picture;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = frame.data() + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < width; ++x) {
      uint32_t pixel;
      if (wide) {
        std::memcpy(&pixel, row + x * 4, 4);
        pixel &= 0xFFFFFF;
      } else {
        uint16_t narrow;
        std::memcpy(&narrow, row + x * 2, 2);
        pixel = from16(narrow, depth == 16);
      }
      picture[static_cast<size_t>(y) * width + x] = pixel;
    }
  }
  return picture;
}

uint32_t pictureCrc(const Picture& picture) {
  std::vector<uint8_t> bytes(picture.size() * 4);
  for (size_t i = 0; i < picture.size(); ++i)
    for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<uint8_t>(picture[i] >> (8 * b));
  return static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}

bool writePng(const std::string& path, const Picture& picture) {
  ReplacementFile out(path);
  if (!out.isOpen()) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<uint8_t> row(width * 3);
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
      uint32_t pixel = picture[static_cast<size_t>(y) * width + x];
      row[x * 3] = static_cast<uint8_t>(pixel >> 16);
      row[x * 3 + 1] = static_cast<uint8_t>(pixel >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(pixel);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out.commit();
}

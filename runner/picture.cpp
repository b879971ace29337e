#include "runner/picture.h"

#include <png.h>

#include "core/replacement_file.h"
#include "platform/headless/headless_platform.h"

Picture capturePicture(const HeadlessPlatform& host, int depth) {
  const std::vector<uint8_t>& frame = host.framePixels();
  return pictureFromImage(frame.data(), frame.size(), host.framePitch(), depth);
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
  std::vector<uint8_t> row(pictureWidth * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out.file());
  png_set_IHDR(png, info, pictureWidth, pictureHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < pictureHeight; ++y) {
    for (int x = 0; x < pictureWidth; ++x) {
      uint32_t pixel = picture[static_cast<size_t>(y) * pictureWidth + x];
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

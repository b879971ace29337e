/*
 * Keeps the current image path in one fixed buffer, cut to 259 bytes.
 */
#include "cart/image_path.h"

#include <cstring>

char imagePath[imagePathSize] = {};

void setImagePath(const std::string& path) {
  std::strncpy(imagePath, path.c_str(), imagePathSize - 1);
  imagePath[imagePathSize - 1] = '\0';
}

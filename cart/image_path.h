// The path of the image the user opened, or is about to open.
#pragma once

#include <string>

constexpr int imagePathSize = 260;

extern char imagePath[imagePathSize];

void setImagePath(const std::string& path);  // cut to what imagePath holds

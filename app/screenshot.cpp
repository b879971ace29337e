/*
 * Saves the shown picture under a number not yet used. saveScreenshot makes the folder,
 * claimScreenshotPath reserves a name by creating an empty file, and writePng then replaces that
 * file with the picture.
 */
#include "app/screenshot.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/png_file.h"
#include "cart/image_path.h"
#include "core/front_end.h"
#include "core/machine_interface.h"
#include "platform/platform.h"
#include "ppu/video_output.h"

namespace {

namespace fs = std::filesystem;

// The number of a file named name-NNN.png (digits only), or -1.
long numberOf(const std::string& file, const std::string& name) {
  // For the name "game", "game-007.png" gives 7, while "game-.png" and "game-1a.png" give -1. At
  // most nine digits are taken, so that the value fits even a 32-bit long.
  const std::string prefix = name + "-", suffix = ".png";
  if (file.size() <= prefix.size() + suffix.size() || file.compare(0, prefix.size(), prefix) != 0 ||
      file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
    return -1;
  const std::string digits =
      file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stol(digits);
}

std::string numbered(const std::string& name, long number) {
  std::string digits = std::to_string(number);
  // 7 becomes "007"; 1000 keeps its four digits.
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return name + "-" + digits + ".png";
}

std::string executableFolder() {
  std::string path = platform().executablePath();
  size_t cut = path.find_last_of('/');
  // The slash is kept so that a name can be appended directly. Without one the result is empty,
  // and the folder is then relative to the current directory.
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The loaded image's file name without its extension; the program's name
// without one, and while none is loaded (a refused image is no name to take).
std::string pictureName() {
  if (!machineHasImage()) return "orvandine";
  const fs::path image(imageFileName(imagePath));
  const std::string stem = image.stem().string();
  return stem.empty() ? "orvandine" : stem;
}

}  // namespace

std::string claimScreenshotPath(const std::string& folder, const std::string& name) {
  // Starting at 0 makes the first picture 001, and the -1 of unrelated files never wins.
  long highest = 0;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    highest = std::max(highest, numberOf(entry.path().filename().string(), name));
  if (error) return "";
  for (long number = highest + 1; number < highest + 1000; ++number) {
    const std::string path = folder + numbered(name, number);
    // "x": made only when no file of that name exists, in one step.
    if (std::FILE* file = std::fopen(path.c_str(), "wbx")) {
      std::fclose(file);
      return path;
    }
    // EEXIST means the name was taken after the listing, so the next number is tried. Another
    // error ends the search, as it would probably meet every number.
    if (errno != EEXIST) return "";
  }
  return "";
}

void saveScreenshot() {
  const std::string folder = executableFolder() + "screenshots/";
  std::string path;
  if (platform().createDirectory(folder)) path = claimScreenshotPath(folder, pictureName());
  if (path.empty() || !writePng(path, shownPicture(), pictureWidth, pictureHeight)) {
    // The claimed file is removed, so a failed attempt leaves no empty picture.
    if (!path.empty()) std::remove(path.c_str());
    reportError("Could not save the screenshot in " + folder);
    return;
  }
  showNotice("Screenshot saved");
}

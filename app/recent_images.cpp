/*
 * Keeps a list of image paths, newest first and without duplicates. A successful load puts its
 * path in front, a menu choice is checked against the disk before it is handed back, and both
 * rebuild the pop-up when they change the list. takeRecentImages only fills the list, so
 * showRecentImages has to follow it before the menu agrees.
 */
#include "app/recent_images.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cart/image.h"
#include "cart/image_path.h"
#include "core/front_end.h"
#include "core/machine_state.h"
#include "platform/command_ids.h"
#include "platform/platform.h"

std::vector<std::string> recentImages;

namespace {

namespace fs = std::filesystem;

std::string settingKey(int index) { return "RecentImages/" + std::to_string(index + 1); }

// The path as a menu text: '&' would otherwise mark an access letter.
std::string menuText(int index, const std::string& path) {
  // The mark goes before the last digit: index 0 gives "&1" and index 9 gives "1&0", so ten
  // entries have ten different access keys.
  std::string number = std::to_string(index + 1);
  number.insert(number.size() - 1, "&");
  std::string text = number + " ";
  for (char c : path) text += c == '&' ? std::string("&&") : std::string(1, c);
  return text;
}

void removeRecent(const std::string& path) {
  recentImages.erase(std::remove(recentImages.begin(), recentImages.end(), path),
                     recentImages.end());
}

}  // namespace

void rememberLoadedImage() {
  if (!machine.imageLoaded || !imagePath[0]) return;
  std::error_code error;
  fs::path absolute = fs::absolute(imagePath, error);
  // Normalizing makes two spellings of one path, such as "a/../b" and "b", count as the same
  // entry.
  const std::string path = error ? std::string(imagePath) : absolute.lexically_normal().string();
  removeRecent(path);
  recentImages.insert(recentImages.begin(), path);
  if (recentImages.size() > recentImageCount) recentImages.resize(recentImageCount);
  showRecentImages();
}

std::string recentImageToOpen(int index) {
  if (index < 0 || index >= static_cast<int>(recentImages.size())) return "";
  // A copy, because removeRecent erases the element and the notice still needs the text.
  const std::string path = recentImages[index];
  std::error_code error;
  // An image inside an archive is there while its archive is.
  if (!fs::is_regular_file(imageFileOnDisk(path), error)) {
    removeRecent(path);
    showRecentImages();
    showNotice(fs::path(path).filename().string() + " not found; removed from Recent Images");
    return "";
  }
  if (path.size() >= static_cast<size_t>(imagePathSize)) {
    // Cutting the path could open another file; refuse it instead.
    showBox("The image path is too long: " + path);
    return "";
  }
  return path;
}

void showRecentImages() {
  // All texts are finished before an entry points into them; growing this vector later would leave
  // those pointers dangling.
  std::vector<std::string> texts;
  for (size_t i = 0; i < recentImages.size(); ++i)
    texts.push_back(menuText(static_cast<int>(i), recentImages[i]));
  std::vector<MenuEntry> items;
  for (size_t i = 0; i < texts.size(); ++i)
    items.push_back(
        MenuEntry{MenuEntryKind::item, cmdRecentImage1 + static_cast<int>(i), texts[i].c_str()});
  platform().setPopupItems(cmdRecentImages, items);
}

void takeRecentImages() {
  recentImages.clear();
  for (int i = 0; i < recentImageCount; ++i) {
    std::string path = platform().setting(settingKey(i));
    if (!path.empty() &&
        std::find(recentImages.begin(), recentImages.end(), path) == recentImages.end())
      recentImages.push_back(path);
  }
}

void keepRecentImages() {
  // Every slot is written, blank beyond the end, so a shorter list leaves no old path behind.
  for (int i = 0; i < recentImageCount; ++i)
    platform().setSetting(settingKey(i),
                          i < static_cast<int>(recentImages.size()) ? recentImages[i] : "");
}

// The images opened last, newest first, offered by the File menu's
// "Recent Images" pop-up and kept in the settings.
#pragma once

#include <string>
#include <vector>

constexpr int recentImageCount = 10;

extern std::vector<std::string> recentImages;

// After a load: a loaded image goes to the top of the list.
void rememberLoadedImage();
// The pop-up's item `index` (0 newest): the image to load; "" when there is
// none, and an image that is no longer there leaves the list with a notice.
std::string recentImageToOpen(int index);
// The pop-up shows the list as it is.
void showRecentImages();
void takeRecentImages();  // from the settings
void keepRecentImages();  // into the settings

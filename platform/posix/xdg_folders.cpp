/*
 * Finds the user's base folders from the environment, falling back to the home folder, and creates
 * chains of folders from the outermost missing one inwards.
 */
#include "platform/posix/xdg_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

std::string baseFolder(const char* variable, const char* underHome) {
  // The conventions ignore a relative value.
  if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
  return homeFolder() + underHome;
}

bool isFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string xdgConfigHome() { return baseFolder("XDG_CONFIG_HOME", "/.config"); }
std::string xdgDataHome() { return baseFolder("XDG_DATA_HOME", "/.local/share"); }

// Makes the parent first by calling itself: for "/a/b/c" with only "/a" present, it makes "/a/b",
// then "/a/b/c". An empty path fails, and the slash > 0 test stops the climb at the root.
bool makeFolders(const std::string& path, unsigned mode, std::vector<std::string>* created) {
  if (path.empty() || isFolder(path)) return !path.empty();
  auto slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash), mode, created))
    return false;
  if (mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0) {
    if (errno != EEXIST) return false;
    // Another process may have made the folder since the first check. That is a success, but the
    // folder is not listed in `created`.
    if (isFolder(path)) return true;
    errno = ENOTDIR;  // a file holds the folder's name
    return false;
  }
  if (created) created->push_back(path);
  return true;
}

#include "suite/block_holder.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "suite/block_name.h"

namespace {

// Whether process `id` holds open a shared block whose name starts with `prefix`.
bool holdsBlock(WindowHandle id, const std::string& prefix) {
  const std::string fds = "/proc/" + std::to_string(id) + "/fd";
  DIR* folder = opendir(fds.c_str());
  // Someone else's process, whose files we may not see, is taken to run.
  if (!folder) return errno != ENOENT;
  const std::string wanted = "/dev/shm/" + prefix;
  bool held = false;
  while (dirent* entry = readdir(folder)) {
    char target[PATH_MAX];
    const ssize_t length = readlinkat(dirfd(folder), entry->d_name, target, sizeof target - 1);
    if (length <= 0) continue;
    target[length] = '\0';
    if (std::string_view(target).starts_with(wanted)) {
      held = true;
      break;
    }
  }
  closedir(folder);
  return held;
}

}  // namespace

bool blockHolderRuns(const std::string& name) {
  const std::optional<BlockAddress> address = parseBlockName(name);
  return address && holdsBlock(address->emulator, name);
}

bool emulatorRuns(WindowHandle emulator) {
  const std::string name = blockName(emulator, 0);
  // "quillmerehold WWWWWWWW": every block of this emulator.
  return holdsBlock(emulator, name.substr(0, name.size() - 2));
}

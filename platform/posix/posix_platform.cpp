/*
 * Carries out the platform calls with POSIX means: shared memory, plug-ins, clock, child processes
 * and settings are handled here, while registry, file association and window messages go on to the
 * store, the mirror and the datagram transport. The store and the mirror are built anew for each
 * call. What lasts between calls is the table of started children with its signal handler, the
 * settings map and the installed platform pointer. That pointer starts as null, so installPlatform
 * must run before platform() is used.
 */
#include "platform/posix/posix_platform.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/posix/desktop_mirror.h"
#include "platform/posix/registry_store.h"
#include "platform/posix/xdg_folders.h"

extern char** environ;

namespace {

// Read at every use, so the folders follow the environment of the moment.
RegistryStore registryStore() { return RegistryStore(xdgConfigHome() + "/orvandine/registry.txt"); }
DesktopMirror desktopMirror() {
  return DesktopMirror(xdgDataHome(), xdgConfigHome() + "/orvandine/desktop-association.txt");
}

// Keeps the final slash, so a name can be appended directly: "/opt/a/b" gives "/opt/a/", and "b"
// gives "".
std::string folderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A block left behind by a run of ours that ended without releasing it (the
// process id in the name came round again): this user's, and closed to others.
bool isStaleBlockOfOurs(const std::string& shmName) {
  // A pipe planted under the name would hold a blocking open for good.
  int fd = shm_open(shmName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return false;
  struct stat info {};
  bool ours = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
              (info.st_mode & 07777) == 0600;
  close(fd);
  return ours;
}

// The programs started and not yet ended. Each is reaped as it ends, so that
// none stays behind as a zombie; other children are none of this handler's.
constexpr int mostStarted = 64;
// Read and written by the signal handler as well as by ordinary code, hence atomic; 0 marks a free
// slot.
std::atomic<pid_t> startedChildren[mostStarted];
struct sigaction chainedChildHandler {};

void reapStartedChildren(int signal) {
  // The handler can interrupt code that is about to read errno, and waitpid may overwrite it.
  const int saved = errno;
  for (std::atomic<pid_t>& slot : startedChildren) {
    const pid_t child = slot.load();
    // Asks for each recorded id, since waiting for -1 would also swallow the exit status of
    // children started elsewhere. WNOHANG returns 0 for a child still running, which keeps its
    // slot.
    if (child > 0 && waitpid(child, nullptr, WNOHANG) == child) slot.store(0);
  }
  errno = saved;
  // 0 marks the direct call from reapWhenEnded, where no signal arrived that an earlier handler
  // should hear of.
  if (signal != 0 && chainedChildHandler.sa_handler != SIG_DFL &&
      chainedChildHandler.sa_handler != SIG_IGN && !(chainedChildHandler.sa_flags & SA_SIGINFO))
    chainedChildHandler.sa_handler(signal);
}

void reapWhenEnded(pid_t child) {
  // The static's initializer runs once, at the first started program. Installing the handler again
  // would save it as its own predecessor, and it would then call itself without end.
  static const bool watching = [] {
    struct sigaction action {};
    action.sa_handler = reapStartedChildren;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    return sigaction(SIGCHLD, &action, &chainedChildHandler) == 0;
  }();
  if (!watching) return;
  for (std::atomic<pid_t>& slot : startedChildren) {
    // Set afresh for each slot, because a failed exchange stores the slot's current value in it.
    pid_t empty = 0;
    if (slot.compare_exchange_strong(empty, child)) break;
  }
  // It may have ended before it was written down.
  reapStartedChildren(0);
}

}  // namespace

PosixPlatform::~PosixPlatform() = default;

bool PosixPlatform::openSharedBlock(const std::string& name, size_t size, SharedBlock& out) {
  std::string shmName = "/" + name;
  int fd = shm_open(shmName.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
  // O_EXCL makes sure the block is newly created. An existing name is unlinked only after the
  // ownership check, and creation is then tried just once more.
  if (fd < 0 && errno == EEXIST && isStaleBlockOfOurs(shmName)) {
    shm_unlink(shmName.c_str());
    fd = shm_open(shmName.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
  }
  if (fd < 0) {
    if (errno == EEXIST)
      std::fprintf(stderr,
                   "orvandine: the shared memory block \"%s\" already exists and is not ours "
                   "(another user's, or open to others); it is not used\n",
                   name.c_str());
    return false;
  }
  // Only this user may map the block, whatever the umask.
  if (fchmod(fd, 0600) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
    close(fd);
    shm_unlink(shmName.c_str());
    return false;
  }
  void* view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (view == MAP_FAILED) {
    close(fd);
    shm_unlink(shmName.c_str());
    return false;
  }
  // `out` is filled only on success. The descriptor stays open because releaseSharedBlock unlinks
  // the name only when it holds one.
  out.fd = fd;
  out.view = view;
  out.size = size;
  return true;
}

void PosixPlatform::releaseSharedBlock(const std::string& name, SharedBlock& block) {
  if (block.view) munmap(block.view, block.size);
  if (block.fd >= 0) {
    close(block.fd);
    shm_unlink(("/" + name).c_str());
  }
  block = SharedBlock{};
}

void* PosixPlatform::loadLibrary(const std::string& relativePath) {
  std::string path = folderOf(executablePath()) + relativePath;
  // dlopen would wait for good on a pipe in the library's place.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  const bool regular = fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  // Built before close, which could change errno. If fstat failed, the mode is still zero and
  // kindProblem falls through to its general answer.
  const std::string problem = fd < 0 ? openProblem(errno) : kindProblem(info.st_mode);
  if (fd >= 0) close(fd);
  if (!regular) {
    std::fprintf(stderr, "orvandine: the plug-in %s cannot be loaded: %s\n", path.c_str(),
                 problem.c_str());
    return nullptr;
  }
  // RTLD_NOW makes an unresolved symbol fail here and not at a later call; RTLD_LOCAL keeps the
  // plug-in's symbols from resolving those of libraries loaded afterwards.
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* PosixPlatform::librarySymbol(void* library, const char* name) {
  return library ? dlsym(library, name) : nullptr;
}

void PosixPlatform::freeLibrary(void* library) {
  if (library) dlclose(library);
}

uint32_t PosixPlatform::tickMs() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  // The cast wraps after 2^32 ms, about 49.7 days. Unsigned subtraction still gives the right
  // interval across the wrap: 5 - 4294967290 is 11.
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void PosixPlatform::sleepMs(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string PosixPlatform::executablePath() {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return std::string();
  return std::string(buffer, static_cast<size_t>(length));
}

bool PosixPlatform::createDirectory(const std::string& path) {
  return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

int PosixPlatform::startProgram(const std::string& path, const std::string& parameter) {
  if (access(path.c_str(), F_OK) != 0) {
    std::string folder = folderOf(path);
    // With "/opt/x/tool", a missing "/opt/x" gives 3 and a missing "tool" alone gives 2; a bare
    // name has no folder to test and gives 2.
    return (!folder.empty() && access(folder.c_str(), F_OK) != 0) ? 3 : 2;
  }
  std::string program = path;
  std::string argument = parameter;
  // The parameter travels as a single argument without a shell, so spaces in it do not split it.
  // The copies exist because argv takes pointers to non-const characters.
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, path.c_str(), nullptr, nullptr, argv, environ) != 0) return 2;
  reapWhenEnded(child);
  return 0;
}

bool PosixPlatform::createRegistryKey(const std::string& key) {
  return registryStore().createKey(key);
}

bool PosixPlatform::setRegistryValue(const std::string& key, const RegistryValue& value) {
  return registryStore().setValue(key, value);
}

bool PosixPlatform::firstRegistryValue(const std::string& key, RegistryValue& out) {
  return registryStore().firstValue(key, out);
}

bool PosixPlatform::deleteRegistryKey(const std::string& key) {
  return registryStore().deleteKey(key);
}

std::string PosixPlatform::mirrorFileAssociation(const FileTypeAssociation& association) {
  return desktopMirror().add(association);
}

void PosixPlatform::removeFileAssociationMirror() { desktopMirror().remove(); }

bool PosixPlatform::sendWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                                      intptr_t lParam) {
  return sendWindowDatagram(window, message, wParam, lParam);
}

bool PosixPlatform::isWindow(WindowHandle window) { return windowSocketExists(window); }

void PosixPlatform::bringToForeground(WindowHandle) {}

namespace {
Platform* installed = nullptr;
}

Platform& platform() { return *installed; }
void installPlatform(Platform* instance) { installed = instance; }

std::string PosixPlatform::setting(const std::string& key) const {
  auto found = settings_.find(key);
  return found == settings_.end() ? std::string() : found->second;
}

void PosixPlatform::setSetting(const std::string& key, const std::string& value) {
  // An empty value removes the entry, matching setting(), which answers "" for an unknown key.
  if (value.empty())
    settings_.erase(key);
  else
    settings_[key] = value;
}

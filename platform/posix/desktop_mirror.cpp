/*
 * Registers the program as the opener of a file type by writing a desktop entry and a MIME package
 * under a data folder, then running the desktop's database tools. Adding lists the folder's trees
 * before and after, and the difference goes into a record file, which later tells removal what may
 * be taken away. Files are recognised as the program's own by a marker in their text, so a file of
 * the same name without it is neither overwritten nor deleted. A failed add and a removal share
 * one undo routine, which deletes the marked files first and then works backwards through the
 * recorded entries.
 */
#include "platform/posix/desktop_mirror.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/xdg_folders.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* desktopFile = "applications/orvandine.desktop";
constexpr const char* packageFile = "mime/packages/orvandine.xml";
// Both markers are searched for in files from earlier runs. If the text changes, files already on
// disk count as foreign: they can then be neither replaced nor removed.
constexpr const char* desktopMarker = "X-Orvandine-Association=true";
constexpr const char* packageMarker = "<!-- Orvandine file association -->";
// The trees the association writes into and the tools rebuild.
constexpr const char* mirroredTrees[] = {"applications", "mime"};

std::string reason(int error) { return std::strerror(error); }

// A newline in a value would start a new line in the desktop entry. Bytes from 0x80 up pass, so
// UTF-8 text is accepted.
bool hasControlCharacters(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// Quotes, angle brackets, semicolons and slashes are refused, which is why the MIME type and the
// extension go into both files without escaping.
bool isTypeName(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text)
    if (!std::isalnum(c) && c != '.' && c != '+' && c != '-' && c != '_') return false;
  return true;
}

bool validMimeType(const std::string& type) {
  // Split at the first slash; a second one lands in the subtype and fails there, so "a/b/c" is
  // refused.
  auto slash = type.find('/');
  return slash != std::string::npos && isTypeName(type.substr(0, slash)) &&
         isTypeName(type.substr(slash + 1));
}

// What the association is made of, checked before any of it reaches a file.
std::string checkAssociation(const FileTypeAssociation& association) {
  const std::string& path = association.executable;
  if (path.empty() || path[0] != '/' || hasControlCharacters(path))
    return "The program's path cannot be named in a desktop entry: " + path;
  // At least one character must follow the dot: ".nes" passes, "." does not.
  if (association.extension.size() < 2 || association.extension[0] != '.' ||
      !isTypeName(association.extension.substr(1)))
    return "Not a file extension: " + association.extension;
  if (!validMimeType(association.mimeType)) return "Not a file type: " + association.mimeType;
  if (hasControlCharacters(association.description))
    return "The description holds control characters";
  return "";
}

// The general escapes of a desktop entry's string values.
std::string desktopString(const std::string& text) {
  // Only the backslash needs an escape here, because checkAssociation has already refused
  // newlines, tabs and other control characters.
  std::string escaped;
  for (char c : text) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::string xmlText(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// Far more than the association's files and its record ever hold.
constexpr uint64_t largestFile = 1u << 20;

// False also for a file that is missing, unreadable or larger than largestFile. Callers then treat
// it as not ours and leave it in place.
bool carries(const std::string& path, const char* marker) {
  std::string text, problem;
  return readRegularFile(path, largestFile, text, problem) &&
         text.find(marker) != std::string::npos;
}

// The link itself is examined, so a dangling symbolic link counts as present. So does a path whose
// status cannot be read, which makes ourFilesOrNone refuse it.
bool exists(const std::string& path) {
  std::error_code ignored;
  return fs::symlink_status(path, ignored).type() != fs::file_type::not_found;
}

// Every file and folder of the mirrored trees, relative to the data folder.
std::set<std::string> entriesUnder(const std::string& home) {
  std::set<std::string> found;
  for (const char* tree : mirroredTrees) {
    const fs::path root = fs::path(home) / tree;
    std::error_code error;
    // A tree that is itself a symbolic link, or not a folder, is listed by name but not entered.
    // It still has to be listed, or add would take it for something it created.
    if (!fs::is_directory(fs::symlink_status(root, error))) {
      if (exists(root.string())) found.insert(tree);
      continue;
    }
    found.insert(tree);
    for (fs::recursive_directory_iterator
             it(root, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error))
      found.insert(it->path().lexically_relative(home).string());
  }
  return found;
}

// Runs a tool found on the search path, quietly, and waits for it; false when
// it does not exist or could not run.
bool runTool(const char* program, const std::vector<std::string>& arguments) {
  // The argument pointers refer into these strings, so the vector must stay unchanged until the
  // spawn is done.
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  int failed = posix_spawnp(&child, program, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // A missing tool shows up either here or, on systems that notice only in the child, as a
  // non-zero exit status below.
  if (failed != 0) return false;
  int status = 0;
  // A signal can interrupt the wait; it is repeated so that the child is still reaped and its
  // status is real.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The tools' results are ignored: the association's files stand even where the tools are not
// installed. A folder that does not exist is skipped.
void rebuildCaches(const std::string& home) {
  const std::string applications = home + "/applications";
  const std::string mime = home + "/mime";
  if (fs::is_directory(applications)) runTool("update-desktop-database", {"-q", applications});
  if (fs::is_directory(mime)) runTool("update-mime-database", {mime});
}

// A missing folder counts as empty. undo needs this: going backwards it may remove "mime/packages"
// before it asks about "mime/globs2".
bool folderIsEmpty(const std::string& path) {
  std::error_code error;
  return !fs::is_directory(path, error) || fs::is_empty(path, error);
}

bool hasDesktopEntries(const std::string& folder) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error))
    if (it->path().extension() == ".desktop") return true;
  return false;
}

// A cache the tools built is ours to remove once nothing else feeds it.
bool unusedCache(const std::string& home, const std::string& entry) {
  // Other programs' desktop entries feed this cache too, so it stays while one is left. The files
  // directly under mime likewise depend on what remains in mime/packages.
  if (entry == "applications/mimeinfo.cache") return !hasDesktopEntries(home + "/applications");
  if (entry.starts_with("mime/") && !entry.starts_with("mime/packages/"))
    return folderIsEmpty(home + "/mime/packages");
  return false;
}

// A recorded entry names a place inside one of the mirrored trees.
bool safeEntry(const std::string& entry) {
  // Entries read from the record are later deleted, so a line such as "mime/../x" or "/etc/x" must
  // not lead out of the two trees.
  fs::path path(entry);
  if (path.empty() || path.is_absolute()) return false;
  for (const fs::path& part : path)
    if (part == ".." || part == "." || part.empty()) return false;
  const std::string top = path.begin()->string();
  return top == mirroredTrees[0] || top == mirroredTrees[1];
}

// One comment line, then the data folder, then one relative entry per line; readRecord relies on
// this order.
std::string recordText(const std::string& home, const std::set<std::string>& entries) {
  std::string text = "# What Orvandine's file association added under this data folder\n";
  text += home + '\n';
  for (const std::string& entry : entries) text += entry + '\n';
  return text;
}

bool readRecord(const std::string& path, std::string& home, std::set<std::string>& entries) {
  std::string text, problem;
  if (!readRegularFile(path, largestFile, text, problem)) return false;
  std::istringstream file(text);
  std::string line;
  std::getline(file, line);  // the comment
  std::getline(file, home);
  // On this failure `home` may already hold a bad value, so the caller must not use it; `entries`
  // is still untouched.
  if (home.empty() || home[0] != '/') return false;
  while (std::getline(file, line))
    if (safeEntry(line)) entries.insert(line);
  return true;
}

bool writeWhole(const std::string& path, const std::string& text, std::string& problem) {
  // Cleared so that an older error is not reported; if the failure sets none, the message falls
  // back to EIO.
  errno = 0;
  OutputFile file(path);
  if (file.isOpen() && file.write(text.data(), text.size()) && file.commit()) return true;
  problem = "Could not write " + path + ": " + reason(errno ? errno : EIO);
  return false;
}

}  // namespace

DesktopMirror::DesktopMirror(std::string dataHome, std::string recordPath)
    : dataHome_(std::move(dataHome)), recordPath_(std::move(recordPath)) {}

// Quoted only when the path holds a character the Exec syntax reserves: the
// simplest launchers take the first word as it stands.
std::string DesktopMirror::execArgument(const std::string& path) {
  const bool reserved = path.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
  std::string argument = reserved ? "\"" : "";
  for (char c : path) {
    // These four characters are all in the reserved set, so the backslash always ends up inside
    // quotes.
    if (c == '"' || c == '`' || c == '$' || c == '\\') argument += '\\';
    argument += c;
    // A single percent sign would begin a field code such as %f, so "/opt/50%/x" becomes
    // "/opt/50%%/x".
    if (c == '%') argument += '%';
  }
  if (reserved) argument += '"';
  // The Exec quoting comes first and the string escapes second, doubling its backslashes: /opt/a$b
  // becomes "/opt/a\$b" and is written as "/opt/a\\$b".
  return desktopString(argument);
}

// The %f stays outside the quoted program path, since the launcher replaces it with the chosen
// file. TryExec takes a plain path, so it gets the string escapes but not the Exec quoting.
std::string DesktopMirror::desktopEntry(const FileTypeAssociation& association) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Orvandine\n"
         "GenericName=NES emulator\n"
         "Comment=Opens " +
         desktopString(association.description) +
         " files\n"
         "Exec=" +
         execArgument(association.executable) +
         " %f\n"
         "TryExec=" +
         desktopString(association.executable) +
         "\n"
         "MimeType=" +
         association.mimeType +
         ";\n"
         "Terminal=false\n"
         "Categories=Game;Emulator;\n" +
         desktopMarker + '\n';
}

std::string DesktopMirror::mimePackage(const FileTypeAssociation& association) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + packageMarker +
         "\n"
         "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
         "  <mime-type type=\"" +
         association.mimeType +
         "\">\n"
         "    <comment>" +
         xmlText(association.description) +
         "</comment>\n"
         "    <glob pattern=\"*" +
         association.extension +
         "\"/>\n"
         "  </mime-type>\n"
         "</mime-info>\n";
}

DesktopMirror::Entries DesktopMirror::entries() const { return entriesUnder(dataHome_); }

// Both files are checked before add writes anything, so a refusal leaves the folder as it was.
bool DesktopMirror::ourFilesOrNone(std::string& problem) const {
  for (auto [file, marker] :
       {std::pair{desktopFile, desktopMarker}, {packageFile, packageMarker}}) {
    const std::string path = dataHome_ + '/' + file;
    if (exists(path) && !carries(path, marker)) {
      problem = path + " was not written by Orvandine; it is left as it is.";
      return false;
    }
  }
  return true;
}

bool DesktopMirror::writeFiles(const FileTypeAssociation& association, std::string& problem) const {
  for (const char* folder : {"applications", "mime/packages"}) {
    const std::string path = dataHome_ + '/' + folder;
    if (!makeFolders(path, 0700)) {
      problem = "Could not create the folder " + path + ": " + reason(errno);
      return false;
    }
  }
  return writeWhole(dataHome_ + '/' + desktopFile, desktopEntry(association), problem) &&
         writeWhole(dataHome_ + '/' + packageFile, mimePackage(association), problem);
}

bool DesktopMirror::writeRecord(const Entries& created, std::string& problem) const {
  // When the association is added again, its files were there beforehand and `created` may be
  // empty. Without the merge the new record would forget them and removal would leave their
  // folders behind.
  Entries all = created;
  std::string recordedHome;
  Entries recorded;
  // An earlier association into the same folder keeps its own entries.
  if (readRecord(recordPath_, recordedHome, recorded) && recordedHome == dataHome_)
    for (const std::string& entry : recorded)
      if (exists(dataHome_ + '/' + entry)) all.insert(entry);
  const std::string folder = recordPath_.substr(0, recordPath_.find_last_of('/'));
  if (!makeFolders(folder, 0700)) {
    problem = "Could not create the folder " + folder + ": " + reason(errno);
    return false;
  }
  return writeWhole(recordPath_, recordText(dataHome_, all), problem);
}

std::string DesktopMirror::add(const FileTypeAssociation& association) {
  std::string problem = checkAssociation(association);
  if (!problem.empty()) return problem;
  if (!ourFilesOrNone(problem)) return problem;

  // Must be taken before writeFiles, which creates folders as well as files.
  const Entries before = entries();
  bool done = writeFiles(association, problem);
  if (done) rebuildCaches(dataHome_);
  Entries created;
  // Listed after the tools ran, so the caches they built count as created too.
  for (const std::string& entry : entries())
    if (!before.count(entry)) created.insert(entry);
  if (done && writeRecord(created, problem)) return "";
  // The tools run again only if they ran for this attempt.
  undo(dataHome_, created, done);
  return problem;
}

// Takes the folder as a parameter because remove passes the recorded one, which may differ from
// dataHome_.
void DesktopMirror::undo(const std::string& home, const Entries& created, bool rebuild) const {
  bool removed = false;
  for (auto [file, marker] :
       {std::pair{desktopFile, desktopMarker}, {packageFile, packageMarker}}) {
    const std::string path = home + '/' + file;
    // The unlink stands before `|| removed` so that the second file is deleted even when the first
    // one already was.
    if (carries(path, marker)) removed = unlink(path.c_str()) == 0 || removed;
  }
  // The caches forget the type only when it was there to forget.
  if (rebuild && removed) rebuildCaches(home);
  // Deepest first, so that folders are empty when their turn comes.
  for (auto entry = created.rbegin(); entry != created.rend(); ++entry) {
    const std::string path = home + '/' + *entry;
    std::error_code error;
    // rmdir fails on a folder that is not empty, so one that others have since used stays. A
    // recorded file that is not an unused cache is left alone.
    if (fs::is_directory(fs::symlink_status(path, error)))
      rmdir(path.c_str());
    else if (unusedCache(home, *entry))
      unlink(path.c_str());
  }
}

void DesktopMirror::remove() {
  std::string home;
  Entries recorded;
  // Without a readable record the marked files in the current data folder are still removed, but
  // no folders or caches are, as nothing tells who made them.
  if (!readRecord(recordPath_, home, recorded)) home = dataHome_;
  undo(home, recorded, true);
  unlink(recordPath_.c_str());
  rmdir(
      recordPath_.substr(0, recordPath_.find_last_of('/')).c_str());  // when nothing else is in it
}

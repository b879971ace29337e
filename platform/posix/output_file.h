// The one way the program opens a file it writes: saves, states, settings,
// dumps, logs, traces, pictures and sound.
//
// A regular file (or a new one) is written beside its target and renamed over
// it only when everything was written, so a failed or short write keeps the
// previous file; the temporary file is TARGET.XXXXXX, locked while it is
// written. A symbolic link is followed: the file it leads to is replaced, the
// link stays. A pipe or a character device (/dev/null, a terminal, a pipe a
// program reads) cannot be replaced and is written through. A read-only file,
// a folder, a block device, a socket or a pipe that no program reads is
// refused at once (a pipe after half a second without a reader) and
// problem() says why.
//
// A file written as it goes, whose every line must survive a crash (an input
// recording), is opened `inPlace`: the same rules, but a regular file is
// emptied and written itself.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class OutputFile {
 public:
  enum Mode { replace, inPlace };
  explicit OutputFile(const std::string& path, Mode mode = replace);
  ~OutputFile();  // drops the temporary file unless commit() succeeded
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  std::FILE* file() const { return file_; }
  // True when all bytes were written.
  bool write(const void* data, size_t bytes);
  // Flushes and closes; a replacement is renamed over its target. False
  // leaves a replaced target untouched.
  bool commit();
  // Why the file could not be opened or written, in a few words for a message.
  const std::string& problem() const { return problem_; }
  // The file is written as it goes: a pipe, a device, or opened in place.
  bool writesThrough() const { return through_; }

 private:
  void openRegular(Mode mode);
  void openReplacement();
  void openThrough(int fileType);

  std::string target_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  bool through_ = false;
  bool failed_ = false;
  int keptMode_ = -1;  // the permissions of the file replaced, if there was one
  std::string problem_;
};

// A write to a pipe whose reader has gone (SIGPIPE) and a write past the
// file size limit (SIGXFSZ) fail with EPIPE and EFBIG, for the writer to
// report, instead of ending the program.
void takeWriteSignalsAsErrors();

// Removes the temporary files that replacements in `folder` left behind when
// the program was killed while writing: "NAME.XXXXXX" for every NAME that
// `owned` accepts. A temporary file whose writer still runs is locked and stays.
void removeLeftoverReplacements(const std::string& folder, bool (*owned)(const std::string& name));

// A named pipe for the time of a test. Code that waits on it (opening a pipe
// for reading waits for a writer) is let go after a few seconds by a writer
// that opens and closes it, so a test of such code fails instead of hanging;
// readersReleased() tells whether anything had to be let go.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class Fifo {
 public:
  explicit Fifo(std::string path);
  ~Fifo();
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;

  const std::string& path() const { return path_; }
  bool made() const { return made_; }
  // How many times a reader waited on the pipe and was let go.
  int readersReleased() const { return released_; }

 private:
  void releaseWaitingReaders();

  std::string path_;
  bool made_ = false;
  std::atomic<int> released_ = 0;
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::thread guard_;
};

// A path that holds a regular file and a named pipe by turns, swapped as fast
// as a thread can, for code that looks at a file's kind and opens it after:
// sooner or later it opens the pipe it did not look at.
class FlippingPath {
 public:
  FlippingPath(std::string path, const std::string& text);
  ~FlippingPath();
  FlippingPath(const FlippingPath&) = delete;
  FlippingPath& operator=(const FlippingPath&) = delete;

  const std::string& path() const { return path_; }
  const Fifo& pipe() const { return pipe_; }

 private:
  void flip();

  std::string path_;
  std::string file_;
  Fifo pipe_;
  std::atomic<bool> stopping_ = false;
  std::thread flipper_;
};

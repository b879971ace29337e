// A named pipe for the time of a test. Code that waits on it (opening a pipe
// for reading waits for a writer) is let go after a few seconds by a writer
// that opens and closes it, so a test of such code fails instead of hanging.
#pragma once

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

 private:
  void releaseWaitingReaders();

  std::string path_;
  bool made_ = false;
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::thread guard_;
};

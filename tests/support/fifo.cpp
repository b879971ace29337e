/*
 * A successful mkfifo starts a thread that wakes every five seconds to release blocked readers,
 * until the destructor stops and joins it and removes the pipe.
 */
#include "tests/support/fifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

Fifo::Fifo(std::string path) : path_(std::move(path)) {
  made_ = mkfifo(path_.c_str(), 0600) == 0;
  if (made_) guard_ = std::thread([this] { releaseWaitingReaders(); });
}

Fifo::~Fifo() {
  {
    // Setting the flag under the mutex keeps the notification from falling between the guard's
    // test and its wait.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_all();
  if (guard_.joinable()) guard_.join();
  if (made_) unlink(path_.c_str());
}

void Fifo::releaseWaitingReaders() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_.wait_for(lock, std::chrono::seconds(5), [this] { return stopping_; })) {
    // Succeeds only while a reader waits; its open returns, and then end of file.
    int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
  }
}

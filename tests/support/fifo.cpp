#include "tests/support/fifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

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
    if (fd >= 0) {
      ++released_;
      close(fd);
    }
  }
}

FlippingPath::FlippingPath(std::string path, const std::string& text)
    : path_(std::move(path)), file_(path_ + ".file"), pipe_(path_ + ".pipe") {
  std::ofstream(file_, std::ios::binary) << text;
  flipper_ = std::thread([this] { flip(); });
}

FlippingPath::~FlippingPath() {
  stopping_ = true;
  flipper_.join();
  unlink(path_.c_str());
  unlink(file_.c_str());
}

// Each turn puts a new link to the file or the pipe over the path in one rename.
void FlippingPath::flip() {
  const std::string link = path_ + ".link";
  for (bool toPipe = false; !stopping_; toPipe = !toPipe) {
    unlink(link.c_str());
    if (::link((toPipe ? pipe_.path() : file_).c_str(), link.c_str()) == 0)
      std::rename(link.c_str(), path_.c_str());
  }
  unlink(link.c_str());
}

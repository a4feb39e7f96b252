// A file descriptor owned by one object and closed when it goes: the folders
// and files the data layer and the stand-ins reach by descriptor (never by a
// name that a link could redirect meanwhile).
#pragma once

#include <unistd.h>

#include <utility>

class vyDescriptor {
 public:
  explicit vyDescriptor(int fd) : fd_(fd) {}
  ~vyDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  vyDescriptor(vyDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  vyDescriptor(const vyDescriptor&) = delete;
  vyDescriptor& operator=(const vyDescriptor&) = delete;
  vyDescriptor& operator=(vyDescriptor&&) = delete;
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

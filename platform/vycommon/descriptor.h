// A file descriptor owned by one object and closed when it goes: the folders
// and files the data layer and the stand-ins reach by descriptor (never by a
// name that a link could redirect meanwhile).
#pragma once

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

class vyDescriptor {
 public:
  explicit vyDescriptor(int fd = -1) : fd_(fd) {}
  ~vyDescriptor() { Reset(); }
  vyDescriptor(vyDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  vyDescriptor& operator=(vyDescriptor&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  vyDescriptor(const vyDescriptor&) = delete;
  vyDescriptor& operator=(const vyDescriptor&) = delete;
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // Gives the descriptor up to the caller, who closes it.
  [[nodiscard]] int Release() { return std::exchange(fd_, -1); }
  // Closes the descriptor now (closing also lets go of its locks).
  void Reset() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

  // The folder at `path`, or the folder `name` in the folder open at `at`;
  // a link in the folder's place is never followed.  Invalid, with errno
  // set (ELOOP or ENOTDIR for a link), when it cannot be opened.
  static vyDescriptor OpenFolder(const QByteArray& path) { return OpenFolderAt(AT_FDCWD, path); }
  static vyDescriptor OpenFolderAt(int at, const QByteArray& name) {
    return vyDescriptor(::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }

 private:
  int fd_;
};

// Calls `each` with the name of every entry of the folder open at `folder`
// ("." and ".." aside), read through a descriptor of its own so that
// `folder`'s stays as it is; false when the folder cannot be read.
template <typename Each>
bool vyEachNameIn(int folder, Each each) {
  vyDescriptor listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing.Valid()) return false;
  DIR* entries = ::fdopendir(listing.Get());
  if (!entries) return false;
  (void)listing.Release();  // the listing's now, closed with it
  while (const dirent* entry = ::readdir(entries)) {
    const QByteArray name(entry->d_name);
    if (name != "." && name != "..") each(name);
  }
  ::closedir(entries);
  return true;
}

// Removes what the folder open at `folder` holds but the entry `kept`,
// through descriptors: a folder inside is opened without following a link,
// and a link is removed itself.  False when anything else is left.
inline bool vyEmptyFolder(int folder, const char* kept = nullptr) {
  std::vector<QByteArray> names;
  (void)vyEachNameIn(folder, [&names](const QByteArray& name) { names.push_back(name); });
  bool emptied = true;
  for (const QByteArray& name : names) {
    if (kept && name == kept) continue;
    struct stat info {};
    if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      emptied = false;
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      const vyDescriptor inner = vyDescriptor::OpenFolderAt(folder, name);
      if (inner.Valid()) (void)vyEmptyFolder(inner.Get());
      emptied = ::unlinkat(folder, name.constData(), AT_REMOVEDIR) == 0 && emptied;
    } else {
      emptied = ::unlinkat(folder, name.constData(), 0) == 0 && emptied;
    }
  }
  return emptied;
}

// Writes all of `bytes` through the descriptor `file`, however many writes
// that takes; false, with errno set, when it cannot.
inline bool vyWriteAll(int file, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(file, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    if (written == 0) {
      errno = EIO;
      return false;
    }
    done += written;
  }
  return true;
}

// The system's words for an error number (errno).
inline QString vySystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

/*
 * Opens the file before replacing it, so that the descriptor still reaches the old file once the
 * rename has given its name to the copy; a later read is compared with the bytes read first.
 */
#include "testsupport/replacedfiles.h"

#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace vytest {

ReplacedFile::ReplacedFile(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  held_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  if (held_ < 0) return;
  before_ = Bytes();
  const QString copy = path + QStringLiteral(".copy");
  // QFile::copy does not overwrite, so a leftover copy would make it fail.
  QFile::remove(copy);
  done_ = QFile::copy(path, copy) && std::rename(QFile::encodeName(copy).constData(), name.constData()) == 0;
}

ReplacedFile::~ReplacedFile() {
  if (held_ >= 0) ::close(held_);
}

QByteArray ReplacedFile::Bytes() const {
  QByteArray bytes;
  char chunk[65536];
  for (off_t at = 0;;) {
    const ssize_t read = ::pread(held_, chunk, sizeof chunk, at);
    if (read <= 0) return read == 0 ? bytes : QByteArrayLiteral("(unreadable)");
    bytes.append(chunk, read);
    at += read;
  }
}

bool ReplacedFile::Untouched() const { return held_ >= 0 && Bytes() == before_; }

}  // namespace vytest

// A storage fault on demand: an SQLite file system that passes everything
// to the real one, except that writes to one chosen file fail with a disk
// error while the fault is armed.  Registered as the default, so every
// connection opened afterwards goes through it.
#pragma once

#include <QString>

namespace vytestfiles {

class FaultyDisk {
 public:
  FaultyDisk();   // makes the faulty file system the default
  ~FaultyDisk();  // and the real one again
  FaultyDisk(const FaultyDisk&) = delete;
  FaultyDisk& operator=(const FaultyDisk&) = delete;

  // Every write to the file at this path fails from now on (its journal is
  // another file and keeps working).
  void FailWritesTo(const QString& path);
  void Heal();
  // How many writes failed.
  int Failures() const;
};

}  // namespace vytestfiles

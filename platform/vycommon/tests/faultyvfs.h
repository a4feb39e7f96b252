// A storage fault on demand: an SQLite file system that passes everything
// to the real one, except that writes to one chosen file fail with a disk
// error while the fault is armed, that reads of one answer a chosen code, that the disk of one folder can be full,
// that one chosen file opens for reading only (as a read-only file does for
// a user who may not write it, whoever runs the test), and that a name
// becomes a link just as SQLite looks at it.  Registered as the default, so
// every connection opened afterwards goes through it.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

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
  // The disk of a folder is full from now on: every write that would make a
  // file in it (journals too) grow fails with SQLITE_FULL; writes within a
  // file's size still work.
  void FillDisk(const QString& folder);
  // The file at this path opens for reading only from now on.
  void MakeReadOnly(const QString& path);
  // Every read of the data file at this path answers `code` from now on,
  // as the system answers a call the engine makes of it (a lock it denies,
  // a disk with no room for what the engine needs); 0: reads work again.
  void AnswerReadsOf(const QString& path, int code);
  // The next time SQLite asks for the full name of `path`, before it looks
  // at it, whatever stands there is moved aside (to the name with ".moved"
  // added) and a link to `target` is put in its place: as a member of a
  // group who may write the folder swaps one in after the program checked
  // the name, before it opened it.
  void SwapInLinkAt(const QString& path, const QString& target);
  // Runs `plant` with the name of the next file SQLite opens whose name
  // starts with `path`, just before the open: as a member of a group who
  // may write the folder puts something at a journal's name, after every
  // look at the names and before the storage engine opens it.
  void PlantAtOpenOf(const QString& path, std::function<void(const QString& name)> plant);
  void Heal();
  // How many writes failed.
  int Failures() const;
  // The names of the main databases (and attached ones) SQLite opened
  // since the last Heal, as it opened them (links resolved).
  QStringList Opened() const;
};

}  // namespace vytestfiles

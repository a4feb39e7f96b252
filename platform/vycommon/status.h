// Statuses of the data-file layer, their HRESULTs, and the exception that
// the layer throws on hard failures.
#pragma once

#include "com/types.h"

#include <QByteArray>
#include <QString>
#include <exception>

class vyioStatus {
 public:
  enum Status : short {
    Success = 0,
    Failed = 1,            // a call the layer cannot carry out (bad argument, no such table or column)
    NotDataFile = 2,       // the file is not a data file (not a database, or damaged at its start)
    FileNotFound = 3,      // no such data file
    WrongFileKind = 4,     // a data file, but of another kind than the one asked for
    DiskFull = 5,          // out of disk space
    WriteProtected = 6,    // the file or its folder cannot be written
    HeldByOther = 7,       // record-level calls: the record is locked by another session
    DuplicateKey = 8,      // a unique index already holds that key
    RecordLocked = 9,      // the record is locked by another user
    BeginOfFile = 10,      // no row before the current one
    NoSuchRecord = 11,     // record-level calls: no record with that key
    EndOfFile = 12,        // no further row
    NotFound = 13,         // no row with that key, or the row was deleted by another user
    NoCurrentRecord = 14,  // the cursor stands on no record
    FileNotOpen = 15,      // the data file is not open (or the file number is unknown)
    FileInUse = 16,        // the file is open exclusively elsewhere
    PathNotFound = 17,     // the data folder is not there
    ReadOnly = 18,         // a write through a file opened for reading only
    TransactionActive = 19,  // a transaction of the group is already open, or another writer holds the file; try again
    NoTransaction = 20,    // commit or roll back without an open transaction
    HiddenBySecurity = 21,  // the record is hidden by record-level security
    NotPlainFile = 22,     // a folder, a pipe or a device stands at a name that opening the file opens (vyioInTheWay)
  };

  // The status that a short code of an xio_ call stands for.
  static Status Convert(short code) { return static_cast<Status>(code); }

  // S_OK for success; 0x8044033A before the first row, 0x8044033B after the
  // last row, 0x8044033C no row with the key; 0x80440338 a row held by
  // another user (the code a refused write gives too); every other status s
  // gives the facility-0x44 HRESULT with code 0x330 + s.
  static HRESULT ConvertToHRESULT(Status status);
  static HRESULT ConvertToHRESULT(short code) { return ConvertToHRESULT(Convert(code)); }

  // A short description of a status, for logs and error texts.
  static QString Describe(Status status);
};

constexpr HRESULT VYIO_E_BEFORE_FIRST = static_cast<HRESULT>(0x8044033Au);
constexpr HRESULT VYIO_E_AFTER_LAST = static_cast<HRESULT>(0x8044033Bu);
constexpr HRESULT VYIO_E_NO_SUCH_ROW = static_cast<HRESULT>(0x8044033Cu);
constexpr HRESULT VYIO_E_ROW_IN_USE = static_cast<HRESULT>(0x80440338u);
constexpr HRESULT VYIO_E_ABORT = static_cast<HRESULT>(0x80440200u);

// Codes of x_abort_exception.
enum x_abort_code : unsigned short {
  X_ABORT_STORAGE = 0x1901,     // the storage engine failed a call (misused, or its own fault)
  X_ABORT_DAMAGED = 0x1902,     // the data file is damaged
  X_ABORT_DICTIONARY = 0x1903,  // the file's dictionary does not match what a call needs
  X_ABORT_MEMORY = 0x1904,      // out of memory
  X_ABORT_WRITE_REFUSED = 0x1906,  // the storage engine refused a write (a constraint of the file)
  // A file the storage engine opens for a read or a write (the data file, its
  // journal, a super-journal) could not be opened: something other than a
  // plain file of one name stood at its name (vyioInTheWay says what), or it
  // is gone.  Nothing in the file is damaged.
  X_ABORT_CANNOT_OPEN = 0x1907,
  X_ABORT_DISK = 0x1908,  // the disk failed a read or a write of the file (an I/O error)
  // Another program holds the file (it writes it, or keeps it locked) and
  // still held it when the busy wait ran out.  Nothing is wrong with the
  // file: the same call goes through once it lets go.
  X_ABORT_BUSY = 0x1909,
  X_ABORT_READ_ONLY = 0x190A,  // the file or its folder may not be written (made read-only)
  X_ABORT_DENIED = 0x190B,     // the system denied the program the file (a permission, a lock refused)
  X_ABORT_DISK_FULL = 0x190C,  // the disk has no room for what a read or a write of the file needs
};

class x_abort_exception;

// What holds the file of a failure that is none of the program's (busy,
// read-only, denied, a full disk), in words a person can act on; empty for
// any other failure, whose own text says it.
QString vyioWhatHoldsTheFile(const x_abort_exception& failure);

// A hard failure of the data-file layer: a damaged file, a failing disk.
class x_abort_exception : public std::exception {
 public:
  // `dataFile`: the path of the data file the failing call was made on,
  // where it was one file's (a read, a write); empty for a call over
  // several (the commit of a group) or none.  `engineCode`: the storage
  // engine's own result code of the failure, 0 when it came from none.
  x_abort_exception(QString text, unsigned short code, QString dataFile = {}, int engineCode = 0);
  ~x_abort_exception() override;

  virtual QString Text() const { return text_; }
  virtual unsigned short Code() const { return code_; }
  const char* what() const noexcept override { return utf8_.constData(); }
  const QString& DataFile() const { return dataFile_; }
  int EngineCode() const { return engineCode_; }

 private:
  QString text_;
  QByteArray utf8_;
  unsigned short code_;
  QString dataFile_;
  int engineCode_;
};

// Data files: the file specification, an open data file, references to an
// open file (by number, or shared through the process's pool) and the file
// manager of a task.
//
// A data file is one SQLite database in the data folder.  It is opened by
// full path, or by its code ("QZM" opens "master.qzm" in the data folder,
// see vyioFileKinds).  Opening answers a status: 0 success, 3 no such file,
// 17 no such folder, 2 not a data file, 4 a data file of another kind,
// 16 opened exclusively elsewhere, 19 held by another program's read or
// write past the busy wait, 6 a link at a name it is opened through
// (or another reason it cannot be written), 22 something else that is no
// file there (a folder, a pipe); vyioInTheWay says what stands in the way.
#pragma once

#include "vycommon/status.h"

#include <QString>
#include <map>
#include <memory>

class vyioOpenFile;
class vyTask;

// Record-level-security policy of a file.
enum RLS_AUTH_POLICY : short {
  RLS_AUTH_NONE = 0,
  RLS_AUTH_FILE = 1,
};

// How long one act waits in all for other programs that hold its files
// (vycommon/heldwait.h) before a write answers 19 or a read fails as the
// file's failure; 5 seconds unless set.  Answers the wait it replaces.
int vyioSetBusyTimeout(int milliseconds);
inline constexpr int kVyioBusyWaitMs = 5000;

// What keeps a data file from being opened or written when the layer
// answers 6 (write-protected) though the folder may be written, or 22: a
// link, or anything else but a plain file (a folder, a pipe, a device), at
// a name the file is opened through (its own, its journal's, its lock
// file's, its group's anchor's, or a name its journal's unfinished commit
// names: see plainnames.h), naming whose it is; a journal of another
// user's beside it, which is never played back into it (journals.h); or
// the modes of the file, its journal or its lock file, which keep the user
// who runs the program from writing them (whose file it is, and what to
// change).  A sentence saying so, for the person to mend it; empty when
// nothing of that stands there.
QString vyioInTheWay(const QString& dataFilePath);
// Whether vyioInTheWay may tell why an open or a write answered `status`.
bool vyioInTheWayTells(vyioStatus::Status status);
// The file whose hold kept a call of the data file at `dataFilePath`
// waiting: the file itself, unless another program holds the group's
// anchor beside it (groupconnection.h) so that no one may even read that,
// and not the file: every connection reads the anchor as it attaches its
// first file, so such a hold keeps every data file of the folder waiting.
QString vyioHeldFile(const QString& dataFilePath);
// What a call of the data file at `dataFilePath` that answered 19 (or the
// HRESULT of 19) met: another program writing the file it waited for
// (vyioHeldFile; named, with its user, where the system can tell:
// fileholder.h), or a write of this program's still open; a sentence
// naming that file, for the person.
QString vyioWhyBusy(const QString& dataFilePath);
// The same as a sentence of its own, for a box or an error info.
QString vyioBusySentence(const QString& dataFilePath);
// Why a write of the data file at `dataFilePath` (an insert, an update, a
// deletion) answered `status`, for the person, without a closing stop: the
// file it waited for and whose program holds it (vyioWhyBusy), what stands
// in its way (vyioInTheWay), else the status's own words.
QString vyioWhyNotWritten(const QString& dataFilePath, vyioStatus::Status status);
// What a COM class's error info says of an abort of the layer: a file
// another program held past the wait named, and said to be busy (a
// sentence, vyioWhyBusy); any other abort in its own text.
QString vyioDescribeAbort(const x_abort_exception& failure);

// Names a kind of data file by its code; the two numbers are kept for the
// suite's callers (the second is the record length of the suite's files).
class vyioFileSpec {
 public:
  vyioFileSpec(const QString& code, short first, short second, RLS_AUTH_POLICY policy = RLS_AUTH_NONE)
      : code_(code), first_(first), second_(second), policy_(policy) {}

  const QString& Code() const { return code_; }
  short FirstNumber() const { return first_; }
  short SecondNumber() const { return second_; }
  RLS_AUTH_POLICY Policy() const { return policy_; }
  friend bool operator==(const vyioFileSpec& a, const vyioFileSpec& b) {
    return a.code_.compare(b.code_, Qt::CaseInsensitive) == 0 && a.first_ == b.first_ && a.second_ == b.second_;
  }

 private:
  QString code_;
  short first_;
  short second_;
  RLS_AUTH_POLICY policy_;
};

// An open data file (or one waiting to be opened).  Open mode 0 reads and
// writes, 1 only reads; share mode 0 shares the file with other opens, 1
// keeps it to this open.  Transaction group: the group whose transactions
// (xio_start_transaction) take in this file.  The file closes when Close is
// called or the object goes away; cursors on a closed file answer 15.
class vyioDataFile {
 public:
  explicit vyioDataFile(short openMode = 0, short shareMode = 0, short resource = 0, short group = 0);
  virtual ~vyioDataFile();
  vyioDataFile(const vyioDataFile&) = delete;
  vyioDataFile& operator=(const vyioDataFile&) = delete;

  // Opens the data file at a full path (any data file; a file whose
  // extension is a declared code must be of that kind).
  vyioStatus::Status Open(const QString& fullPath);
  // Opens the data file of a code in the data folder.
  vyioStatus::Status OpenPrenamed(const QString& code, short resource = 0);
  // As OpenPrenamed, creating the file with its declared tables when it is
  // missing (and, for a kind with slots, with the designs of its current
  // dictionary when there is one: rundict.h).
  vyioStatus::Status OpenOrCreatePrenamed(const QString& code, short resource = 0);
  // Opens a global file of the suite by its code (kept in the data folder),
  // making it when it is missing; the flag is kept for the suite's callers.
  vyioStatus::Status OpenGlobalPrenamed(const QString& code, bool flag);
  // Opens the data file at a full path as a file of a code, whatever its
  // name; create makes it, with the code's declared tables, when missing.
  vyioStatus::Status OpenAs(const QString& fullPath, const QString& code, bool create = false);
  // Makes a new, empty data file of a code at a full path and opens it; 8
  // when a file is there already.
  vyioStatus::Status Create(const QString& fullPath, const QString& code);
  // Closes the open file and deletes it (with its journal and lock file).
  vyioStatus::Status Remove();
  virtual void Close();

  bool IsOpen() const;
  short FileNum() const;
  short TransactionGroup() const { return group_; }
  short OpenMode() const { return openMode_; }
  short ShareMode() const { return shareMode_; }
  QString Code() const;
  QString Path() const;

  // The record-level-security policy of the open, for every handle on it
  // (see recordsecurity.h).
  vyioStatus::Status rlsSetFilePolicy(RLS_AUTH_POLICY policy);
  RLS_AUTH_POLICY rlsFilePolicy() const { return policy_; }

  // The layer's open file (for the layer's own classes).
  const std::shared_ptr<vyioOpenFile>& OpenFile() const { return file_; }

 protected:
  vyioStatus::Status OpenPath(const QString& path, const QString& expectedCode, bool create);
  // Makes this object a handle on an open file; only an owner closes it.
  void Share(std::shared_ptr<vyioOpenFile> file, bool owner);

  std::shared_ptr<vyioOpenFile> file_;
  bool owner_ = false;
  short openMode_;
  short shareMode_;
  short resource_;
  short group_;
  RLS_AUTH_POLICY policy_ = RLS_AUTH_NONE;
};

// A handle on a file that something else opened, by file number or from a
// data file; Close only lets go of it.
class vyioDataFileReference : public vyioDataFile {
 public:
  explicit vyioDataFileReference(short fileNum);
  explicit vyioDataFileReference(const vyioDataFile& file);
  void Close() override;
};

// A share of a file in the process's pool: opens of one file with the same
// modes and transaction group share one open, which closes when its last
// share closes.
class vyioDataFilePoolReference : public vyioDataFile {
 public:
  explicit vyioDataFilePoolReference(short resource = 0);
  ~vyioDataFilePoolReference() override;

  vyioStatus::Status OpenPrenamed(const QString& code, short resource, short openMode, short shareMode, short group);
  // As OpenPrenamed; also 1 when the file has no such table.
  vyioStatus::Status OpenPrenamedByTable(const QString& code, short table, short resource, short openMode,
                                         short shareMode, short group);
  void Close() override;

 private:
  bool pooled_ = false;
};

// The data files of one task, by file specification.
class vyioFileManager {
 public:
  explicit vyioFileManager(vyTask* task = nullptr, short flags = 0);
  ~vyioFileManager();
  vyioFileManager(const vyioFileManager&) = delete;
  vyioFileManager& operator=(const vyioFileManager&) = delete;

  // Opens the file of a specification in the data folder; create type 1
  // creates it (with its declared tables) when it is missing.  0 on success,
  // also when the file was open already.
  vyioStatus::Status Open(const vyioFileSpec& spec, short createType = 0, short resource = 0, short openMode = 0,
                          short shareMode = 0, short group = 0, bool exclusive = false);
  // The open file of a specification; a closed file when it is not open.
  vyioDataFile& File(const vyioFileSpec& spec);
  bool IsOpen(const vyioFileSpec& spec) const;
  // Closes the file of a specification and forgets it.
  vyioStatus::Status Remove(const vyioFileSpec& spec);

 private:
  std::map<QString, std::unique_ptr<vyioDataFile>> files_;
  vyioDataFile closed_;
};

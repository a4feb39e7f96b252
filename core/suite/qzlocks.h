// Program locks and system file locks: two sessions of the module (possibly on
// several machines sharing the data folder) do not work on the same thing at
// once.
//
// A program lock is the locked record of a program number (record type 7,
// "PLMAIN" = program / 1000, "PLSUB" = program % 1000) of an open data file;
// it lasts as long as that record lock.  A system file lock is a file in the
// suite's miscellaneous folder held locked exclusively (flock); it exists on
// disk only while it is held, or after a holder was killed: the kernel lets
// its lock go, and the file, open to every user who may read it, is taken
// by the next, whichever user runs it.  One that its maker's umask keeps
// others from reading keeps them out until it is removed: the lock says
// whose it is.
#pragma once

#include "mfc/afxstr.h"
#include "vycommon/descriptor.h"

// Takes the program lock on the open data file `file` (its number); the
// data-file status, 0 when the lock is held now.  Statuses 5, 6 and 7 are
// told to the user (messages 405, 406, 404).
short qzUtilsLockProgram(short file, unsigned short program, const CString& task);
// Whether the program is free: 0 when it is (or has no lock record), 7 when
// another session holds it (message 404 naming `lockedTask` and
// `startingTask`), else the data-file status.  Leaves no lock behind.
short qzUtilsTestProgramLock(short file, unsigned short program, const CString& lockedTask,
                             const CString& startingTask);

// The suite's miscellaneous folder (of the process's data folder), ending in
// a separator; made when missing, as the umask says (see vycommon/filemodes.h).
CString qzMiscellaneousFolder();

class qzSystemFileLock {
 public:
  // Refused: something other than a plain file (a link, a folder) stands in
  // the lock file's place, or the miscellaneous folder is a link; it is not
  // followed and nothing is created.
  enum LockStatus { Held = 0, Failed = 1, Refused = 2 };

  // Takes the lock of the file `name` (a plain file name) in the
  // miscellaneous folder: up to five tries, 100 ms apart, the pauses within
  // the act's one wait for what other programs hold (vycommon/heldwait.h):
  // once that wait has run out, or the program was asked to end, no more
  // tries are made.  A name with a folder in it fails at once; a lock file
  // that is refused is not tried again.
  explicit qzSystemFileLock(const char* name);
  // A held lock is let go and its file deleted.
  virtual ~qzSystemFileLock();
  qzSystemFileLock(const qzSystemFileLock&) = delete;
  qzSystemFileLock& operator=(const qzSystemFileLock&) = delete;

  LockStatus Status() const { return m_Status; }
  const CString& Path() const { return m_sPath; }
  // Why the lock is not held, as a clause ("its lock file ... is held by
  // another session"); empty when it is held.
  const CString& Why() const { return m_sWhy; }

 private:
  // Held, Failed (held elsewhere: try again) or Refused.
  LockStatus TryOnce();

  CString m_sPath;
  CString m_sWhy;
  LockStatus m_Status = Failed;
  vyDescriptor m_File;
  vyDescriptor m_Folder;  // the miscellaneous folder the held file is in
};

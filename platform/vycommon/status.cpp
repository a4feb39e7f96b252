/*
 * Turns the layer's statuses into HRESULTs and readable texts, and builds the exception thrown on
 * hard failures. A status is a value handed back to callers, while x_abort_exception carries its
 * text, abort code, file and engine code up to a handler. That handler can pass it to
 * vyioWhatHoldsTheFile for a cause a person can act on.
 */
#include "vycommon/status.h"

#include <sqlite3.h>

HRESULT vyioStatus::ConvertToHRESULT(Status status) {
  // The cases listed do not all follow the 0x330 + status rule: EndOfFile is 12 and would give
  // 0x33C, but returns 0x33B, while NotFound (13) returns 0x33C. RecordLocked (9) returns 0x338,
  // which is also what DuplicateKey (8) gets from the rule, so the HRESULT alone does not tell
  // those two apart.
  switch (status) {
    case Success: return S_OK;
    case BeginOfFile: return VYIO_E_BEFORE_FIRST;
    case EndOfFile: return VYIO_E_AFTER_LAST;
    case NotFound:
    case NoSuchRecord: return VYIO_E_NO_SUCH_ROW;
    case RecordLocked: return VYIO_E_ROW_IN_USE;
    default: break;
  }
  return MakeVyError(0x330u + static_cast<unsigned short>(status));
}

QString vyioStatus::Describe(Status status) {
  switch (status) {
    case Success: return QStringLiteral("success");
    case Failed: return QStringLiteral("the data-file call failed");
    case NotDataFile: return QStringLiteral("the file is not a data file");
    case FileNotFound: return QStringLiteral("the data file does not exist");
    case WrongFileKind: return QStringLiteral("the data file is of another kind");
    case DiskFull: return QStringLiteral("out of disk space");
    case WriteProtected: return QStringLiteral("the data file is write-protected");
    case HeldByOther: return QStringLiteral("the record is held by another session");
    case DuplicateKey: return QStringLiteral("a record with that key exists already");
    case RecordLocked: return QStringLiteral("the record is locked by another user");
    case BeginOfFile: return QStringLiteral("no record before the first one");
    case NoSuchRecord: return QStringLiteral("no such record");
    case EndOfFile: return QStringLiteral("no further record");
    case NotFound: return QStringLiteral("no record with that key");
    case NoCurrentRecord: return QStringLiteral("no current record");
    case FileNotOpen: return QStringLiteral("the data file is not open");
    case FileInUse: return QStringLiteral("the data file is in use");
    case PathNotFound: return QStringLiteral("the data folder does not exist");
    case ReadOnly: return QStringLiteral("the data file is open for reading only");
    case TransactionActive:
      return QStringLiteral("the data file is busy: another program is writing it, or a write of this program's "
                            "still holds it; try again once it is done");
    case NoTransaction: return QStringLiteral("no transaction is open");
    case HiddenBySecurity: return QStringLiteral("the record is hidden by record-level security");
    case NotPlainFile: return QStringLiteral("something other than a file stands at a name the file is opened through");
  }
  // Convert casts any short unchecked, so a number without an enumerator can arrive; 40 gives
  // "data-file status 40".
  return QStringLiteral("data-file status %1").arg(static_cast<int>(status));
}

// `utf8_` is made from the member `text_`, as the parameter has been moved from by then; this
// relies on `text_` being declared first. Keeping the bytes lets what() return a pointer that
// lasts as long as the exception.
x_abort_exception::x_abort_exception(QString text, unsigned short code, QString dataFile, int engineCode)
    : text_(std::move(text)),
      utf8_(text_.toUtf8()),
      code_(code),
      dataFile_(std::move(dataFile)),
      engineCode_(engineCode) {}

x_abort_exception::~x_abort_exception() = default;

QString vyioWhatHoldsTheFile(const x_abort_exception& failure) {
  switch (failure.Code()) {
    case X_ABORT_BUSY:
      // AbortCodeOf folds BUSY, LOCKED and PROTOCOL into X_ABORT_BUSY, so the engine code is
      // needed to tell a write within this program from another program's. An engine code of 0
      // gets the other program's text.
      if ((failure.EngineCode() & 0xFF) == SQLITE_LOCKED)
        return QStringLiteral("another window of this program is writing it");
      return QStringLiteral("another program is writing it, and still held it when the wait for it ran out");
    case X_ABORT_READ_ONLY: return QStringLiteral("it, or its folder, is read-only");
    case X_ABORT_DENIED: return QStringLiteral("the system denies this program the file");
    case X_ABORT_DISK_FULL: return QStringLiteral("the disk it is on is full");
    // Damage, I/O errors and files that cannot be opened end here, so callers must be ready for an
    // empty string and show Text() instead.
    default: return {};
  }
}

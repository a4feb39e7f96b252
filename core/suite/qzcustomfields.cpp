/*
 * Edits and deletes the custom fields record that belongs to an owner record, using the file's
 * shared record buffer for its table. The owner's id is put into the key, the record is read
 * without a lock, and a window edits the buffer. On confirmation a missing record is written new,
 * while an existing one is replaced only if it still equals what was read before the window
 * opened. Failures are shown to the user as messages.
 */
#include "core/suite/qzcustomfields.h"

#include "hqm/rcstring.h"
#include "hqm/udrecwin.h"
#include "mfc/afxframe.h"
#include "vycommon/xio.h"

#include <vector>

namespace {

// The table's key field, by name.
constexpr short kFieldOfTable = 2;
constexpr short kNoLock = 0;
constexpr short kWithLock = 1;
constexpr short kUnlockRecord = 1;

void ShowFailure(unsigned id) {
  hqmRCString message("Phrasebank");
  message.AddString(id);
  message.Display(hqmStyleOK);
}

// Clears the table's record buffer and puts the owner's id into its key.
void PutOwner(short fileNum, short recordType, const CString& keyColumn, long ownerId) {
  // Clearing comes first; otherwise values of a record handled earlier would stay in the buffer
  // beside the new key.
  xio_init_record(fileNum, recordType);
  x_value_def owner;
  owner.number = ownerId;
  xio_put_field(fileNum, xio_num(fileNum, kFieldOfTable, recordType, keyColumn), owner);
}

bool Succeeded(short status) { return status == vyioStatus::Success; }

// Every field of the table's record buffer, in field order.
class RecordValues {
 public:
  // Copies the buffer's current values, so they survive a later read into the same buffer. With a
  // first field of 10 and a count of 3 it visits fields 10, 11 and 12; a field that cannot be read
  // is left out.
  RecordValues(short fileNum, short recordType) : file_(fileNum) {
    xio_rec_def def;
    if (xio_get_rec_def(fileNum, recordType, def) != 0) return;
    for (short field = def.firstField; field < def.firstField + def.fieldCount; ++field) {
      x_value_def value;
      if (xio_get_field(fileNum, field, value) == 0) values_.emplace_back(field, value);
    }
  }
  void PutBack() const {
    for (const auto& [field, value] : values_) (void)xio_put_field(file_, field, value);
  }
  friend bool operator==(const RecordValues&, const RecordValues&) = default;

 private:
  short file_;
  std::vector<std::pair<short, x_value_def>> values_;
};

bool ShowWindow(short windowNum, short fileNum, short recordType, const CString& title, unsigned short helpNum) {
  // The calls before and after the window form a pair, so the second must run whether the user
  // confirms or cancels.
  TaskWindowLookup::PreModalDialogCall(TaskWindowLookup::GetTopmostAppWindow(), nullptr);
  hqmUDRecWin window(windowNum, fileNum, recordType, title, helpNum);
  const bool confirmed = window.Run();
  TaskWindowLookup::PostModalDialogCall();
  return confirmed;
}

// Replaces the record read before the window with the edited buffer, under
// the record's lock, unless another user changed it meanwhile.
bool ReplaceRecord(short fileNum, short recordType, const RecordValues& read) {
  // The edits must be taken out of the buffer before the next line, because the locked read
  // overwrites them with the stored record.
  const RecordValues edited(fileNum, recordType);
  if (!Succeeded(xio_rd_record(fileNum, recordType, 0, kWithLock))) return false;
  // The buffer now holds the record as stored; any difference from the earlier read means that
  // someone changed it, and the edits are not written over that change.
  const bool unchanged = RecordValues(fileNum, recordType) == read;
  bool replaced = false;
  if (unchanged) {
    edited.PutBack();
    replaced = Succeeded(xio_rep_record(fileNum, recordType));
  }
  (void)xio_unlock_record(fileNum, recordType, kUnlockRecord);
  return replaced;
}

}  // namespace

bool DeleteCustomFields(short fileNum, short recordType, const CString& keyColumn, long ownerId) {
  PutOwner(fileNum, recordType, keyColumn, ownerId);
  const short status = xio_del_record(fileNum, recordType);
  // Having no custom fields record is normal for an owner, so a missing one counts as deleted.
  if (status == vyioStatus::Success || status == vyioStatus::NoSuchRecord) return true;
  ShowFailure(kMessageCustomFieldsNotDeleted);
  return false;
}

void EditCustomFields(short windowNum, short fileNum, short recordType, const CString& keyColumn, long ownerId,
                      const CString& title, unsigned short helpNum) {
  PutOwner(fileNum, recordType, keyColumn, ownerId);
  // No lock is taken here, so the record is not held while the window is open; ReplaceRecord()
  // makes up for this by comparing again under a lock.
  const short status = xio_rd_record(fileNum, recordType, 0, kNoLock);
  if (status != vyioStatus::Success && status != vyioStatus::NoSuchRecord) {
    ShowFailure(kMessageCustomFieldsNotLoaded);
    return;
  }
  const RecordValues read(fileNum, recordType);
  if (!ShowWindow(windowNum, fileNum, recordType, title, helpNum)) return;
  // The status of the first read decides between adding and replacing, since a record that did not
  // exist has nothing to compare with.
  const bool stored = status == vyioStatus::NoSuchRecord ? Succeeded(xio_wr_record(fileNum, recordType))
                                                         : ReplaceRecord(fileNum, recordType, read);
  if (!stored) ShowFailure(kMessageCustomFieldsNotSaved);
}

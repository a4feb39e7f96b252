#include "core/suite/qzcustomfields.h"

#include "hqm/messagebox.h"
#include "hqm/rcstring.h"
#include "vycommon/xio.h"

namespace {

// The table's key field, by name.
constexpr short kFieldOfTable = 2;

}  // namespace

bool DeleteCustomFields(short fileNum, short recordType, const CString& keyColumn, long ownerId) {
  xio_init_record(fileNum, recordType);
  x_value_def owner;
  owner.number = ownerId;
  xio_put_field(fileNum, xio_num(fileNum, kFieldOfTable, recordType, keyColumn), owner);
  const short status = xio_del_record(fileNum, recordType);
  if (status == vyioStatus::Success || status == vyioStatus::NoSuchRecord) return true;
  hqmRCString message("Phrasebank");
  message.AddString(kMessageCustomFieldsNotDeleted);
  message.Display(hqmStyleOK);
  return false;
}

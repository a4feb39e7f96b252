#include "suite/keyfactory/KeyFactory.h"

#include "com/bstr.h"
#include "hqm/messagebox.h"
#include "suite/comerror.h"
#include "suite/grouptransaction.h"
#include "suite/masterfile.h"
#include "vycommon/cursor.h"
#include "vycommon/datafile.h"
#include "vycommon/heldwait.h"
#include "vycommon/textvalues.h"
#include "vycommon/xio.h"


namespace {

constexpr short kKeyFactoryTable = 5;
// The transaction group of the key factory's own opens of the master file.
constexpr short kKeyFactoryGroup = 31555;
// How many times a key is tried while another writer holds the master
// file or its row; the tries wait through the act's one wait, which ends
// them sooner.
constexpr int kAttempts = 200;

// Takes the next id of `row` in the open master file; 19 or 9 when another
// writer is busy (try again).
vyioStatus::Status takeNextId(const vyioDataFile& file, const QString& row, long* id) {
  vysuite::GroupTransaction transaction(kKeyFactoryGroup);
  vyioStatus::Status status = transaction.Start();
  if (status != vyioStatus::Success) return status;
  vyioCursor cursor(file, kKeyFactoryTable, 0);
  vyAlpha name(row);
  vyNum<long> last;
  cursor.AttachColumn(QStringLiteral("KFNAME"), name);
  cursor.AttachColumn(QStringLiteral("KFID"), last);
  status = cursor.FetchEQ(true);
  if (status == vyioStatus::Success) {
    last = last.Value() + 1;
    status = cursor.Update();
  } else if (status == vyioStatus::NotFound) {
    name = row;
    last = 1;
    status = cursor.Insert();
  }
  if (status != vyioStatus::Success) return status;
  status = transaction.Commit();
  if (status == vyioStatus::Success) *id = last.Value();
  return status;
}

// What keeps a refused master file from being written, after a space;
// empty for any other status.
QString InTheWay(vyioStatus::Status status, const QString& path) {
  if (!vyioInTheWayTells(status)) return {};
  const QString why = vyioInTheWay(path);
  return why.isEmpty() ? QString() : u' ' + why;
}

bool isBusy(vyioStatus::Status status) {
  return status == vyioStatus::TransactionActive || status == vyioStatus::RecordLocked;
}

// Why the master file at `path` could not be opened or give an id: a busy
// one named, with whose program holds it where the system can tell.
QString WhyNoId(vyioStatus::Status status, const QString& path) {
  if (status == vyioStatus::TransactionActive || status == vyioStatus::FileInUse) return vyioWhyBusy(path) + u'.';
  return vyioStatus::Describe(status) + u'.' + InTheWay(status, path);
}

}  // namespace

HRESULT CKeyFactory::put_TableID(short table) {
  table_ = table;
  return S_OK;
}

HRESULT CKeyFactory::put_Name(BSTR name) {
  name_ = QStringFromBSTR(name).trimmed();
  return S_OK;
}

HRESULT CKeyFactory::DisableUI() {
  userInterface_ = false;
  return S_OK;
}

QString CKeyFactory::RowName() const { return name_.isEmpty() ? QStringLiteral("TABLE %1").arg(table_) : name_; }

HRESULT CKeyFactory::Fail(HRESULT hr, const QString& text) const {
  vysuite::ReportError(hr, QString::fromLatin1(vyKeyFactory::kKeyFactoryProgId), text);
  if (userInterface_) hqmMessageBox(text, QStringLiteral("Key Factory"), hqmStyleOK);
  return hr;
}

HRESULT CKeyFactory::GenerateKey(long* id) {
  if (!id) return E_POINTER;
  const QString folder = DataFolder();
  // The open and every try wait within one wait, however many are made.
  const vyioHeldWaitAct act;
  try {
    vysuite::FolderDataFile file(0, 0, 0, kKeyFactoryGroup);
    vyioStatus::Status status = vysuite::OpenMasterFile(file, folder);
    if (status != vyioStatus::Success)
      return Fail(vyioStatus::ConvertToHRESULT(status),
                  QStringLiteral("The master file of \"%1\" could not be opened: %2")
                      .arg(folder, WhyNoId(status, vysuite::MasterFilePath(folder))));
    long next = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      status = takeNextId(file, RowName(), &next);
      if (!isBusy(status) || !vyioHeldWait::Step(file.Path())) break;
    }
    if (status != vyioStatus::Success)
      return Fail(vyioStatus::ConvertToHRESULT(status),
                  QStringLiteral("No new id of \"%1\" could be made: %2").arg(RowName(), WhyNoId(status, file.Path())));
    *id = next;
    return S_OK;
  } catch (const x_abort_exception& error) {
    return Fail(VYIO_E_ABORT, error.Text());
  }
}

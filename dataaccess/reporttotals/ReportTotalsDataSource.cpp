#include "dataaccess/reporttotals/ReportTotalsDataSource.h"

#include "dataaccess/framework/DataConnectionScope.h"
#include "dataaccess/framework/Registration.h"
#include "dataaccess/reporttotals/ReportTotalKinds.h"
#include "dataaccess/reporttotals/ReportTotalsRecords.h"
#include "mfc/modulestate.h"
#include "vycommon/datafile.h"
#include "vycommon/decimalround.h"
#include "vycommon/status.h"
#include "vycommon/xio.h"

#include <cmath>
#include <cstdlib>

namespace {

using vyComUtils::IPairCollection;

// Middle-layer message: the transaction group cannot be read.
constexpr long kMessageNoTransactionGroup = 117;
// A new amount closer than this (in stored units) to the old one is no change.
constexpr double kUnchangedWithin = 0.00001;
// xio_num looks for a field in one table.
constexpr short kFieldOfTable = 2;

enum class Meaning { NewTotals, Differences };

// The value to store for an amount in a column whose stored values count
// units of its last decimal place: the amount is added to `base` in whole
// currency and the sum stored as a count of units again (rounded to a whole
// unit, as every amount of such a column is).
HRESULT NewColumnValue(const vyioDataFile& file, short table, const QString& column, double amount, double base,
                       double* stored) {
  const short field = file.FileNum() == 0 ? 0 : xio_num(file.FileNum(), kFieldOfTable, table, column);
  xio_fld_def definition;
  if (field == 0 || xio_get_fld_def(file.FileNum(), field, definition, 0, true) != vyioStatus::Success) {
    return ErrorNoClass(E_FAIL, QStringLiteral("The totals column %1 is not in the document file.").arg(column));
  }
  const double scale = std::pow(10.0, definition.decimals);
  *stored = vyDecimal::Units(base / scale + amount, definition.decimals);
  return S_OK;
}

// Gives back the lock of the row the cursor stands on when it goes.
template <class Cursor>
class RowLockRelease {
 public:
  RowLockRelease(Cursor& cursor, bool held) : cursor_(cursor), held_(held) {}
  ~RowLockRelease() {
    if (held_) cursor_.Unlock();
  }
  RowLockRelease(const RowLockRelease&) = delete;
  RowLockRelease& operator=(const RowLockRelease&) = delete;

 private:
  Cursor& cursor_;
  bool held_;
};

// Reads the row of an id (locked when asked), making it, with no amounts,
// when there is none.  The buffer is emptied first, so nothing of the row
// read before carries over.
template <class Cursor>
vyioStatus::Status PositionOnRow(Cursor& cursor, long id, bool lock) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    cursor.Initialize();
    cursor.Data().id = id;
    vyioStatus::Status status = cursor.FetchEQ(lock);
    if (status != vyioStatus::NotFound) return status;
    cursor.Initialize();
    cursor.Data().id = id;
    status = cursor.Insert(nullptr);
    if (status == vyioStatus::Success && lock) status = cursor.Lock();
    // Another user made the row meanwhile: read that one.
    if (status != vyioStatus::DuplicateKey) return status;
  }
  return vyioStatus::DuplicateKey;
}

long KindOf(const CComBSTR& key) { return std::atol(key.ToQString().toLatin1().constData()); }

// Puts the amounts of the pairs into the row the cursor stands on and writes
// it when one of them changed.  Kinds without a column are left out.
template <class Cursor>
HRESULT ApplyTotals(Cursor& cursor, const vyioDataFile& file, TotalsTable table, IPairCollection* pairs,
                    Meaning meaning) {
  bool modified = false;
  long count = 0;
  HRESULT hr = pairs ? pairs->get_Count(&count) : S_OK;
  if (FAILED(hr)) return hr;
  for (long i = 0; i < count; ++i) {
    CComPtr<vyComUtils::IPair> pair;
    if (FAILED(hr = pairs->Item(CComVariant(i), &pair))) return hr;
    if (!pair) continue;
    CComBSTR key;
    CComVariant value;
    if (FAILED(hr = pair->get_Key(&key)) || FAILED(hr = pair->get_Value(&value))) return hr;
    const QString column = TotalColumn(KindOf(key), table);
    if (column.isEmpty()) continue;
    CComVariant amount;
    if (FAILED(VariantChangeType(&amount, &value, 0, VT_R8))) {
      return ErrorNoClass(E_INVALIDARG,
                          QStringLiteral("The amount of total kind %1 is not a number.").arg(key.ToQString()));
    }
    vyDouble old(0.0);
    cursor.GetColumnData(column, old);
    double stored = 0;
    const double base = meaning == Meaning::Differences ? old.Value() : 0.0;
    if (FAILED(hr = NewColumnValue(file, cursor.TableID(), column, amount.dblVal, base, &stored))) return hr;
    if (stored <= old.Value() - kUnchangedWithin || stored >= old.Value() + kUnchangedWithin) modified = true;
    cursor.SetColumnData(column, vyDouble(stored));
  }
  return modified ? vyioStatus::ConvertToHRESULT(cursor.Update(nullptr)) : S_OK;
}

template <class Cursor>
HRESULT WriteTotals(Cursor& cursor, const vyioDataFile& file, TotalsTable table, long id, IPairCollection* pairs,
                    Meaning meaning, bool lock) {
  const vyioStatus::Status status = PositionOnRow(cursor, id, lock);
  if (status != vyioStatus::Success) return vyioStatus::ConvertToHRESULT(status);
  const RowLockRelease<Cursor> release(cursor, lock);
  return ApplyTotals(cursor, file, table, pairs, meaning);
}

template <class Cursor>
HRESULT DeleteTotals(Cursor& cursor, long id) {
  cursor.Initialize();
  cursor.Data().id = id;
  const vyioStatus::Status status = cursor.FetchEQ(true);
  if (status == vyioStatus::NotFound) return S_OK;
  if (status != vyioStatus::Success) return vyioStatus::ConvertToHRESULT(status);
  const RowLockRelease<Cursor> release(cursor, true);
  return vyioStatus::ConvertToHRESULT(cursor.Delete());
}

// Runs a method body: an abort of the data-file layer becomes 0x80440200
// with its text, any other exception E_ABORT with message 151.
template <class Body>
HRESULT RunTotalsMethod(const char* method, Body&& body) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    return body();
  } catch (const x_abort_exception& abort) {
    return CReportTotalsDataSource::ReportError<IReportTotalsDataSource>(VYIO_E_ABORT, vyioDescribeAbort(abort), nullptr);
  } catch (...) {
    return CReportTotalsDataSource::ReportMiddleLayerError<IReportTotalsDataSource>(E_ABORT, 151, method);
  }
}

}  // namespace

CReportTotalsDataSource::CReportTotalsDataSource() = default;

CReportTotalsDataSource::~CReportTotalsDataSource() {
  changeEventTotals_.reset();
  changeOrderTotals_.reset();
  if (file_) file_->Close();
  file_.reset();
}

QString CReportTotalsDataSource::GetRegistryScript() {
  return DataSourceClassScript(CLSID_ReportTotalsDataSource, "ReportTotalsDataSource",
                               "Brackwater ChangeManagement ReportTotalsDataSource Class");
}

HRESULT CReportTotalsDataSource::Intialize() {
  if (initialized_) return S_OK;
  short group = 0;
  if (FAILED(GetTransactionGroup(&group))) {
    (void)ReportMiddleLayerError<IReportTotalsDataSource>(E_FAIL, kMessageNoTransactionGroup,
                                                          "CReportTotalsDataSource::Intialize()");
    group = 0;
  }
  auto file = std::make_unique<vyioDataFile>(0, 0, 0, group);
  {
    const CDataConnectionScope scope(DataConnection());
    const vyioStatus::Status status = file->OpenPrenamed(QStringLiteral("QZD"), 0);
    if (status != vyioStatus::Success) {
      return ReportComUtilsError<IReportTotalsDataSource>(vyioStatus::ConvertToHRESULT(status), 0, nullptr);
    }
  }
  changeEventTotals_ = std::make_unique<ChangeEventTotals>(*file, ChangeEventTotalsData::kTable, 0);
  changeOrderTotals_ = std::make_unique<ChangeOrderTotals>(*file, ChangeOrderTotalsData::kTable, 0);
  file_ = std::move(file);
  initialized_ = true;
  return S_OK;
}

HRESULT CReportTotalsDataSource::AdjustChangeOrderTotal(long lCOID, IPairCollection* deltaTotals) {
  return RunTotalsMethod("CReportTotalsDataSource::AdjustChangeOrderTotal()", [&] {
    if (!deltaTotals) return E_INVALIDARG;
    if (const HRESULT hr = Intialize(); FAILED(hr)) return hr;
    return WriteTotals(*changeOrderTotals_, *file_, TotalsTable::ChangeOrder, lCOID, deltaTotals,
                       Meaning::Differences, true);
  });
}

HRESULT CReportTotalsDataSource::ReplaceChangeEventTotal(long lCEID, IPairCollection* totals) {
  return RunTotalsMethod("CReportTotalsDataSource::ReplaceChangeEventTotal()", [&] {
    if (const HRESULT hr = Intialize(); FAILED(hr)) return hr;
    return WriteTotals(*changeEventTotals_, *file_, TotalsTable::ChangeEvent, lCEID, totals, Meaning::NewTotals,
                       false);
  });
}

HRESULT CReportTotalsDataSource::DeleteChangeOrderTotal(long lCOID) {
  return RunTotalsMethod("CReportTotalsDataSource::DeleteChangeOrderTotals()", [&] {
    if (const HRESULT hr = Intialize(); FAILED(hr)) return hr;
    return DeleteTotals(*changeOrderTotals_, lCOID);
  });
}

HRESULT CReportTotalsDataSource::DeleteChangeEventTotal(long lCEID) {
  return RunTotalsMethod("CReportTotalsDataSource::DeleteChangeEventTotals()", [&] {
    if (const HRESULT hr = Intialize(); FAILED(hr)) return hr;
    return DeleteTotals(*changeEventTotals_, lCEID);
  });
}

// The entry of the component's object map (AlterstoreModule.cpp).
VY_OBJECT_ENTRY(CReportTotalsDataSource);

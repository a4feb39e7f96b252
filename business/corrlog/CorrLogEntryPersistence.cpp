// How an entry is saved, and the edit of a saved entry: BeginEdit holds the
// entry's row through a data source of its own until the entry is saved, the
// edit is abandoned or the entry goes; another user who asks for the row in
// that time hears that it is in use.  A save without an edit locks the row
// only while writing it, and the stamps read with the row tell a change made
// by another user since.
#include "business/corrlog/CorrLogEntry.h"

#include "business/framework/RowLockAnswer.h"
#include "business/shared/OleDates.h"
#include "suite/datafolder.h"

#include <cmath>

namespace {

using DataSource = vyMiddleLayerDataAccess::IDataSource;

}  // namespace

HRESULT CCorrLogEntry::Save() {
  static constexpr char kMethod[] = "CCorrLogEntry::Save()";
  return RunReported<CCorrLogEntry, ICorrLogEntry>(kMethod, [&] {
    if (!lockingDataSource_) return IPersistentObjectImpl::Save();
    ThrowIfFailed(ValidateObjectBeforeSave());
    ThrowIfFailed(SaveToCurrentDataSourceRow(lockingDataSource_));
    ReleaseRow();
    return S_OK;
  });
}

HRESULT CCorrLogEntry::PutPropertiesToDataSource(DataSource* ds, long pass) {
  return RunReported<CCorrLogEntry, ICorrLogEntry>("CCorrLogEntry::PutPropertiesToDataSource()", [&] {
    ThrowIfFailed(rowAttachments_.Put(*this, ds, pass));
    return pass == vyPropertyPass::kWrite ? StampRow(ds) : S_OK;
  });
}

// Every write stamps the row with its date, time and user: the stamps read
// with a row tell a later save whether another user wrote it since.
HRESULT CCorrLogEntry::StampRow(DataSource* ds) {
  const DATE now = oledate::Now();
  const DATE day = std::floor(now);
  HRESULT hr = ds->SetColumnValue(CComBSTR(u"_datestamp_"), CComVariant(day, VT_DATE));
  if (SUCCEEDED(hr)) hr = ds->SetColumnValue(CComBSTR(u"_timestamp_"), CComVariant(now - day, VT_DATE));
  if (SUCCEEDED(hr)) hr = ds->SetColumnValue(CComBSTR(u"_operator_"), CComVariant(CComBSTR(vysuite::CurrentUserName())));
  return hr;
}

HRESULT CCorrLogEntry::AfterSave(bool, DataSource* ds) {
  return RunReported<CCorrLogEntry, ICorrLogEntry>("CCorrLogEntry::AfterSave()",
                                                  [&] { return rowAttachments_.WriteHeld(*this, ds); });
}

// A new entry is writable at once; a saved one once its row is held for it.
// A row held by another user leaves the entry read-only and answers
// VYIO_E_ROW_IN_USE; a later BeginEdit tries again.
HRESULT CCorrLogEntry::BeginEdit() {
  static constexpr char kMethod[] = "CCorrLogEntry::BeginEdit()";
  return RunReported<CCorrLogEntry, ICorrLogEntry>(kMethod, [&] {
    SetReadOnly(false);
    if (!GetPersisted() || lockingDataSource_) return S_OK;
    CComQIPtr<IObjectFactory> factory(GetFactoryManager());
    CComPtr<DataSource> source;
    if (!factory || FAILED(factory->CreateObject(CLSID_CorrLogEntryDataSource, IIDOf<DataSource>,
                                                 reinterpret_cast<void**>(&source))) || !source) {
      return ReportMiddleLayerError<ICorrLogEntry>(E_FAIL, vyMiddleLayerMessage::kDataSourceNotCreated, kMethod);
    }
    if (CComQIPtr<vyDataConnection::IRequireDataConnection> taker(source.p); taker && DataConnection()) {
      ThrowIfFailed(taker->put_DataConnection(DataConnection()));
    }
    ThrowIfFailed(source->Open());
    LONG id = 0;
    ThrowIfFailed(get_ID(&id));
    VARIANT_BOOL found = VARIANT_FALSE;
    ThrowIfFailed(source->FindRowEQ(CComVariant(id), &found));
    if (found != VARIANT_TRUE) {
      (void)source->Close();
      return ReportMiddleLayerError<ICorrLogEntry>(E_FAIL, vyMiddleLayerMessage::kNoRowForKey, kMethod);
    }
    CComQIPtr<vyMiddleLayerDataAccess::ISupportLocking> locking(source.p);
    const HRESULT locked = locking ? locking->LockRow() : E_NOINTERFACE;
    if (FAILED(locked)) {
      (void)source->Close();
      SetReadOnly(true);
      if (vyRowLock::HeldByAnotherUser(locked)) {
        return ReportError<ICorrLogEntry>(locked, QStringLiteral("The log entry is in use by another user."), kMethod);
      }
      return locked;
    }
    ThrowIfFailed(locking->put_LockingMode(vyRowLock::kHoldRowLocks));
    lockingDataSource_ = source;
    return S_OK;
  });
}

// The row is let go and a saved entry reads its stored values again.
HRESULT CCorrLogEntry::CancelEdit() {
  return RunReported<CCorrLogEntry, ICorrLogEntry>("CCorrLogEntry::CancelEdit()", [&] {
    ReleaseRow();
    SetReadOnly(false);
    if (!GetPersisted()) return S_OK;
    CComPtr<vyComUtils::IPairCollection> key = KeyPairs();
    CComQIPtr<IDispatch> keyDispatch(key.p);
    ThrowIfFailed(Load(CComVariant(keyDispatch.p)));
    // What the edit changed is gone with it.
    for (auto& [name, property] : DomainProperties()) property->SetDirty(false);
    return S_OK;
  });
}

void CCorrLogEntry::ReleaseRow() {
  if (!lockingDataSource_) return;
  VARIANT_BOOL opened = VARIANT_FALSE;
  if (SUCCEEDED(lockingDataSource_->IsOpened(&opened)) && opened == VARIANT_TRUE) (void)lockingDataSource_->Close();
  lockingDataSource_.Release();
}

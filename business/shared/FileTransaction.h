// The data-file transaction around a business object's save or delete: the
// group's files are written all or nothing.  A transaction the caller
// opened on the group is joined (the caller commits it); without one
// nothing may be written, since a failure on the way could not be undone.
#pragma once

#include "core/datafiles/qzfiletransaction.h"
#include "suite/dataaccess/vyTransactionGroup.h"
#include "vycommon/status.h"
#include "vycommon/xio.h"

#include <QString>

namespace businessobject {

// The module's message: the object has no transaction group.
inline constexpr long kNoTransactionGroupFile = 120;

// Runs `work` inside a transaction on the object's transaction group:
// committed when it succeeds, rolled back when it fails.  T reports as
// interface I.
template <class T, class I, class Work>
[[nodiscard]] HRESULT RunInFileTransaction(T& object, const char* method, Work&& work) {
  CComPtr<IUnknown> given;
  if (FAILED(object.get_TransactionGroupInitializer(&given)) || !given)
    return T::template ReportMiddleLayerError<I>(E_FAIL, vyMiddleLayerMessage::kUnexpectedException, method);
  CComQIPtr<vyTransactionGroup::ITransactionGroupInitializer> groups(given.p);
  short group = 0;
  if (!groups || FAILED(groups->get_TransactionGroup(&group)))
    return T::template ReportModuleError<I>(E_FAIL, kNoTransactionGroupFile, method);
  qzFileTransaction transaction(group);
  const vyioStatus::Status started = transaction.Start();
  const bool joined = started == vyioStatus::TransactionActive && xio_in_transaction(group);
  if (started != vyioStatus::Success && !joined)
    return T::template ReportError<I>(E_FAIL, QStringLiteral("The data files could not be locked for the change."), method);
  const HRESULT hr = work();
  if (FAILED(hr)) {
    (void)transaction.Rollback();
    return hr;
  }
  const vyioStatus::Status committed = transaction.Commit();
  if (committed != vyioStatus::Success)
    return T::template ReportError<I>(vyioStatus::ConvertToHRESULT(committed),
                                      QStringLiteral("The change could not be written to the data files."), method);
  return hr;
}

}  // namespace businessobject

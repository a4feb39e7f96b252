// The number of a change order within its job and its sort key, the
// proposal of a job's next number, the uniqueness test and the record id.
#include "business/changeorders/ChangeOrder.h"

#include "business/AlterwiseConstants.h"
#include "business/changeevents/ChangeEventJobQuery.h"
#include "business/changeorders/ChangeOrderPolicies.h"
#include "business/shared/DocumentRecordIds.h"
#include "core/numbers/qzsectionednumber.h"
#include "core/suite/qztiming.h"

namespace {

using namespace changeorder;
using changeevents::StoredValue;

constexpr char kChangeOrderNumberingSource[] = "changeordernumbering";
// The module's own messages.
constexpr long kNumberSortAsNotSet = 107;

}  // namespace

// The number is written with its sort key; then every linked change event
// takes it.
HRESULT CChangeOrder::put_Number(BSTR number) {
  static constexpr char kMethod[] = "CChangeOrder::put_Number()";
  const qzTiming timing("CChangeOrder::put_Number", kChangeOrderNumberingSource);
  return RunReported<CChangeOrder, IChangeOrder>(kMethod, [&] {
    ThrowIfFailed(BeforePropertyPut(CComBSTR(u"Number"), CComVariant(QStringFromBSTR(number))));
    ThrowIfFailed(_PutNumber(number, false));
    return UpdateAllChangeEventsChangeOrderNumber();
  });
}

// With notify the number goes through the update path (so put_Number's
// rules run); without, it is stored directly.  Its sort key follows.
HRESULT CChangeOrder::_PutNumber(BSTR number, bool notify) {
  static constexpr char kMethod[] = "CChangeOrder::_PutNumber()";
  const qzTiming timing("CChangeOrder::_PutNumber", kChangeOrderNumberingSource);
  return RunReported<CChangeOrder, IChangeOrder>(kMethod, [&] {
    const CComVariant value(QStringFromBSTR(number));
    if (notify) {
      ThrowIfFailed(UpdateNamed("Number", value));
    } else {
      GetDomainProperty(CComBSTR(u"Number"))->PutValue(value, true);
    }
    short length = 0;
    ThrowIfFailed(GetPropertyLength(QStringLiteral("Number"), &length));
    const CComVariant sortKey(qzSectionedNumber(QStringFromBSTR(number), length).SortKey());
    GetDomainProperty(CComBSTR(u"NumberSortAs"))->PutValue(sortKey, true);
    if (const HRESULT hr = UpdateNamed("NumberSortAs", sortKey); FAILED(hr))
      return ReportModuleError<IChangeOrder>(hr, kNumberSortAsNotSet, kMethod);
    return S_OK;
  });
}

HRESULT CChangeOrder::GetPropertyLength(const QString& name, short* length) {
  static constexpr char kMethod[] = "CChangeOrder::GetPropertyLength()";
  const qzTiming timing("CChangeOrder::GetPropertyLength", kChangeOrderNumberingSource);
  return RunReported<CChangeOrder, IChangeOrder>(kMethod, [&] {
    CComPtr<vyMiddleLayer::IPropertyTypeInfo> info;
    const HRESULT hr = GetPropertyTypeInfo(CComBSTR(name), &info);
    if (FAILED(hr) || !info) return ReportModuleError<IChangeOrder>(E_FAIL, kNumberSortAsNotSet, kMethod);
    return info->get_Length(length);
  });
}

// The highest number of the job, by sort key, plus one in its last
// section; the first order of a job gets the increment of "0".
HRESULT CChangeOrder::DetermineNextNumberForJob(BSTR* next, long job) {
  static constexpr char kMethod[] = "CChangeOrder::DetermineNextNumberForJob()";
  const qzTiming timing("CChangeOrder::DetermineNextNumberForJob", kChangeOrderNumberingSource);
  *next = nullptr;
  return RunReported<CChangeOrder, IChangeOrder>(kMethod, [&] {
    short length = 0;
    ThrowIfFailed(GetPropertyLength(QStringLiteral("Number"), &length));
    CDataSourceProxy proxy(*this);
    ThrowIfFailed(CreateDataSource(&proxy));
    CChangeEventJobQuery query(proxy, [&](HRESULT hr, long id, const QString&) {
      return id ? ReportModuleError<IChangeOrder>(hr, id, kMethod) : hr;
    });
    bool onRow = false;
    ThrowIfFailed(query.StandOnHighestNumberOfJob(job, length, &onRow));
    QString highest;
    long rowJob = 0;
    if (onRow) ThrowIfFailed(query.ReadLong("QZJobID", &rowJob));
    if (onRow && rowJob == job) ThrowIfFailed(query.ReadText("Number", &highest));
    if (highest.isEmpty()) highest = QStringLiteral("0");
    *next = CComBSTR(qzSectionedNumber(highest, length).IncrementLast()).Detach();
    return S_OK;
  });
}

// Another row of the job with exactly this number (letter case counts)
// makes it taken; this order's own row does not.
HRESULT CChangeOrder::IsNumberUnique(VARIANT_BOOL* unique, BSTR* number, long* job) {
  static constexpr char kMethod[] = "CChangeOrder::IsNumberUnique()";
  const qzTiming timing("CChangeOrder::IsNumberUnique", kChangeOrderNumberingSource);
  if (!unique) return ReportMiddleLayerError<IChangeOrder>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *unique = VARIANT_TRUE;
  const QString wanted = number ? QStringFromBSTR(*number) : QString();
  if (wanted.isEmpty()) return S_OK;
  return RunReported<CChangeOrder, IChangeOrder>(kMethod, [&] {
    LONG ownId = 0;
    ThrowIfFailed(StoredValue<Long>(*this, "ID", &ownId));
    CDataSourceProxy proxy(*this);
    ThrowIfFailed(CreateDataSource(&proxy));
    CChangeEventJobQuery query(proxy, [&](HRESULT hr, long id, const QString&) {
      return id ? ReportModuleError<IChangeOrder>(hr, id, kMethod) : hr;
    });
    ThrowIfFailed(query.Sort({"QZJobID", "Number", "ID"}));
    bool found = false;
    ThrowIfFailed(query.FindGreater({{"QZJobID", CComVariant(static_cast<LONG>(*job))}, {"Number", CComVariant(wanted)}},
                                    true, &found));
    for (int row = 0; found && row < 2; ++row) {
      long rowJob = 0, rowId = 0;
      QString rowNumber;
      ThrowIfFailed(query.ReadLong("QZJobID", &rowJob));
      ThrowIfFailed(query.ReadText("Number", &rowNumber));
      if (rowJob != *job || rowNumber != wanted) return S_OK;
      ThrowIfFailed(query.ReadLong("ID", &rowId));
      if (rowId != ownId) {
        *unique = VARIANT_FALSE;
        return S_OK;
      }
      ThrowIfFailed(query.MoveNext(&found));
    }
    return S_OK;
  });
}

HRESULT CChangeOrder::SetNextID() {
  static constexpr char kMethod[] = "CChangeOrder::SetNextID()";
  const qzTiming timing("CChangeOrder::SetNextID", kChangeOrderNumberingSource);
  long made = 0;
  const HRESULT hr = NewDocumentRecordId(DataConnection(), &made);
  if (FAILED(hr)) return ReportModuleErrorWithCause<IChangeOrder>(hr, kFailedToCreateKey, kMethod);
  GetDomainProperty(CComBSTR(u"ID"))
      ->PutValue(CComVariant(static_cast<LONG>(made)), true);
  return S_OK;
}

// The number of a commitment change order within its commitment and its
// sort key, the proposal of a commitment's next number, the uniqueness
// test, the record id, and the setters that carry the job and commitment to
// the detail set.
#include "business/commitments/CommitmentCO.h"

#include "business/AlterwiseConstants.h"
#include "business/changeevents/ChangeEventJobQuery.h"
#include "business/commitments/CommitmentCOPolicies.h"
#include "core/numbers/qzsectionednumber.h"
#include "core/suite/qzrecordids.h"
#include "core/suite/qztiming.h"
#include "dataaccess/framework/DataConnectionScope.h"

namespace {

using namespace commitmentco;
using changeevents::StoredValue;

// A failed read is thrown, so this may be called only inside a RunReported body, as PrefillNumber
// and ValidateNumber do.
QString StoredText(CCommitmentCO& order, const char* name) {
  CComBSTR text;
  ThrowIfFailed(StoredValue<Text>(order, name, &text));
  return text.ToQString();
}

}  // namespace

// ---------------------------------------------------------------------------
// The setters that carry values on.

HRESULT CCommitmentCO::put_QZJobID(LONG job) {
  static constexpr char kMethod[] = "CCommitmentCO::put_QZJobID()";
  return RunReported<CCommitmentCO, ICommitmentCO>(kMethod, [&] {
    // The job is stored before the steps that follow from it, so that they find the new value on
    // the order.
    ThrowIfFailed(changeevents::PlainPut<Long>(*this, "QZJobID", job));
    ThrowIfFailed(PrefillJCJobID());
    CComPtr<ICommitmentCODetailMemoryContainer> set;
    if (const HRESULT hr = GetCCODSet(&set); FAILED(hr))
      return ReportModuleError<ICommitmentCO>(hr, kFailedToQueryInterface, kMethod);
    // The job is passed on through details_; the local pointer only holds a reference until the
    // lambda ends. Without details the put still succeeds.
    return details_ ? details_->SetQZJobID(job) : S_OK;
  });
}

// The number is checked before its sort key is written, so that a refused
// number never leaves its key behind: the key orders the commitment's
// numbers for every later proposal.
HRESULT CCommitmentCO::put_Number(BSTR number) {
  return RunReported<CCommitmentCO, ICommitmentCO>("CCommitmentCO::put_Number()", [&] {
    short length = 0;
    ThrowIfFailed(_GetMaxCCONumberLength(&length));
    const CComBSTR name(u"Number");
    const CComVariant proposed(QStringFromBSTR(number));
    // A refused number throws here, before either the key or the number has been written.
    ThrowIfFailed(BeforePropertyPut(name, proposed));
    // The key is built with the property's maximum length, as in the two searches below. All three
    // must use the same length, or stored keys and searched keys would not compare.
    const CComBSTR sortKey(qzSectionedNumber(QStringFromBSTR(number), length).SortKey());
    ThrowIfFailed(UpdateNamed("NumberSortAs", CComVariant(sortKey)));
    GetDomainProperty(name)->PutValue(proposed, true);
    return S_OK;
  });
}

// A commitment passes to every detail held; with none held yet the set
// takes it when it is made.
HRESULT CCommitmentCO::put_Commitment(BSTR commitment) {
  return RunReported<CCommitmentCO, ICommitmentCO>("CCommitmentCO::put_Commitment()", [&] {
    ThrowIfFailed(changeevents::PlainPut<Text>(*this, "Commitment", commitment));
    ThrowIfFailed(_PrefillCommitmentFields());
    if (!details_) return S_OK;
    // A null commitment is passed to the details as empty text, so clearing the order's commitment
    // clears theirs too.
    return details_->PrefillProperty(CComBSTR(u"Commitment"), CComVariant(commitment ? commitment : u""), VARIANT_FALSE);
  });
}

HRESULT CCommitmentCO::PrefillProperty(BSTR name, VARIANT value) {
  return RunReported<CCommitmentCO, ICommitmentCO>("CCommitmentCO::PrefillProperty()", [&] {
    const QString property = QStringFromBSTR(name);
    if (property == QStringLiteral("Commitment")) return UpdateNamed("Commitment", value);
    // Names other than these two are ignored with success, so a caller may offer any property.
    if (property != QStringLiteral("QZJobID")) return S_OK;
    CComVariant job(value);
    // The value may arrive in another type, such as the text "12", and is converted in place to a
    // 32-bit number. A value that can't be converted throws.
    ThrowIfFailed(VariantChangeType(&job, &job, 0, VT_I4));
    long index = job.lVal;
    VARIANT_BOOL dual = VARIANT_FALSE, newMethod = VARIANT_FALSE;
    ThrowIfFailed(IsJobDual(&dual, &index));
    // The job is taken over only if it passes both tests, being dual and using the new method.
    // Otherwise the call succeeds and the order's job stays unchanged.
    if (dual != VARIANT_TRUE) return S_OK;
    ThrowIfFailed(IsJobUsingNewCOMethod(&newMethod, &index));
    if (newMethod != VARIANT_TRUE) return S_OK;
    return UpdateNamed("QZJobID", job);
  });
}

// ---------------------------------------------------------------------------
// Numbering within a commitment.

HRESULT CCommitmentCO::_GetMaxCCONumberLength(short* length) {
  static constexpr char kMethod[] = "CCommitmentCO::_GetMaxCCONumberLength()";
  CComPtr<vyMiddleLayer::IPropertyTypeInfo> info;
  const HRESULT hr = GetPropertyTypeInfo(CComBSTR(u"Number"), &info);
  if (FAILED(hr) || !info) return ReportModuleError<ICommitmentCO>(E_FAIL, kFailedToSetDefault, kMethod);
  return info->get_Length(length);
}

HRESULT CCommitmentCO::_GetLastNumberForCommitment(BSTR commitment, BSTR* last) {
  static constexpr char kMethod[] = "CCommitmentCO::_GetLastNumberForCommitment()";
  qzTiming timing("CCommitmentCO::_GetLastNumberForCommitment", __FILE__);
  *last = nullptr;
  return RunReported<CCommitmentCO, ICommitmentCO>(kMethod, [&] {
    short length = 0;
    ThrowIfFailed(_GetMaxCCONumberLength(&length));
    CDataSourceProxy proxy(*this);
    ThrowIfFailed(CreateDataSource(&proxy));
    CChangeEventJobQuery query(proxy, [&](HRESULT hr, long id, const QString&) {
      if (id) return ReportModuleError<ICommitmentCO>(hr, id, kMethod);
      return ReportError<ICommitmentCO>(E_FAIL, QStringLiteral("Unable to determine number to prefill"), kMethod);
    });
    // The searches depend on this order: rows of one commitment lie together, sorted by key, so
    // its highest number is its last row.
    ThrowIfFailed(query.Sort({"Commitment", "NumberSortAs", "ID"}));
    // A key above every real number of the commitment.
    const CComBSTR beyond(qzSectionedNumber(QString(length, QChar(0xFF)), length).SortKey());
    bool found = false;
    // The search looks for the first row beyond all numbers of the commitment; the row before that
    // one is the candidate. Say C1 has numbers 1 and 2 and C2 has number 1. For C1 the search
    // stops at the row of C2, and one step back gives number 2.
    ThrowIfFailed(query.FindGreater({{"Commitment", CComVariant(commitment)}, {"NumberSortAs", CComVariant(beyond)}},
                                    false, &found));
    bool onRow = false;
    // If nothing lies beyond, as for C2 in that example, the last row of all is the candidate.
    // There may be no row to stand on, which onRow tells.
    ThrowIfFailed(found ? query.MovePrevious(&onRow) : query.MoveLast(&onRow));
    QString number;
    if (onRow) {
      QString rowCommitment;
      ThrowIfFailed(query.ReadText("Commitment", &rowCommitment));
      // A commitment without orders leaves the cursor on a row of some other commitment, whose
      // number must not be taken.
      if (rowCommitment == QStringFromBSTR(commitment)) ThrowIfFailed(query.ReadText("Number", &number));
    }
    // The first order of a commitment starts from "0", which _IncrementNumber then raises.
    if (number.isEmpty()) number = QStringLiteral("0");
    *last = SysAllocStringFromQString(number);
    return S_OK;
  });
}

HRESULT CCommitmentCO::_IncrementNumber(BSTR* number) {
  short length = 0;
  ThrowIfFailed(_GetMaxCCONumberLength(&length));
  // The next number is worked out before the old string is freed, because it is read from that
  // string. The caller's pointer is then replaced and the caller owns the new string.
  const QString next = qzSectionedNumber(QStringFromBSTR(*number), length).IncrementLast();
  SysFreeString(*number);
  *number = SysAllocStringFromQString(next);
  return S_OK;
}

HRESULT CCommitmentCO::PrefillNumber() {
  qzTiming timing("CCommitmentCO::PrefillNumber", __FILE__);
  return RunReported<CCommitmentCO, ICommitmentCO>("CCommitmentCO::PrefillNumber()", [&] {
    const QString commitment = StoredText(*this, "Commitment");
    // A number is proposed only when the commitment is known, and one already entered is never
    // replaced.
    if (commitment.isEmpty() || !StoredText(*this, "Number").isEmpty()) return S_OK;
    CComBSTR next;
    ThrowIfFailed(_GetLastNumberForCommitment(CComBSTR(commitment), &next));
    // The address of the inner pointer is passed so that the string is swapped in place; the
    // CComBSTR then owns and frees the new one.
    ThrowIfFailed(_IncrementNumber(&next.m_str));
    return UpdateNamed("Number", CComVariant(next));
  });
}

HRESULT CCommitmentCO::ValidateNumber(VARIANT_BOOL* unique) {
  static constexpr char kMethod[] = "CCommitmentCO::ValidateNumber()";
  if (!unique) return ReportMiddleLayerError<ICommitmentCO>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *unique = VARIANT_FALSE;
  return RunReported<CCommitmentCO, ICommitmentCO>(kMethod, [&] {
    return IsNumberUnique(unique, CComBSTR(StoredText(*this, "Number")), CComBSTR(StoredText(*this, "Commitment")));
  });
}

// Another row of the commitment with exactly this number makes it taken;
// this order's own row does not.
HRESULT CCommitmentCO::IsNumberUnique(VARIANT_BOOL* unique, BSTR number, BSTR commitment) {
  static constexpr char kMethod[] = "CCommitmentCO::IsNumberUnique()";
  qzTiming timing("CCommitmentCO::IsNumberUnique", __FILE__);
  if (!unique) return ReportMiddleLayerError<ICommitmentCO>(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
  *unique = VARIANT_TRUE;
  const QString wanted = QStringFromBSTR(number), owner = QStringFromBSTR(commitment);
  // An empty number counts as unique, and no search is made for it.
  if (wanted.isEmpty()) return S_OK;
  return RunReported<CCommitmentCO, ICommitmentCO>(kMethod, [&] {
    short length = 0;
    ThrowIfFailed(_GetMaxCCONumberLength(&length));
    LONG ownId = 0;
    ThrowIfFailed(StoredValue<Long>(*this, "ID", &ownId));
    CDataSourceProxy proxy(*this);
    ThrowIfFailed(CreateDataSource(&proxy));
    // A problem reported with S_OK is turned into E_FAIL, so that it can't pass for success.
    CChangeEventJobQuery query(proxy, [&](HRESULT hr, long, const QString&) { return hr == S_OK ? E_FAIL : hr; });
    ThrowIfFailed(query.Sort({"Commitment", "NumberSortAs", "ID"}));
    const CComBSTR key(qzSectionedNumber(wanted, length).SortKey());
    bool found = false;
    // Here a row with an equal key must be found as well, hence true where the search for the last
    // number passes false.
    ThrowIfFailed(query.FindGreater({{"Commitment", CComVariant(owner)}, {"NumberSortAs", CComVariant(key)}}, true,
                                    &found));
    // Two rows are enough, since at most one of them is this order's own. If the order has ID 7
    // and rows 7 and 9 both carry its number, the first is passed over and the second makes the
    // number taken.
    for (int row = 0; found && row < 2; ++row) {
      QString rowCommitment, rowNumber;
      ThrowIfFailed(query.ReadText("Commitment", &rowCommitment));
      ThrowIfFailed(query.ReadText("Number", &rowNumber));
      // The search stops at the next row in order even when none matches, so commitment and number
      // are compared in full. The first row that differs leaves the answer at unique.
      if (rowCommitment != owner || rowNumber != wanted) return S_OK;
      long rowId = 0;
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

HRESULT CCommitmentCO::SetNextID() {
  static constexpr char kMethod[] = "CCommitmentCO::SetNextID()";
  return RunReported<CCommitmentCO, ICommitmentCO>(kMethod, [&] {
    LONG id = 0;
    ThrowIfFailed(StoredValue<Long>(*this, "ID", &id));
    // An order that has an id keeps it, so calling this again is harmless.
    if (id != 0) return S_OK;
    // The scope lives until the lambda ends and so covers the making of the key.
    CDataConnectionScope scope(DataConnection());
    vyNum<long> made;
    const long hr = qzRecordIds::GenerateRecordIDWithoutUI(made, QString::fromLatin1(kDocumentKeyTable), kDocumentKeyTableNumber);
    // The key generator returns its result code as a long, which is why it is cast back to HRESULT
    // for the report.
    if (FAILED(hr)) return ReportModuleErrorWithCause<ICommitmentCO>(static_cast<HRESULT>(hr), kFailedToCreateKey, kMethod);
    return UpdateNamed("ID", CComVariant(static_cast<LONG>(static_cast<long>(made))));
  });
}

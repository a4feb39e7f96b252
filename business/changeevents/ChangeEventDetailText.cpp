// The setters of a detail's job, specification section and texts: a new
// job brings its job-cost job, a section brings its description, a
// changed description on an amount line is recorded for the cost
// transactions, and the texts the detail works out itself (the production
// unit's description, the phase code item, the commitment change order's
// number) cannot be typed.
#include "business/changeevents/ChangeEventDetail.h"

#include "business/changeevents/ChildFactory.h"
#include "business/changeevents/PlainAccessors.h"
#include "business/changeevents/SetWalk.h"
#include "business/commitments/ICommitmentCO.h"
#include "business/commitments/ObjectKeys.h"
#include "business/framework/MethodGuard.h"
#include "core/records/sectionwrappers.h"
#include "core/suite/qztiming.h"

namespace {

using changeevents::StoredValue;
using namespace changeevents::policies;

constexpr char kChangeEventDetailTextSource[] = "changeeventdetailtext";

using changeevents::Name;

QString StoredText(CChangeEventDetail& detail, const char* name) {
  CComBSTR value;
  (void)StoredValue<Text>(detail, name, &value);
  return value.ToQString();
}

// The description of the job's specification section; empty when the
// master file or the section is not there.
QString SectionDescription(IDataConnection* connection, long job, const QString& section) {
  JobSpecSectionWrapper sections(connection);
  JobSpecSection* cursor = sections.Cursor();
  if (!cursor) return QString();
  cursor->Data().JSID = job;
  cursor->Data().JSVALUE = section;
  if (cursor->FetchEQ(false) != vyioStatus::Success) return QString();
  return cursor->Data().JSDESC.Value();
}

}  // namespace

HRESULT CChangeEventDetail::put_QZJobID(LONG job) {
  const qzTiming timing("CChangeEventDetail::put_QZJobID", kChangeEventDetailTextSource);
  return RunReported<CChangeEventDetail, IChangeEventDetail>("CChangeEventDetail::put_QZJobID()", [&] {
    const HRESULT hr = changeevents::PlainPut<Long>(*this, "QZJobID", job);
    if (FAILED(hr)) return hr;
    return PrefillJCJobID();
  });
}

// A section the job knows fills an empty description with the section's.
HRESULT CChangeEventDetail::put_SpecSection(BSTR section) {
  const qzTiming timing("CChangeEventDetail::put_SpecSection", kChangeEventDetailTextSource);
  return RunReported<CChangeEventDetail, IChangeEventDetail>("CChangeEventDetail::put_SpecSection()", [&] {
    const HRESULT hr = changeevents::PlainPut<Text>(*this, "SpecSection", section);
    if (FAILED(hr)) return hr;
    LONG job = 0;
    (void)StoredValue<Long>(*this, "QZJobID", &job);
    const QString description = SectionDescription(DataConnection(), job, QStringFromBSTR(section));
    if (!description.isEmpty()) (void)PrefillProperty(Name("Description"), CComVariant(description));
    return S_OK;
  });
}

// The transaction handler hears of the old and new text even when they are
// the same, so that a row it already holds keeps its description.
HRESULT CChangeEventDetail::put_Description(BSTR text) {
  const qzTiming timing("CChangeEventDetail::put_Description", kChangeEventDetailTextSource);
  return RunReported<CChangeEventDetail, IChangeEventDetail>("CChangeEventDetail::put_Description()", [&] {
    const QString old = StoredText(*this, "Description");
    const QString now = QStringFromBSTR(text);
    const bool differs = old != now;
    const CComBSTR key = Name("Description");
    if (differs) {
      const HRESULT hr = BeforePropertyPut(key, CComVariant(now));
      if (FAILED(hr)) return hr;
    }
    if (!(old.isEmpty() && now.isEmpty())) {
      const HRESULT hr = RecordTransaction(TRAN_PROPTYPE_DESCRIPTION, TRAN_GROUPTYPE_ALL, CComVariant(old), CComVariant(now));
      if (FAILED(hr)) return hr;
    }
    if (differs) GetDomainProperty(key)->PutValue(CComVariant(now), true);
    return S_OK;
  });
}

HRESULT CChangeEventDetail::put_ProductionUnitDescription(BSTR text) {
  const qzTiming timing("CChangeEventDetail::put_ProductionUnitDescription", kChangeEventDetailTextSource);
  return PutWorkedOutText("ProductionUnitDescription", text, "CChangeEventDetail::put_ProductionUnitDescription()");
}

HRESULT CChangeEventDetail::put_PhaseCodeItem(BSTR text) {
  const qzTiming timing("CChangeEventDetail::put_PhaseCodeItem", kChangeEventDetailTextSource);
  return PutWorkedOutText("PhaseCodeItem", text, "CChangeEventDetail::put_PhaseCodeItem()");
}

// Editable for the length of the put only: a refused put leaves the
// property read-only as well, since no user may type it.
HRESULT CChangeEventDetail::PutWorkedOutText(const char* name, BSTR text, const char* method) {
  return RunReported<CChangeEventDetail, IChangeEventDetail>(method, [&] {
    const CComBSTR key = Name(name);
    struct Relock {
      CChangeEventDetail& detail;
      const CComBSTR& key;
      ~Relock() { (void)detail.UpdateReadOnlyStatus(key, true); }
    };
    (void)UpdateReadOnlyStatus(key, false);
    const Relock relock{*this, key};
    const CComVariant value(QStringFromBSTR(text));
    const HRESULT hr = BeforePropertyPut(key, value);
    if (FAILED(hr)) return hr;
    GetDomainProperty(key)->PutValue(value, true);
    return S_OK;
  });
}

// ---------------------------------------------------------------------------
// The number of the commitment change order the detail is linked to.

// Worked out from the commitment change order of CommitmentCOIndex, kept
// in CommitmentCONumber (not marked changed: it is not saved) and served
// from there until the index changes.
HRESULT CChangeEventDetail::get_CommitmentCONumber(BSTR* number) {
  if (!number) return E_POINTER;
  const qzTiming timing("CChangeEventDetail::get_CommitmentCONumber", kChangeEventDetailTextSource);
  return RunReported<CChangeEventDetail, IChangeEventDetail>("CChangeEventDetail::get_CommitmentCONumber()", [&] {
    const CComBSTR key = Name("CommitmentCONumber");
    ThrowIfFailed(BeforePropertyGet(key));
    LONG index = 0;
    ThrowIfFailed(StoredValue<Long>(*this, "CommitmentCOIndex", &index));
    if (commitmentCONumberIndex_ != index) {
      CComBSTR worked;
      bool found = false;
      ThrowIfFailed(WorkOutCommitmentCONumber(index, &worked, &found));
      commitmentCONumberIndex_ = index;
      if (!found) return S_OK;
      GetDomainProperty(key)->PutValue(CComVariant(worked), false);
    }
    return StoredValue<Text>(*this, "CommitmentCONumber", number);
  });
}

// `found` stays false when the factory makes no commitment change order.
HRESULT CChangeEventDetail::WorkOutCommitmentCONumber(LONG index, BSTR* number, bool* found) {
  *found = index == 0;
  if (index == 0) return S_OK;
  CComPtr<ICommitmentCO> order;
  HRESULT hr = changeevents::CreateChild(GetFactoryManager(), CLSID_CommitmentCO, order);
  if (FAILED(hr) || !order) return hr;
  CComPtr<vyMiddleLayerBusiness::IPersistentObject> persistent =
      changeevents::MemberAs<vyMiddleLayerBusiness::IPersistentObject>(order);
  if (!persistent) return E_NOINTERFACE;
  CComVariant key;
  if (FAILED(hr = commitments::ObjectId(index, &key)) || FAILED(hr = persistent->Load(key))) return hr;
  if (FAILED(hr = order->get_Number(number))) return hr;
  *found = true;
  return S_OK;
}

// The validation of an entry before it is saved: its job must still be in
// the master file (failure 101) and every contact it names still in the
// address book (failure 102), each told with the log's own message.  A value
// put on one property is not checked: the entry form and the add-ins check
// what their users type.
#include "business/corrlog/CorrLogEntry.h"

#include "Phrasebank_i.h"
#include "business/framework/ValidatorTables.h"
#include "business/shared/ContactsExistRule.h"
#include "core/lookups/qzjobtext.h"
#include "dataaccess/framework/DataConnectionScope.h"
#include "vycommon/cursor.h"
#include "vycommon/datafile.h"
#include "vycommon/values.h"

namespace {

using CorrLogEntryTables = CValidatorTables<CCorrLogEntry>;

// The rules' messages.
constexpr long kMessageJobDeleted = 8000;
constexpr long kMessageContactDeleted = 8001;
// The job index of an entry without a job.
constexpr long kNoJob = 0;

CCorrLogEntry* EntryOf(IUnknown* object) {
  void* self = nullptr;
  if (!object || FAILED(object->QueryInterface(CLSID_CorrLogEntry, &self))) return nullptr;
  return static_cast<CCorrLogEntry*>(self);
}

// The entry's job is in the master file (an entry without a job passes).
class CJobExistsRule : public CPropertyValidatorBase {
 public:
  CJobExistsRule()
      : CPropertyValidatorBase(QString::fromLatin1(kPhrasebankProgId), kMessageJobDeleted, kCorrLogJobDeleted) {}

  HRESULT IsValidValue(VARIANT_BOOL* valid, VARIANT* value, IValidationFailure** failure, IUnknown* object) override {
    if (!valid || !value) return E_POINTER;
    *valid = VARIANT_TRUE;
    CCorrLogEntry* entry = EntryOf(object);
    if (!entry) return E_FAIL;
    const long job = static_cast<long>(NumberOf(*value));
    if (job == kNoJob) return S_OK;
    bool exists = false;
    if (const HRESULT hr = entry->JobExists(job, &exists); FAILED(hr)) return hr;
    return Conclude(exists, valid, *value, failure);
  }
};

class CJobValidator : public CCompositePropertyValidator {
 public:
  HRESULT Initialize(const QString& name) override {
    const HRESULT hr = AddValidator(new CJobExistsRule, name);
    return SUCCEEDED(hr) ? CCompositePropertyValidator::Initialize(name) : hr;
  }
};

class CContactsValidator : public CCompositePropertyValidator {
 public:
  HRESULT Initialize(const QString& name) override {
    const HRESULT hr = AddValidator(new CQZContactsExistRule<CCorrLogEntry*>(QString::fromLatin1(kPhrasebankProgId),
                                                                             kMessageContactDeleted,
                                                                             kCorrLogContactDeleted),
                                    name);
    return SUCCEEDED(hr) ? CCompositePropertyValidator::Initialize(name) : hr;
  }
};

HRESULT BuildCorrLogEntryObjectValidators(CorrLogEntryTables::ObjectValidatorList& list) {
  HRESULT hr = CorrLogEntryTables::AddObjectValidator(list, "JobID", new CJobValidator);
  for (const char* contacts : {"FromXML", "ToXML", "CcXML"}) {
    if (SUCCEEDED(hr)) hr = CorrLogEntryTables::AddObjectValidator(list, contacts, new CContactsValidator);
  }
  return hr;
}

}  // namespace

HRESULT CCorrLogEntry::DoValidValueForPropertyTest(VARIANT_BOOL* valid, BSTR, VARIANT, IValidationFailure**) {
  if (!valid) return E_POINTER;
  *valid = VARIANT_TRUE;
  return S_OK;
}

// The first validator that finds the entry not valid ends the test.
HRESULT CCorrLogEntry::DoObjectIsValidTest(VARIANT_BOOL* valid, IValidationFailure** failure) {
  if (!valid || !failure) return E_POINTER;
  return RunReported<CCorrLogEntry, ICorrLogEntry>("CCorrLogEntry::DoObjectIsValidTest()", [&] {
    return CorrLogEntryTables::CheckObject<&BuildCorrLogEntryObjectValidators>(*this, valid, failure);
  });
}

// A job that another user deleted is gone from the master file; a master
// file that cannot be read fails the question rather than answering no.
HRESULT CCorrLogEntry::JobExists(long job, bool* exists) {
  *exists = false;
  CDataConnectionScope scope(DataConnection());
  vyioDataFile master;
  vyioStatus::Status status = master.OpenPrenamed(QStringLiteral("QZM"));
  if (status != vyioStatus::Success) return vyioStatus::ConvertToHRESULT(status);
  vyioCursor jobs(master, qzjobtext::kJobTable, 0);
  if ((status = jobs.SetColumnData(qzjobtext::kJID, vyNum<long>(job))) != vyioStatus::Success) {
    return vyioStatus::ConvertToHRESULT(status);
  }
  status = jobs.FetchEQ();
  if (status == vyioStatus::NotFound || status == vyioStatus::NoSuchRecord) return S_OK;
  if (status != vyioStatus::Success) return vyioStatus::ConvertToHRESULT(status);
  *exists = true;
  return S_OK;
}

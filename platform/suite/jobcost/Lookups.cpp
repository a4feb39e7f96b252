/*
 * Answers questions about job-cost data and copies standard codes onto jobs. A row object reads
 * its own columns through binding_ and reaches other tables through a TableStore opened on
 * DataFolder(); methods that search with its own row first check that one is loaded. The helpers
 * exists and readable reduce a search to a yes or no plus an HRESULT, and the category check uses
 * readable so that only rows open to the user count. Standard cost codes and categories look for
 * their counterpart on the job and write it when it is missing. The tax group list is filled by
 * Load, and its count, items and names come from the rows kept then.
 */
#include "suite/jobcost/Lookups.h"

#include "com/bstr.h"
#include "suite/lookup/rowbinding.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "vycommon/decimalround.h"

#include <QSet>
#include <cmath>

namespace {

using vysuite::jc::Criteria;
using vysuite::jc::TableNamed;
using vysuite::jc::TableStore;

// get_TaxGroup builds a column name from the cost type, so a number outside these bounds must not
// get that far.
constexpr long kFirstCostType = 1;
constexpr long kLastCostType = 6;

using vysuite::lookup::TextValue;
// Overload for QString beside the one brought in above, so that criteria are written the same way
// for COM strings and for text read from a row.
vyioValue TextValue(const QString& value) { return vyioValue::FromText(value); }
// VARIANT_TRUE is -1, so a plain conversion of a bool, which gives 1, would not compare equal to
// it.
VARIANT_BOOL answer(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// Whether any row of the table holds the criteria; the store's failure in *hr.
bool exists(const QString& folder, const char* table, const Criteria& criteria, HRESULT* hr) {
  // A missing row shows both in the empty result and in *hr. The next line turns that one code
  // into S_OK, while other failures stay, so callers must test *hr before they believe a false.
  const bool found = TableStore(folder, TableNamed(table)).Find(criteria, hr).has_value();
  if (*hr == VYIO_E_NO_SUCH_ROW) *hr = S_OK;
  return found;
}

// The same, among the rows the user may read (securedrows.h).
bool readable(const QString& folder, IUnknown* manager, const char* table, const Criteria& criteria, HRESULT* hr) {
  // Unlike exists, this leaves *hr as SelectReadable set it and turns no code into S_OK.
  return !vysuite::lookup::SelectReadable(folder, manager, TableNamed(table), criteria, hr).empty();
}

}  // namespace

// ---- job

HRESULT CJCJob::IsDualJob(VARIANT_BOOL* dual) { return binding_.GetFlag(dual, "Dual"); }

HRESULT CJCJob::IsUsingNewCOMethod(VARIANT_BOOL* used) { return binding_.GetFlag(used, "NewCOMethod"); }

// Purchase orders and subcontracts lie in one commitments table and differ in the Type column, so
// both questions end in HasCommitment.
HRESULT CJCJob::HasPurchaseOrder(BSTR vendor, VARIANT_BOOL* has) {
  return HasCommitment(vendor, Costrail::CommitmentPurchaseOrder, has);
}

HRESULT CJCJob::HasSubcontract(BSTR vendor, VARIANT_BOOL* has) {
  return HasCommitment(vendor, Costrail::CommitmentSubcontract, has);
}

// Looks for a row with the loaded job's JobID, this vendor and this type; one match is enough. For
// a vendor with only subcontracts on the job, HasPurchaseOrder gets VARIANT_FALSE with S_OK,
// because a missing row is an answer here and not an error.
HRESULT CJCJob::HasCommitment(BSTR vendor, long type, VARIANT_BOOL* has) {
  if (!has) return E_POINTER;
  *has = VARIANT_FALSE;
  if (!binding_.Loaded()) return binding_.Report(E_UNEXPECTED, QStringLiteral("No job is loaded."));
  HRESULT hr = S_OK;
  const bool found = exists(DataFolder(), vysuite::jc::kCommitments,
                            {{QStringLiteral("JobID"), TextValue(binding_.Row().Text(QStringLiteral("JobID")))},
                             {QStringLiteral("VendorID"), TextValue(vendor)},
                             {QStringLiteral("Type"), vyioValue::FromInteger(type)}},
                            &hr);
  *has = answer(found);
  return hr;
}

// Writes one row per id, tied to the job by its JobIndex. The first failure ends the loop and is
// reported after it; rows written before that stay, as nothing here takes them back.
HRESULT CJCJob::AddContacts(vyComUtils::IStringCollection* contactIds) {
  if (!contactIds) return binding_.Report(E_INVALIDARG, QStringLiteral("No contact ids were given."));
  if (!binding_.Loaded()) return binding_.Report(E_UNEXPECTED, QStringLiteral("No job is loaded."));
  long count = 0;
  HRESULT hr = contactIds->get_Count(&count);
  const TableStore contacts(DataFolder(), TableNamed(vysuite::jc::kProjectJobContacts));
  for (long i = 0; SUCCEEDED(hr) && i < count; ++i) {
    CComBSTR id;
    // After a failed Item the continue leads to the loop condition, which sees hr and stops. An
    // empty id is merely skipped and the loop goes on.
    if (FAILED(hr = contactIds->Item(i, &id)) || id.ToQString().isEmpty()) continue;
    vysuite::jc::Row row;
    row.SetInteger(QStringLiteral("JobIndex"), binding_.Row().Integer(QStringLiteral("JobIndex")));
    row.SetText(QStringLiteral("ContactID"), id.ToQString());
    hr = contacts.Write(row);  // an id on the list already stays once
  }
  return FAILED(hr) ? binding_.Report(hr, QStringLiteral("The job's contact list could not be written.")) : S_OK;
}

HRESULT CJCJob::get_TaxGroup(long costType, BSTR* group) {
  // Checked before the column name is built: 0 or 7 gives E_INVALIDARG and no column is looked
  // for.
  if (costType < kFirstCostType || costType > kLastCostType)
    return binding_.Report(E_INVALIDARG, QStringLiteral("%1 is not a cost type.").arg(costType));
  // Cost type 3 gives the column TaxGroup3. The byte array is a named local because constData
  // points into it and must stay valid during the GetText call.
  const QByteArray column = QStringLiteral("TaxGroup%1").arg(costType).toLatin1();
  return binding_.GetText(group, column.constData());
}

HRESULT CJCJob::get_RevisedCompletionDate(DATE* date) { return binding_.GetReal(date, "RevisedCompletionDate"); }

HRESULT CJCJob::put_RevisedCompletionDate(DATE date) {
  // Whatever code Change fails with, the caller sees E_UNEXPECTED and the message about no loaded
  // job.
  if (FAILED(binding_.Change(QStringLiteral("RevisedCompletionDate"), vyioValue::FromReal(date))))
    return binding_.Report(E_UNEXPECTED, QStringLiteral("No job is loaded."));
  return S_OK;
}

// ---- standard cost code and category

HRESULT CJCSTDCostCode::GetJobCostCode(BSTR job, BSTR extra, IDispatch** costCode) {
  if (!costCode) return E_POINTER;
  *costCode = nullptr;
  if (!binding_.Loaded()) return binding_.Report(E_UNEXPECTED, QStringLiteral("No standard cost code is loaded."));
  HRESULT hr = S_OK;
  // The standard code's STDCostCodeID is looked for as the CostCodeID under the given job and
  // extra.
  const auto row = TableStore(DataFolder(), TableNamed(vysuite::jc::kCostCodes))
                       .Find({{QStringLiteral("JobID"), TextValue(job)},
                              {QStringLiteral("ExtraID"), TextValue(extra)},
                              {QStringLiteral("CostCodeID"), TextValue(binding_.Row().Text(QStringLiteral("STDCostCodeID")))}},
                             &hr);
  // Only a missing row leads to a write. Any other failure is returned, so a search that went
  // wrong does not add a cost code.
  if (!row && hr == VYIO_E_NO_SUCH_ROW) return AddToJob(job, extra, costCode);
  if (!row) return hr;
  CComPtr<vyMiddleLayerBusiness::IPersistentObject> object;
  if (FAILED(hr = vysuite::lookup::MakeRowObject<CJCCostCode>(*row, Connection(), &object))) return hr;
  // QueryInterface gives the caller a reference of its own; the one in object is released on
  // return.
  return object->QueryInterface(IIDOf<IDispatch>, reinterpret_cast<void**>(costCode));
}

// The job (and its extra, when one is named) must be on file; the cost code
// takes the standard code's description, production units and group flag.
HRESULT CJCSTDCostCode::AddToJob(BSTR job, BSTR extra, IDispatch** costCode) {
  HRESULT hr = S_OK;
  const bool jobKnown = exists(DataFolder(), vysuite::jc::kJobs, {{QStringLiteral("JobID"), TextValue(job)}}, &hr);
  // An empty or null extra counts as known without a search. A named one is looked up together
  // with its job, so the same ID under another job does not count.
  const bool extraKnown =
      SysStringLen(extra) == 0 ||
      exists(DataFolder(), vysuite::jc::kExtras,
             {{QStringLiteral("JobID"), TextValue(job)}, {QStringLiteral("ExtraID"), TextValue(extra)}}, &hr);
  if (FAILED(hr)) return hr;
  // The message names the job when the job is missing, even if the extra is missing too, and the
  // extra only when the job is known.
  if (!jobKnown || !extraKnown)
    return binding_.Report(VYIO_E_NO_SUCH_ROW, QStringLiteral("The job or extra \"%1\" is not on file.")
                                                   .arg(QStringFromBSTR(jobKnown ? extra : job)));
  const vysuite::jc::Row& standard = binding_.Row();
  vysuite::jc::Row row;
  row.Set(QStringLiteral("JobID"), TextValue(job));
  row.Set(QStringLiteral("ExtraID"), TextValue(extra));
  row.Set(QStringLiteral("CostCodeID"), TextValue(standard.Text(QStringLiteral("STDCostCodeID"))));
  // A column for which the standard row has no value is left out of the new row.
  for (const char* column : {"Description", "ProductionUnits", "GroupCostCode"})
    if (const vyioValue* value = standard.Value(QString::fromLatin1(column))) row.Set(QString::fromLatin1(column), *value);
  // The row is written before its object is made. If making the object then fails, the cost code
  // is already on the job and a later GetJobCostCode can find it.
  if (FAILED(hr = TableStore(DataFolder(), TableNamed(vysuite::jc::kCostCodes)).Write(row)))
    return binding_.Report(hr, QStringLiteral("The cost code could not be added to the job."));
  CComPtr<vyMiddleLayerBusiness::IPersistentObject> object;
  if (FAILED(hr = vysuite::lookup::MakeRowObject<CJCCostCode>(row, Connection(), &object))) return hr;
  return object->QueryInterface(IIDOf<IDispatch>, reinterpret_cast<void**>(costCode));
}

// Adds the category only below a cost code the job already has; it does not create that cost code
// itself.
HRESULT CJCSTDCategory::AddToJob(BSTR job, BSTR extra, BSTR costCode) {
  if (!binding_.Loaded()) return binding_.Report(E_UNEXPECTED, QStringLiteral("No standard category is loaded."));
  HRESULT hr = S_OK;
  const Criteria code{{QStringLiteral("JobID"), TextValue(job)},
                      {QStringLiteral("ExtraID"), TextValue(extra)},
                      {QStringLiteral("CostCodeID"), TextValue(costCode)}};
  // exists can answer false for a failed search as well as for a missing row, so hr decides which
  // code is reported.
  if (!exists(DataFolder(), vysuite::jc::kCostCodes, code, &hr))
    return binding_.Report(FAILED(hr) ? hr : VYIO_E_NO_SUCH_ROW,
                           QStringLiteral("The job has no cost code \"%1\".").arg(QStringFromBSTR(costCode)));
  Criteria category = code;
  category.emplace_back(QStringLiteral("CategoryID"), TextValue(binding_.Row().Text(QStringLiteral("STDCategoryID"))));
  // A category already on the job ends the call with success and keeps its own description, unit
  // and cost type. A failed search ends here too, with its own code.
  if (exists(DataFolder(), vysuite::jc::kCategories, category, &hr) || FAILED(hr)) return hr;
  vysuite::jc::Row row;
  // The search criteria become the key columns of the new row, so the same search finds it next
  // time and a repeated call writes nothing.
  for (const auto& [column, value] : category) row.Set(column, value);
  for (const char* column : {"Description", "UnitOfMeasure", "CostType"})
    row.Set(QString::fromLatin1(column), *binding_.Row().Value(QString::fromLatin1(column)));
  hr = TableStore(DataFolder(), TableNamed(vysuite::jc::kCategories)).Write(row);
  return FAILED(hr) ? binding_.Report(hr, QStringLiteral("The category could not be added to the job.")) : S_OK;
}

namespace {

// The columns of the standard category's properties read by name.
const char* StdCategoryColumn(const QString& property) {
  // Names must match exactly, including case. The null at the end is how GetProperty recognises an
  // unknown name.
  if (property == QLatin1String("STDCategoryID")) return "STDCategoryID";
  if (property == QLatin1String("STDCategoryDescription")) return "Description";
  if (property == QLatin1String("STDCategoryCostType")) return "CostType";
  return nullptr;
}

}  // namespace

HRESULT CJCSTDCategory::GetProperty(BSTR name, VARIANT_BOOL* readOnly, VARIANT* value) {
  if (!readOnly || !value) return E_POINTER;
  const char* column = StdCategoryColumn(QStringFromBSTR(name));
  if (!column)
    return binding_.Report(DISP_E_UNKNOWNNAME,
                           QStringLiteral("A standard category has no property \"%1\".").arg(QStringFromBSTR(name)));
  *readOnly = VARIANT_TRUE;
  CComVariant answer;
  HRESULT hr = S_OK;
  // The cost type goes out as a long and the other two properties as text, so the VARIANT's type
  // depends on the name asked for.
  if (qstrcmp(column, "CostType") == 0) {
    long costType = 0;
    if (SUCCEEDED(hr = binding_.GetLong(&costType, column))) answer = costType;
  } else {
    CComBSTR text;
    if (SUCCEEDED(hr = binding_.GetText(&text, column))) answer = text;
  }
  if (FAILED(hr)) return hr;
  // Detach moves the value to the caller, who then has to clear the VARIANT. On the failure paths
  // above, value is not written.
  return answer.Detach(value);
}

// Refuses any name alike, even one GetProperty does not know, and ignores the value.
HRESULT CJCSTDCategory::PutProperty(BSTR name, VARIANT) {
  return binding_.Report(E_ACCESSDENIED,
                         QStringLiteral("The property \"%1\" of a standard category is read-only.").arg(QStringFromBSTR(name)));
}

HRESULT CJCSTDCategory::IsValidValueForProperty(BSTR, VARIANT, vyMiddleLayer::IValidationFailure** failure,
                                                VARIANT_BOOL* valid) {
  if (!valid) return E_POINTER;
  // The failure object is optional and comes back null; the refusal is told by valid alone, with
  // S_OK as the result.
  if (failure) *failure = nullptr;
  *valid = VARIANT_FALSE;  // nothing may be written
  return S_OK;
}

// ---- standard-category source

HRESULT CJCSTDCategorySource::GetObjectSet(const IID& iid, IUnknown** set) {
  if (!set) return E_POINTER;
  *set = nullptr;
  CComObject<CJCSTDCategoryContainer>* container = nullptr;
  HRESULT hr = CComObject<CJCSTDCategoryContainer>::CreateInstance(&container);
  if (FAILED(hr)) return hr;
  // A new object has no references yet, so hold takes the first. An early return then destroys the
  // container, while on success the reference from QueryInterface keeps it alive.
  CComPtr<IUnknown> hold(container->GetUnknown());
  // The container needs this object's connection to reach the same data, so it gets it before it
  // is handed out.
  if (FAILED(hr = container->put_DataConnection(Connection()))) return hr;
  return container->QueryInterface(iid, reinterpret_cast<void**>(set));
}

// ---- code checks

namespace {

// The flags of a code that the job-cost file holds or lacks.
long CodeFlags(bool found) { return found ? 0 : Costrail::CodeRefused | Costrail::CodeNotFound; }

}  // namespace

HRESULT CJCCategoryCheck::CheckExtra(BSTR job, BSTR extra, long* flags) {
  if (!flags) return E_POINTER;
  *flags = 0;
  // An empty extra is accepted without a search, whatever the job.
  if (QStringFromBSTR(extra).isEmpty()) return S_OK;
  HRESULT hr = S_OK;
  const bool found = readable(DataFolder(), DataFileManager(), vysuite::jc::kExtras,
                            {{QStringLiteral("JobID"), TextValue(job)}, {QStringLiteral("ExtraID"), TextValue(extra)}}, &hr);
  *flags = CodeFlags(found);
  return FAILED(hr) ? hr : S_OK;
}

// A code that is found gives 0; a missing one gives CodeRefused and CodeNotFound together. An
// empty cost code has no shortcut as in CheckExtra and is searched for like any other.
HRESULT CJCCategoryCheck::CheckCostCode(BSTR job, BSTR extra, BSTR costCode, long* flags) {
  if (!flags) return E_POINTER;
  HRESULT hr = S_OK;
  const bool found = readable(DataFolder(), DataFileManager(), vysuite::jc::kCostCodes,
                            {{QStringLiteral("JobID"), TextValue(job)},
                             {QStringLiteral("ExtraID"), TextValue(extra)},
                             {QStringLiteral("CostCodeID"), TextValue(costCode)}},
                            &hr);
  *flags = CodeFlags(found);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CJCCategoryCheck::CheckCommitment(BSTR commitment, BSTR vendor, long, long* flags) {
  if (!flags) return E_POINTER;
  *flags = 0;
  HRESULT hr = S_OK;
  // Selects by commitment ID alone and leaves the vendor to the comparison below. This keeps apart
  // a commitment of another vendor, which gives CodeRefused only, and one not found, which gives
  // CodeNotFound as well.
  const auto rows = vysuite::lookup::SelectReadable(DataFolder(), DataFileManager(), TableNamed(vysuite::jc::kCommitments),
                                                    {{QStringLiteral("CommitmentID"), TextValue(commitment)}}, &hr);
  if (FAILED(hr)) return hr;
  const vysuite::jc::Row* row = rows.empty() ? nullptr : &rows.front();
  if (!row) {
    *flags = CodeFlags(false);
    return S_OK;
  }
  const QString wanted = QStringFromBSTR(vendor);
  // Case does not matter, and an empty vendor accepts any commitment.
  if (!wanted.isEmpty() && row->Text(QStringLiteral("VendorID")).compare(wanted, Qt::CaseInsensitive) != 0)
    *flags = Costrail::CodeRefused;
  return S_OK;
}

// ---- category check

HRESULT CJCCategoryCheck::Check(BSTR job, BSTR extra, BSTR costCode, BSTR category, VARIANT_BOOL allowStandard,
                                long* flags) {
  if (!flags) return E_POINTER;
  *flags = 0;
  HRESULT hr = S_OK;
  const Criteria onJob{{QStringLiteral("JobID"), TextValue(job)},
                       {QStringLiteral("ExtraID"), TextValue(extra)},
                       {QStringLiteral("CostCodeID"), TextValue(costCode)},
                       {QStringLiteral("CategoryID"), TextValue(category)}};
  // The standard categories are searched even when the job has the category, so the flags tell
  // where it was found and not just whether it may be used.
  if (readable(DataFolder(), DataFileManager(), vysuite::jc::kCategories, onJob, &hr)) *flags |= Costrail::CategoryOnJob;
  if (FAILED(hr)) return hr;
  if (readable(DataFolder(), DataFileManager(), vysuite::jc::kStdCategories,
               {{QStringLiteral("STDCategoryID"), TextValue(category)}}, &hr))
    *flags |= Costrail::CategoryStandard;
  if (FAILED(hr)) return hr;
  // A category found only among the standard ones is valid just when allowStandard is
  // VARIANT_TRUE. With VARIANT_FALSE the flags come back as CategoryStandard and CategoryNotValid
  // together.
  const bool valid = (*flags & Costrail::CategoryOnJob) ||
                     (allowStandard == VARIANT_TRUE && (*flags & Costrail::CategoryStandard));
  if (!valid) *flags |= Costrail::CategoryNotValid;
  return S_OK;
}

// ---- tax groups

HRESULT CJCTaxGroupList::Load() {
  HRESULT hr = S_OK;
  // Empty criteria select the whole table. The list is replaced on each call, so an index from an
  // earlier Load may no longer fit.
  groups_ = TableStore(DataFolder(), TableNamed(vysuite::jc::kTaxGroups)).Select({}, &hr);
  if (FAILED(hr)) return hr;
  // An empty table is reported as a failure code, although get_Count then answers 0 as usual.
  return groups_.empty() ? VYIO_E_BEFORE_FIRST : S_OK;
}

HRESULT CJCTaxGroupList::get_Count(long* count) {
  if (!count) return E_POINTER;
  *count = static_cast<long>(groups_.size());
  return S_OK;
}

HRESULT CJCTaxGroupList::Item(long index, BSTR* name, double* rate) {
  if (!name || !rate) return E_POINTER;
  // Indexes start at 0: with three groups, 0 to 2 are accepted and 3 gives E_INVALIDARG. Before
  // Load the list is empty and any index is refused.
  if (index < 0 || index >= static_cast<long>(groups_.size())) return E_INVALIDARG;
  const auto& group = groups_[size_t(index)];
  *name = SysAllocStringFromQString(group.Text(QStringLiteral("TaxGroupID")));
  *rate = group.Real(QStringLiteral("Rate"));
  return S_OK;
}

HRESULT CJCTaxGroupList::GroupName(long index, BSTR* name) {
  if (!name) return E_POINTER;
  if (index < 0 || index >= static_cast<long>(groups_.size())) return E_INVALIDARG;
  *name = SysAllocStringFromQString(groups_[size_t(index)].Text(QStringLiteral("Name")));
  return S_OK;
}

// Looks the group up in the store by its ID instead of in groups_, so it works without Load. The
// first of the two amounts plays no part in the result.
HRESULT CJCTaxGroupList::GetNonCostedTax(BSTR group, long, long taxCents, long* nonCostedCents) {
  if (!nonCostedCents) return E_POINTER;
  *nonCostedCents = 0;
  HRESULT hr = S_OK;
  const auto row = TableStore(DataFolder(), TableNamed(vysuite::jc::kTaxGroups))
                       .Find({{QStringLiteral("TaxGroupID"), TextValue(group)}}, &hr);
  // An unknown group is the caller's error, E_INVALIDARG. Otherwise the share is a plain factor:
  // with 0.25, 1000 cents of tax give 250.
  if (!row)
    return hr == VYIO_E_NO_SUCH_ROW ? E_INVALIDARG : hr;
  *nonCostedCents = static_cast<long>(vyDecimal::Units(taxCents * row->Real(QStringLiteral("NonCostedShare")), 0));
  return S_OK;
}

/*
 * Connects COM callers to one row of a suite table. A key VARIANT becomes column criteria, the
 * table store finds the row they select, and typed getters answer from the copy held in memory.
 * Changes touch only that copy and mark it dirty until Save writes it back, so the order is load,
 * change, save. Failures in loading, saving and reading are reported as error info under the
 * class's own source name.
 */
#include "suite/lookup/rowbinding.h"

#include "com/bstr.h"
#include "com/ptr.h"
#include "com/variant.h"
#include "suite/comerror.h"
#include "suite/vyComUtils.h"

namespace vysuite::lookup {

vyioValue TextValue(BSTR text) { return vyioValue::FromText(QStringFromBSTR(text)); }

std::optional<vyioValue> ValueOf(const VARIANT& value) {
  switch (value.vt) {
    case VT_BSTR: return TextValue(value.bstrVal);
    case VT_I2: return vyioValue::FromInteger(value.iVal);
    case VT_I4: return vyioValue::FromInteger(value.lVal);
    // VARIANT_TRUE is -1, so a set flag is normalised to 1 before it is stored or compared.
    case VT_BOOL: return vyioValue::FromInteger(value.boolVal ? 1 : 0);
    case VT_R8:
    case VT_DATE: return vyioValue::FromReal(value.dblVal);
    case VT_EMPTY: return vyioValue::FromText(QString());
    default: break;
  }
  // Remaining types go through their text form; one that cannot be converted to a string gives no
  // value, which callers treat as an invalid argument.
  CComVariant text;
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return std::nullopt;
  return TextValue(text.bstrVal);
}

// The first rule that matches wins, so an exact column name takes precedence over the looser
// readings. "Job" means a column "Job" if the table has one, and "JobID" only otherwise.
QString KeyColumn(const jc::Table& table, const QString& name) {
  if (const jc::Column* column = table.Find(name)) return column->id;
  if (const jc::Column* column = table.Find(name + QStringLiteral("ID"))) return column->id;
  if (name.contains(QLatin1Char('_')))
    if (const jc::Column* column = table.Find(QString(name).remove(QLatin1Char('_')))) return column->id;
  if (name.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0 && !table.key.isEmpty()) return table.key.front();
  // A project job's number is its job-cost job id.
  if (table.name == QLatin1String(jc::kJobs) && name == QLatin1String("Number")) return QStringLiteral("JobID");
  // The address book's lists name a contact's name "ContactName".
  if (table.name == QLatin1String(jc::kContacts) && name == QLatin1String("ContactName")) return QStringLiteral("Name");
  return {};
}

namespace {

// Each pair adds one criterion, and an unknown name or unusable value fails the whole key. An
// empty collection succeeds with no criteria.
HRESULT pairCriteria(IUnknown* unknown, const jc::Table& table, jc::Criteria* criteria) {
  CComQIPtr<vyComUtils::IPairCollection> pairs(unknown);
  if (!pairs) return E_INVALIDARG;
  long count = 0;
  HRESULT hr = pairs->get_Count(&count);
  for (long i = 0; SUCCEEDED(hr) && i < count; ++i) {
    CComPtr<vyComUtils::IPair> pair;
    if (FAILED(hr = pairs->Item(CComVariant(i), &pair)) || !pair) return FAILED(hr) ? hr : E_FAIL;
    CComBSTR name;
    CComVariant value;
    if (FAILED(hr = pair->get_Key(&name)) || FAILED(hr = pair->get_Value(&value))) return hr;
    const QString column = KeyColumn(table, name.ToQString());
    const auto stored = ValueOf(value);
    if (column.isEmpty() || !stored) return E_INVALIDARG;
    criteria->emplace_back(column, *stored);
  }
  return hr;
}

}  // namespace

HRESULT KeyCriteria(const VARIANT& key, const RowClass& rowClass, jc::Criteria* criteria) {
  const jc::Table& table = jc::TableNamed(rowClass.table);
  criteria->clear();
  // Automation callers may pass a variable by reference, so one level of VARIANT indirection is
  // removed before the type is examined.
  const VARIANT& value = key.vt == (VT_VARIANT | VT_BYREF) && key.pvarVal ? *key.pvarVal : key;
  if (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) {
    if (!value.punkVal) return E_INVALIDARG;
    return pairCriteria(value.punkVal, table, criteria);
  }
  const auto stored = ValueOf(value);
  // ValueOf reads VT_EMPTY as empty text, which is allowed inside a pair, but a bare empty key is
  // refused here.
  if (!stored || value.vt == VT_EMPTY) return E_INVALIDARG;
  // RowContainerImpl::Criteria sets singleKey to its first sort column on a copy of the class, so
  // a sorted container looks a single value up there.
  const QString column = rowClass.singleKey ? QString::fromLatin1(rowClass.singleKey) : table.key.front();
  criteria->emplace_back(column, *stored);
  return S_OK;
}

const jc::Table& RowBinding::Table() const { return jc::TableNamed(class_.table); }

HRESULT RowBinding::Report(HRESULT hr, const QString& text) const {
  return ReportError(hr, QString::fromLatin1(class_.source), text);
}

// A key that cannot be read fails before LoadWhere runs, so a row loaded earlier stays in place in
// that case.
HRESULT RowBinding::Load(const QString& folder, const VARIANT& key) {
  jc::Criteria criteria;
  if (FAILED(KeyCriteria(key, class_, &criteria)))
    return Report(E_INVALIDARG, QStringLiteral("The key names nothing of %1.").arg(Table().name));
  return LoadWhere(folder, criteria);
}

HRESULT RowBinding::LoadWhere(const QString& folder, const jc::Criteria& criteria) {
  // Dropping the old row first means that a failed search cannot leave its values to be read as
  // the new key's.
  Forget();
  HRESULT hr = S_OK;
  auto row = jc::TableStore(folder, Table()).Find(criteria, &hr);
  if (row) {
    Adopt(std::move(*row));
    return S_OK;
  }
  QStringList values;
  for (const auto& [column, value] : criteria) {
    // A scratch row renders the value as text, so numbers and texts read alike in the message, as
    // in: JobID "12".
    jc::Row shown;
    shown.Set(column, value);
    values << QStringLiteral("%1 \"%2\"").arg(column, shown.Text(column));
  }
  // Only the no-such-row answer is swapped for the class's own code; other store failures keep
  // their HRESULT.
  if (hr == VYIO_E_NO_SUCH_ROW) hr = class_.notFound;
  return Report(hr, QStringLiteral("Nothing of %1 has %2.").arg(Table().name, values.join(QStringLiteral(", "))));
}

HRESULT RowBinding::Change(const QString& column, const vyioValue& value) {
  if (!row_) return E_UNEXPECTED;
  row_->Set(column, value);
  dirty_ = true;
  return S_OK;
}

HRESULT RowBinding::Save(const QString& folder) {
  if (!row_) return Report(E_UNEXPECTED, QStringLiteral("Nothing is loaded to save."));
  if (!dirty_) return S_OK;
  const HRESULT hr = jc::TableStore(folder, Table()).Write(*row_);
  if (FAILED(hr)) return Report(hr, QStringLiteral("The %1 row could not be written.").arg(Table().name));
  // Cleared only after a successful write, so a failed Save leaves the change pending and can be
  // called again.
  dirty_ = false;
  return S_OK;
}

// Shared guard of the getters: a null pointer or a missing row fails before read runs, and *out is
// then left untouched.
template <class Out, class Read>
HRESULT RowBinding::Answer(Out* out, Read read) const {
  if (!out) return E_POINTER;
  if (!row_) return Report(E_UNEXPECTED, QStringLiteral("Nothing is loaded."));
  *out = read(*row_);
  return S_OK;
}

HRESULT RowBinding::GetText(BSTR* out, const char* column) const {
  return Answer(out, [&](const jc::Row& row) { return SysAllocStringFromQString(row.Text(QString::fromLatin1(column))); });
}
HRESULT RowBinding::GetLong(long* out, const char* column) const {
  return Answer(out, [&](const jc::Row& row) { return row.Integer(QString::fromLatin1(column)); });
}
HRESULT RowBinding::GetShort(short* out, const char* column) const {
  // The cast keeps the low 16 bits, so 70000 would come out as 4464.
  return Answer(out, [&](const jc::Row& row) { return static_cast<short>(row.Integer(QString::fromLatin1(column))); });
}
HRESULT RowBinding::GetReal(double* out, const char* column) const {
  return Answer(out, [&](const jc::Row& row) { return row.Real(QString::fromLatin1(column)); });
}
HRESULT RowBinding::GetFlag(VARIANT_BOOL* out, const char* column) const {
  return Answer(out, [&](const jc::Row& row) {
    return row.Flag(QString::fromLatin1(column)) ? VARIANT_TRUE : VARIANT_FALSE;
  });
}

}  // namespace vysuite::lookup

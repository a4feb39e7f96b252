/*
 * Holds rows of a persistent object set as texts, reads them in from either end of the set and
 * writes edits back through the row's business object. Reads use a one-pass row reader where the
 * iterator offers one, which leaves objects unmade until RowObject asks, else they go object by
 * object through Take. Both ways end in Keep, so Rows() and held_ match entry for entry, but for a
 * new row not yet saved; code that changes one must change the other. SaveRow writes through
 * FocusObject and PutProperty, and lastRead_ and lastWrite_ keep the results.
 */
#include "vydm/podatasource.h"

#include "com/bstr.h"
#include "com/dispatch.h"
#include "com/variant.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/vyObjectRowReader.h"
#include "vycommon/xio.h"
#include "vydm/strformatter.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace {

// Null and empty values, and values that do not convert, all come out as an empty text, so a
// caller cannot tell them apart.
QString TextOf(const VARIANT& value) {
  switch (value.vt) {
    case VT_BOOL: return value.boolVal == VARIANT_FALSE ? QStringLiteral("false") : QStringLiteral("true");
    case VT_EMPTY:
    case VT_NULL: return {};
    // The texts, whole numbers and dates of a row as the conversion below gives them.
    case VT_BSTR: return QStringFromBSTR(value.bstrVal);
    case VT_I4: return QString::number(value.lVal);
    case VT_DATE: {
      // The call the conversion below makes for a date, without a variant.
      CComBSTR text;
      if (FAILED(VarBstrFromDate(value.date, 0, 0, &text))) return {};
      return text.ToQString();
    }
    default: break;
  }
  CComVariant text;
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return {};
  return QStringFromBSTR(text.bstrVal);
}

// DISPID_UNKNOWN is the answer for any failed lookup; callers take it as the sign to ask for the
// property by name through INamedProperty.
DISPID MemberId(IDispatch* object, const QString& name) {
  CComBSTR member(name);
  LPOLESTR names[] = {member.m_str};
  DISPID id = DISPID_UNKNOWN;
  return SUCCEEDED(object->GetIDsOfNames(IID_NULL, names, 1, 0, &id)) ? id : DISPID_UNKNOWN;
}

// A property of an object; empty when the object lacks it.
QString PropertyText(IDispatch* object, DISPID id) {
  if (id == DISPID_UNKNOWN) return {};
  DISPPARAMS none{};
  CComVariant result;
  if (FAILED(object->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr))) return {};
  return TextOf(result);
}

// A property the object's dispatch interface does not name, asked by name
// (the derived and XML properties of business objects); empty when the
// object has no such property.
QString NamedPropertyText(vyMiddleLayerBusiness::INamedProperty* named, const QString& name) {
  if (!named) return {};
  VARIANT_BOOL readOnly = VARIANT_FALSE;
  CComVariant value;
  if (FAILED(named->GetProperty(CComBSTR(name), &readOnly, &value))) return {};
  return TextOf(value);
}

}  // namespace

vydmPOBufferedDataSource::vydmPOBufferedDataSource(vyMiddleLayerBusiness::IPersistentObjectSet* set,
                                                   const QStringList& properties, const IID& rowInterface)
    : set_(set), rowInterface_(rowInterface) {
  // This reference is given back in the destructor, so the set outlives the iterators and objects
  // read from it here.
  if (set_) set_->AddRef();
  SetColumns(properties, QString());
  for (const QString& property : properties) cursor_.AddColumn(new vydmQueryColumn(property));
}

namespace {

// Table and index numbers worth asking for.
constexpr short kMostTables = 256;
constexpr short kMostIndexes = 32;

bool InUniqueKey(short file, short table, short field) {
  for (short index = 0; index < kMostIndexes; ++index) {
    xio_key_def key;
    // A number without a key definition is skipped and does not end the search, since a later
    // index may still hold the field.
    if (xio_get_key_def(file, table, index, key) != 0) continue;
    if (key.unique && std::find(key.fields.begin(), key.fields.end(), field) != key.fields.end()) return true;
  }
  return false;
}

// The field of a name: the first of a table that keys on it (a code),
// else the first of any table.
struct NamedField {
  short number = 0;
  bool code = false;
};

// A name found in tables 3 and 7 but uniquely keyed only in 7 gives table 7's field with code set.
// Keyed in neither, it gives table 3's field without code. Number 0 means that no table has the
// name.
NamedField FindNamedField(short file, const QString& name) {
  constexpr short kInTable = 2;
  NamedField found;
  for (short table = 1; table < kMostTables; ++table) {
    const short field = xio_num(file, kInTable, table, name);
    if (field == 0) continue;
    if (InUniqueKey(file, table, field)) return {field, true};
    if (found.number == 0) found.number = field;
  }
  return found;
}

}  // namespace

// Columns whose field is not found are left as they were, and so are all of them when the file
// does not open.
void vydmPOBufferedDataSource::DescribeColumnsFrom(const QString& fileCode) {
  vyioDataFile file;
  if (file.OpenPrenamed(fileCode) != vyioStatus::Success) return;
  for (const auto& column : cursor_.Columns()) {
    const NamedField field = FindNamedField(file.FileNum(), column->ColumnID());
    xio_fld_def def;
    if (field.number == 0 || xio_get_fld_def(file.FileNum(), field.number, def) != 0) continue;
    column->Describe(def.length, false, def.description);
    // Capitals are for codes alone: the field must be alphabetic and part of a unique key.
    column->SetCapitalize(field.code && def.type == static_cast<short>(vyioFieldType::Alpha));
  }
}

std::unique_ptr<vyEditFormatter> vydmPOBufferedDataSource::ColumnFormatter(const QString& id) const {
  const vydmQueryColumn* column = cursor_.Column(id);
  // Without a known length there is nothing to limit, so the caller gets no formatter and must
  // allow for null.
  if (!column || column->Length() <= 0) return nullptr;
  auto formatter = std::make_unique<vyStrEditFormatter>(column->Length(), 0, 0);
  formatter->SetCapitals(column->Capitalize());
  return formatter;
}

vydmPOBufferedDataSource::~vydmPOBufferedDataSource() {
  if (set_) set_->Release();
}

void vydmPOBufferedDataSource::Clear() {
  Rows().clear();
  held_.clear();
}

// The pointer is lent, not AddRef'd: it lives as long as the held row or newObject_ does. A new
// row has no entry in held_, so it falls through to the last line, which gives null until
// FocusObject has made its object.
vyMiddleLayerBusiness::IPersistentObject* vydmPOBufferedDataSource::RowObject(int row) const {
  if (row >= 0 && row < static_cast<int>(held_.size())) {
    Held& held = held_[static_cast<size_t>(row)];
    MakeObject(held);
    return held.object.p;
  }
  return IsNewRow() && row == FocusRow() ? newObject_.p : nullptr;
}

// A row from a one-pass read starts with just its place; the walker turns that into an iterator
// and the iterator gives the object. Both are kept, so the next call returns at once. On failure
// the object stays null, which callers must check.
void vydmPOBufferedDataSource::MakeObject(Held& held) const {
  if (held.object) return;
  if (!held.at && held.place && walker_) (void)walker_->IteratorAt(held.place, &held.at);
  if (held.at) (void)held.at->get_Object(&held.object);
}

vyMiddleLayerBusiness::IPersistentObject* vydmPOBufferedDataSource::FocusObject() {
  if (!HasFocusRow()) return nullptr;
  if (!IsNewRow()) {
    vyMiddleLayerBusiness::IPersistentObject* object = RowObject(FocusRow());
    if (!object) lastWrite_ = E_FAIL;  // the row's object could not be had: its row is gone
    return object;
  }
  // The new row's object is made at the first write and reused until it is saved or cancelled. It
  // is stored only after New() succeeds, so a failed attempt is made afresh next time.
  if (!newObject_) {
    CComPtr<vyMiddleLayerBusiness::IPersistentObject> made;
    lastWrite_ = maker_ ? maker_(&made) : E_FAIL;
    if (SUCCEEDED(lastWrite_) && !made) lastWrite_ = E_FAIL;
    if (SUCCEEDED(lastWrite_)) lastWrite_ = made->New();
    if (FAILED(lastWrite_)) return nullptr;
    newObject_ = made;
  }
  return newObject_;
}

HRESULT vydmPOBufferedDataSource::PutProperty(vyMiddleLayerBusiness::IPersistentObject* object, int column,
                                              const QString& text) {
  CComPtr<IDispatch> properties;
  HRESULT hr = object->QueryInterface(IIDOf<IDispatch>, reinterpret_cast<void**>(&properties));
  if (FAILED(hr)) return hr;
  const DISPID id = MemberId(properties, ColID(column));
  const auto put = [&](CComVariant value) -> HRESULT {
    if (id == DISPID_UNKNOWN) {
      CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(object);
      return named ? named->PutProperty(CComBSTR(ColID(column)), value) : DISP_E_MEMBERNOTFOUND;
    }
    // A property put must pass its value as the argument named DISPID_PROPERTYPUT, or Automation
    // objects refuse the call.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{&value, &named, 1, 1};
    return properties->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &parameters, nullptr, nullptr, nullptr);
  };
  hr = put(CComVariant(text));
  // An emptied cell holds no value: a property no text converts to (a
  // date) takes none rather than refusing the row.
  return hr == DISP_E_TYPEMISMATCH && text.isEmpty() ? put(CComVariant()) : hr;
}

// The text goes both into the pending values and into the object at once; SaveRow later puts the
// pending values again before it saves.
HRESULT vydmPOBufferedDataSource::SetNewValueToFocusRowObjectProperty(int column, const QString& text) {
  SetNewValue(column, text);
  vyMiddleLayerBusiness::IPersistentObject* object = FocusObject();
  return object ? PutProperty(object, column, text) : lastWrite_;
}

void vydmPOBufferedDataSource::RereadFocusRowColumn(int column) {
  vyMiddleLayerBusiness::IPersistentObject* object = HasFocusRow() ? RowObject(FocusRow()) : nullptr;
  if (!object || column < 0 || column >= NumColumns()) return;
  CComPtr<IDispatch> properties;
  if (FAILED(object->QueryInterface(IIDOf<IDispatch>, reinterpret_cast<void**>(&properties)))) return;
  const DISPID id = MemberId(properties, ColID(column));
  CComQIPtr<vyMiddleLayerBusiness::INamedProperty> named(object);
  // Only the row's read value is replaced; a pending new value of the column is left alone.
  Rows()[static_cast<size_t>(FocusRow())].values[column] =
      id == DISPID_UNKNOWN ? NamedPropertyText(named, ColID(column)) : PropertyText(properties, id);
  Notify(vydmDataSourceListener::Change::Values);
}

QStringList vydmPOBufferedDataSource::RowTexts(IDispatch* properties) {
  // The rows are objects of one interface: their members are looked up by
  // name once.
  if (memberIds_.empty()) {
    // The ids come from the first object read and serve all later rows, so the column list must
    // not change after that.
    for (int each = 0; each < NumColumns(); ++each) memberIds_.push_back(MemberId(properties, ColID(each)));
  }
  // The by-name interface is asked for just when some column needs it, sparing a query per row
  // otherwise.
  const bool anyNamed = std::find(memberIds_.begin(), memberIds_.end(), DISPID_UNKNOWN) != memberIds_.end();
  CComPtr<vyMiddleLayerBusiness::INamedProperty> named;
  if (anyNamed) {
    (void)properties->QueryInterface(IIDOf<vyMiddleLayerBusiness::INamedProperty>, reinterpret_cast<void**>(&named));
  }
  QStringList texts;
  texts.reserve(NumColumns());
  for (int column = 0; column < NumColumns(); ++column) {
    const DISPID id = memberIds_[static_cast<size_t>(column)];
    texts << (id == DISPID_UNKNOWN ? NamedPropertyText(named, ColID(column)) : PropertyText(properties, id));
  }
  return texts;
}

short vydmPOBufferedDataSource::WriteFailed(HRESULT hr) {
  lastWrite_ = hr;
  return kObjectWriteFailed;
}

void vydmPOBufferedDataSource::TellValidationFailure(vyMiddleLayerBusiness::IPersistentObject* object) {
  if (!onInvalid_) return;
  CComPtr<vyMiddleLayer::IValidationFailure> failure;
  VARIANT_BOOL valid = VARIANT_TRUE;
  // Says nothing when the object counts itself valid, so a save that failed for another reason
  // does not reach the call-back.
  if (FAILED(object->IsValid(&failure, &valid)) || valid != VARIANT_FALSE || !failure) return;
  onInvalid_(failure);
}

short vydmPOBufferedDataSource::SaveRow() {
  if (!HasFocusRow()) return 0;
  // A new row is saved even with no value typed, while an unchanged existing row counts as
  // success.
  if (!IsRowChanged() && !IsNewRow()) return 0;
  vyMiddleLayerBusiness::IPersistentObject* object = FocusObject();
  if (!object) return WriteFailed(FAILED(lastWrite_) ? lastWrite_ : E_FAIL);
  for (int column = 0; column < NumColumns(); ++column) {
    const std::optional<QString>& value = NewValues()[static_cast<size_t>(column)];
    if (!value) continue;
    // Stops at the first value the object refuses. FinishSave is not reached, so the row stays
    // pending, though the object already has the earlier columns.
    if (const HRESULT hr = PutProperty(object, column, *value); FAILED(hr)) return WriteFailed(hr);
  }
  if (const HRESULT hr = object->Save(); FAILED(hr)) {
    // The result is recorded before the call-back runs, so the code it calls finds lastWrite_ set.
    const short failed = WriteFailed(hr);
    TellValidationFailure(object);
    return failed;
  }
  lastWrite_ = S_OK;
  // The row shows what the object now holds (its id, its defaults).
  CComPtr<IDispatch> properties;
  if (SUCCEEDED(object->QueryInterface(IIDOf<IDispatch>, reinterpret_cast<void**>(&properties)))) {
    // The new row already has its entry in Rows(), so it can be filled here before held_ gets its
    // own.
    Rows()[static_cast<size_t>(FocusRow())].values = RowTexts(properties);
  }
  if (IsNewRow()) {
    Held saved;  // no place in the set's walk until it is read again
    saved.object = newObject_;
    // With five held rows the new one is row 5, and this makes it held_[5], bringing both lists
    // level again.
    held_.push_back(std::move(saved));
    newObject_.Release();
  }
  FinishSave();
  return 0;
}

short vydmPOBufferedDataSource::DeleteRow() {
  if (!HasFocusRow()) return 0;
  if (IsNewRow()) {
    // A new row was not saved yet, so dropping its object is enough and nothing is deleted from
    // the set.
    CancelChanges();
    return 0;
  }
  vyMiddleLayerBusiness::IPersistentObject* object = RowObject(FocusRow());
  if (!object) return WriteFailed(E_FAIL);
  if (const HRESULT hr = object->Delete(); FAILED(hr)) return WriteFailed(hr);
  lastWrite_ = S_OK;
  // Done before the base class deletes its row, while FocusRow() still names the entry to drop.
  held_.erase(held_.begin() + FocusRow());
  return vydmDataSource::DeleteRow();
}

void vydmPOBufferedDataSource::CancelChanges() {
  // Without this the next new row would start from the abandoned object and its values.
  newObject_.Release();
  vydmDataSource::CancelChanges();
}

// False has two meanings: the filter turned the row down, with lastRead_ untouched, or the read
// failed, with the error in lastRead_. Callers must therefore check lastRead_ after it.
bool vydmPOBufferedDataSource::Take(vyMiddleLayerBusiness::IPersistentObjectIterator* at, bool atEnd) {
  Held held;
  // The caller moves its iterator on, so the row keeps a clone that stays at its own place.
  HRESULT hr = at->Clone(&held.at);
  if (SUCCEEDED(hr)) hr = at->get_Object(&held.object);
  CComPtr<IDispatch> properties;
  if (SUCCEEDED(hr) && !held.object) hr = E_FAIL;
  if (SUCCEEDED(hr)) hr = held.object->QueryInterface(IIDOf<IDispatch>, reinterpret_cast<void**>(&properties));
  if (FAILED(hr)) {
    lastRead_ = hr;
    return false;
  }
  QStringList values = RowTexts(properties);
  if (!KeepsFetchedRow(values)) return false;
  Keep(std::move(values), std::move(held), atEnd);
  return true;
}

void vydmPOBufferedDataSource::Keep(QStringList values, Held held, bool atEnd) {
  Row row;
  row.values = std::move(values);
  if (atEnd) {
    Rows().push_back(std::move(row));
    held_.push_back(std::move(held));
  } else {
    // Rows read backward arrive last first; putting each at the front restores the set's order, so
    // 9, 8, 7 ends as 7, 8, 9.
    Rows().insert(Rows().begin(), std::move(row));
    held_.insert(held_.begin(), std::move(held));
  }
}

// Takes the rows of a one-pass read into the window, at its end or its
// start, until it holds the rows wanted.  It lives for one read on the
// reader's caller's stack: its count only counts.
class vydmPOBufferedDataSource::RowSink : public IDispatchImpl<vyMiddleLayerBusiness::IRowValuesSink> {
 public:
  RowSink(vydmPOBufferedDataSource& source, bool atEnd, int wanted)
      : source_(source), atEnd_(atEnd), wanted_(wanted) {}

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IIDOf<vyMiddleLayerBusiness::IRowValuesSink> && iid != IIDOf<IUnknown> && iid != IIDOf<IDispatch>) {
      return E_NOINTERFACE;
    }
    *out = static_cast<vyMiddleLayerBusiness::IRowValuesSink*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }

  HRESULT OnRow(IUnknown* place, long count, VARIANT* values, VARIANT_BOOL* more) override {
    if (!more || (count > 0 && !values)) return E_POINTER;
    QStringList texts;
    texts.reserve(count);
    for (long each = 0; each < count; ++each) texts << TextOf(values[each]);
    if (source_.KeepsFetchedRow(texts)) {
      Held held;
      // Just the place is kept here; MakeObject fetches the object if someone asks for it.
      held.place = place;
      source_.Keep(std::move(texts), std::move(held), atEnd_);
      // Rows the filter drops do not count: with 20 wanted and 5 dropped on the way, the sink goes
      // on asking until the 25th row.
      ++kept_;
    }
    *more = kept_ < wanted_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  int Kept() const { return kept_; }

 private:
  vydmPOBufferedDataSource& source_;
  bool atEnd_;
  int wanted_;
  int kept_ = 0;
};

// With ownRow the walk includes the row the reader stands on, as a fresh read needs; reading on
// leaves it out, since the window has it already. A failed read reports no end, so the caller does
// not take an error for the end of the set.
int vydmPOBufferedDataSource::Walk(vyMiddleLayerBusiness::IPersistentObjectRowReader* reader, bool forward,
                                   bool ownRow, int wanted, bool* ended) {
  *ended = false;
  if (wanted <= 0) return 0;
  if (names_.empty()) {
    for (int column = 0; column < NumColumns(); ++column) names_.emplace_back(ColID(column));
  }
  std::vector<BSTR> names;
  names.reserve(names_.size());
  // These are borrowed from names_, which must stay unchanged while the reader uses them.
  for (const CComBSTR& name : names_) names.push_back(name.m_str);
  RowSink sink(*this, forward, wanted);
  VARIANT_BOOL end = VARIANT_FALSE;
  const long rows = wanted == INT_MAX ? 0 : wanted;  // a whole set: not known
  lastRead_ = reader->ReadRows(static_cast<long>(names.size()), names.data(), forward ? VARIANT_TRUE : VARIANT_FALSE,
                               ownRow ? VARIANT_TRUE : VARIANT_FALSE, rows, &sink, &end);
  *ended = SUCCEEDED(lastRead_) && end == VARIANT_TRUE;
  return sink.Kept();
}

bool vydmPOBufferedDataSource::ReadFromEdge(bool first) {
  Clear();
  walker_.Release();
  lastRead_ = set_ ? S_OK : E_FAIL;
  if (!set_) return false;
  if (windowed_) TellReadAhead();
  long status = 0;
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> at;
  const HRESULT hr = first ? set_->Begin(&status, &at) : set_->End(&status, &at);
  if (FAILED(hr) || status != vyMiddleLayerBusiness::POS_FOUND || !at) {
    lastRead_ = hr;
    // No row to start from: the empty window is marked as being at both ends.
    SetEnds(true, true);
    return false;
  }
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObjectRowReader> reader(at.p);
  if (reader && !objectsOnly_) {
    walker_ = reader;  // already during the walk: a call-back may ask for a row's object
    bool ended = false;
    (void)Walk(reader, first, true, windowed_ ? WindowSize() : INT_MAX, &ended);
    // Falling back is allowed only while no row was taken, or the second way would read the same
    // rows again. The flag set below stays on, so later reads go straight to the objects.
    if (lastRead_ != E_INVALIDARG || NumRows() > 0) {
      if (FAILED(lastRead_)) return NumRows() > 0;
      // The side the read started from is an end by itself; the other side is one only when the
      // walk ran out of rows.
      SetEnds(first || ended, !first || ended);
      return NumRows() > 0;
    }
    objectsOnly_ = true;  // a column is no property of the objects: read them through the objects
    walker_.Release();
    lastRead_ = S_OK;
  }
  VARIANT_BOOL more = VARIANT_TRUE;
  // The window's size counts kept rows, so filtered ones make the walk go further. Without a
  // window it runs to the end of the set.
  while (more == VARIANT_TRUE && (!windowed_ || NumRows() < WindowSize())) {
    (void)Take(at, first);
    if (FAILED(lastRead_)) return NumRows() > 0;
    if (FAILED(lastRead_ = first ? at->Next(&more) : at->Previous(&more))) more = VARIANT_FALSE;
  }
  // If more is still true, the iterator already stands on a row past the full window, so the set
  // goes on.
  const bool beyond = more == VARIANT_TRUE;
  SetEnds(first || !beyond, !first || !beyond);
  return NumRows() > 0;
}

void vydmPOBufferedDataSource::TellReadAhead() const {
  // The window and the row that tells whether the set goes on, as a walk
  // asks for them.
  CComQIPtr<vyMiddleLayerDataAccess::IRowReadAhead> listening(set_);
  if (listening) (void)listening->SetReadAhead(WindowSize() + 1);
}

bool vydmPOBufferedDataSource::ReadFirst() { return ReadFromEdge(true); }
bool vydmPOBufferedDataSource::ReadLast() { return ReadFromEdge(false); }

int vydmPOBufferedDataSource::ReadOn(int count, bool forward) {
  if (!windowed_) return 0;  // the whole set is read already
  // With nothing held there is no edge to go on from, so this becomes a fresh read from the end
  // that suits the direction.
  if (held_.empty()) return (forward ? ReadFirst() : ReadLast()) ? NumRows() : 0;
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> at;
  const Held& edge = forward ? held_.back() : held_.front();
  if (edge.place && walker_) return ReadOnInOnePass(edge.place, count, forward);
  // The clone is moved in place of the held iterator, which must keep pointing at its own row.
  if (!edge.at || FAILED(lastRead_ = edge.at->Clone(&at)) || !at) {
    return ReadFirst() ? NumRows() : 0;  // the set changed under the window: start again
  }
  int added = 0;
  VARIANT_BOOL more = VARIANT_TRUE;
  while (added < count) {
    if (FAILED(lastRead_ = forward ? at->Next(&more) : at->Previous(&more)) || more != VARIANT_TRUE) {
      more = VARIANT_FALSE;
      break;
    }
    if (Take(at, forward)) ++added;
    if (FAILED(lastRead_)) break;
  }
  if (more == VARIANT_TRUE) {
    // Whether the set goes on past the rows read.
    CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> peek;
    // A clone steps ahead so that the iterator itself stays put. The step writes its answer into
    // more, and only a failed call needs it set by hand.
    if (SUCCEEDED(at->Clone(&peek)) && peek && FAILED(forward ? peek->Next(&more) : peek->Previous(&more))) {
      more = VARIANT_FALSE;
    }
  }
  EndReadOn(forward, more == VARIANT_TRUE);
  return added;
}

int vydmPOBufferedDataSource::ReadOnInOnePass(IUnknown* edge, int count, bool forward) {
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> at;
  if (FAILED(lastRead_ = walker_->IteratorAt(edge, &at)) || !at) {
    return ReadFirst() ? NumRows() : 0;  // the set changed under the window: start again
  }
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObjectRowReader> reader(at.p);
  if (!reader) return ReadFirst() ? NumRows() : 0;
  bool ended = false;
  // The edge row is not read again, as it is in the window already.
  const int added = Walk(reader, forward, false, count, &ended);
  EndReadOn(forward, !ended);
  return added;
}

// The ends are worked out after trimming, since dropped rows move an edge of the window away from
// the end of the set. With a window of 50 full and 10 rows read forward, 60 are held, the first 10
// go, and the window is no longer at the start. Reading backward, the end mark survives only if
// nothing was dropped there.
void vydmPOBufferedDataSource::EndReadOn(bool forward, bool more) {
  const size_t before = held_.size();
  Trim(forward);
  const bool trimmed = held_.size() != before;
  if (forward) {
    SetEndsReadOn(trimmed, !more);
  } else {
    SetEnds(!more, AtEnd() && !trimmed);
  }
}

int vydmPOBufferedDataSource::ReadAfter(int count) { return ReadOn(count, true); }
int vydmPOBufferedDataSource::ReadBefore(int count) { return ReadOn(count, false); }

void vydmPOBufferedDataSource::Trim(bool front) {
  // Rows go from the side opposite to the reading direction, so those just read stay. Both lists
  // lose the same entry, which keeps their indexes matched.
  while (windowed_ && static_cast<int>(held_.size()) > WindowSize()) {
    if (front) {
      Rows().erase(Rows().begin());
      held_.erase(held_.begin());
    } else {
      Rows().pop_back();
      held_.pop_back();
    }
  }
}

#include "vydm/podatasource.h"

#include "com/bstr.h"
#include "com/variant.h"
#include "suite/vyMiddleLayerBusiness.h"

namespace {

QString TextOf(const VARIANT& value) {
  if (value.vt == VT_BOOL) return value.boolVal == VARIANT_FALSE ? QStringLiteral("false") : QStringLiteral("true");
  if (value.vt == VT_EMPTY || value.vt == VT_NULL) return {};
  CComVariant text;
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return {};
  return QString::fromUtf16(text.bstrVal, SysStringLen(text.bstrVal));
}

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

}  // namespace

vydmPOBufferedDataSource::vydmPOBufferedDataSource(vyMiddleLayerBusiness::IPersistentObjectSet* set,
                                                   const QStringList& properties, const IID& rowInterface)
    : set_(set), rowInterface_(rowInterface) {
  if (set_) set_->AddRef();
  SetColumns(properties, QString());
}

vydmPOBufferedDataSource::~vydmPOBufferedDataSource() {
  if (set_) set_->Release();
}

void vydmPOBufferedDataSource::Clear() {
  Rows().clear();
  held_.clear();
}

vyMiddleLayerBusiness::IPersistentObject* vydmPOBufferedDataSource::RowObject(int row) const {
  return row >= 0 && row < static_cast<int>(held_.size()) ? held_[static_cast<size_t>(row)].object.p : nullptr;
}

bool vydmPOBufferedDataSource::Take(vyMiddleLayerBusiness::IPersistentObjectIterator* at, bool atEnd) {
  Held held;
  HRESULT hr = at->Clone(&held.at);
  if (SUCCEEDED(hr)) hr = at->get_Object(&held.object);
  CComPtr<IDispatch> properties;
  if (SUCCEEDED(hr) && !held.object) hr = E_FAIL;
  if (SUCCEEDED(hr)) hr = held.object->QueryInterface(IIDOf<IDispatch>, reinterpret_cast<void**>(&properties));
  if (FAILED(hr)) {
    lastRead_ = hr;
    return false;
  }
  Row row;
  // The rows are objects of one interface: their members are looked up by
  // name once.
  if (memberIds_.empty()) {
    for (int column = 0; column < NumColumns(); ++column) memberIds_.push_back(MemberId(properties, ColID(column)));
  }
  for (int column = 0; column < NumColumns(); ++column)
    row.values << PropertyText(properties, memberIds_[static_cast<size_t>(column)]);
  if (!KeepsFetchedRow(row.values)) return false;
  if (atEnd) {
    Rows().push_back(std::move(row));
    held_.push_back(std::move(held));
  } else {
    Rows().insert(Rows().begin(), std::move(row));
    held_.insert(held_.begin(), std::move(held));
  }
  return true;
}

bool vydmPOBufferedDataSource::ReadFromEdge(bool first) {
  Clear();
  lastRead_ = set_ ? S_OK : E_FAIL;
  if (!set_) return false;
  long status = 0;
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> at;
  const HRESULT hr = first ? set_->Begin(&status, &at) : set_->End(&status, &at);
  if (FAILED(hr) || status != vyMiddleLayerBusiness::POS_FOUND || !at) {
    lastRead_ = hr;
    SetEnds(true, true);
    return false;
  }
  VARIANT_BOOL more = VARIANT_TRUE;
  while (more == VARIANT_TRUE && (!windowed_ || NumRows() < WindowSize())) {
    (void)Take(at, first);
    if (FAILED(lastRead_)) return NumRows() > 0;
    if (FAILED(lastRead_ = first ? at->Next(&more) : at->Previous(&more))) more = VARIANT_FALSE;
  }
  const bool beyond = more == VARIANT_TRUE;
  SetEnds(first || !beyond, !first || !beyond);
  return NumRows() > 0;
}

bool vydmPOBufferedDataSource::ReadFirst() { return ReadFromEdge(true); }
bool vydmPOBufferedDataSource::ReadLast() { return ReadFromEdge(false); }

int vydmPOBufferedDataSource::ReadOn(int count, bool forward) {
  if (!windowed_) return 0;  // the whole set is read already
  if (held_.empty()) return (forward ? ReadFirst() : ReadLast()) ? NumRows() : 0;
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> at;
  if (FAILED(lastRead_ = (forward ? held_.back() : held_.front()).at->Clone(&at)) || !at) {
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
    if (SUCCEEDED(at->Clone(&peek)) && peek && FAILED(forward ? peek->Next(&more) : peek->Previous(&more))) {
      more = VARIANT_FALSE;
    }
  }
  const size_t before = held_.size();
  Trim(forward);
  const bool trimmed = held_.size() != before;
  if (forward) {
    SetEnds(AtStart() && !trimmed, more != VARIANT_TRUE);
  } else {
    SetEnds(more != VARIANT_TRUE, AtEnd() && !trimmed);
  }
  return added;
}

int vydmPOBufferedDataSource::ReadAfter(int count) { return ReadOn(count, true); }
int vydmPOBufferedDataSource::ReadBefore(int count) { return ReadOn(count, false); }

void vydmPOBufferedDataSource::Trim(bool front) {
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

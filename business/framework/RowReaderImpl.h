// A data-source iterator's row reader: a list's rows read in one walk of the
// shared cursor, without a business object per row.  One object of the
// set's class is made for the walk and loaded, row after row, with the
// stored properties the names asked for are read from; each value is then
// taken through the class's own getter, so its read checks and derived
// values apply as they do for an object of the set.  A class whose objects
// derive a property from some stored ones names them in
//   static QStringList DerivedFrom(QStringView name);
// (a derived property it does not name, or a class without it, loads every
// stored property).
//
// The iterator class TIterator derives from it beside
// IPersistentObjectIteratorImpl<TIterator, TObject> and answers
// IPersistentObjectRowReader in its COM map.
#pragma once

#include "CMultiDispatch.h"

#include "business/framework/IteratorImpl.h"
#include "com/runtime.h"
#include "com/variant.h"
#include "suite/vyObjectRowReader.h"

#include <set>
#include <utility>
#include <vector>

// The sink is handed the row's values as one array.
static_assert(sizeof(CComVariant) == sizeof(VARIANT));

template <class TIterator, class TObject>
class IPersistentObjectRowReaderImpl : public CDualInterface<vyMiddleLayerBusiness::IPersistentObjectRowReader> {
 public:
  using Interface = vyMiddleLayerBusiness::IPersistentObjectRowReader;

  HRESULT ReadRows(long count, BSTR* names, VARIANT_BOOL forward, VARIANT_BOOL ownRow, long rows,
                   vyMiddleLayerBusiness::IRowValuesSink* sink, VARIANT_BOOL* ended) override {
    static constexpr char kMethod[] = "IPersistentObjectRowReaderImpl::ReadRows()";
    return Run(kMethod, [&] {
      if (!sink || !ended || count < 0 || (count > 0 && !names)) {
        return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
      }
      *ended = VARIANT_FALSE;
      // One read, many objects made on the way (a row's file links): the
      // registry is asked once.
      ClassRegistryScope classes;
      CComObject<TObject>* row = nullptr;
      CComPtr<IUnknown> held;
      ThrowIfFailed(GetObject::MakeForSet(Self(), &row, &held, kMethod));
      std::vector<CDomainPropertyBase*> shown;
      for (long each = 0; each < count; ++each) {
        CDomainPropertyBase* property = row->FindDomainProperty(BstrView(names[each]));
        if (!property) return Report(E_INVALIDARG, vyMiddleLayerMessage::kUnknownProperty, kMethod);
        shown.push_back(property);
      }
      const Loads loads = LoadsFor(*row, names, shown);
      LoadReader reader(Self().DataSource(), loads);
      const bool forwards = forward == VARIANT_TRUE;
      // The rows asked for and the one that tells whether the set goes on.
      ReadAhead(Self().DataSource(), rows > 0 ? rows + 1 : 0);
      if (ownRow != VARIANT_TRUE && !Step(forwards)) {
        *ended = VARIANT_TRUE;
        return S_OK;
      }
      std::vector<CComVariant> values(static_cast<size_t>(count));
      for (;;) {
        ThrowIfFailed(GetObject::OnOwnRow(Self(), kMethod));
        if (const HRESULT hr = Load(*row, loads, reader); FAILED(hr)) {
          return Report(hr, vyMiddleLayerMessage::kRowNotLoaded, kMethod);
        }
        for (size_t each = 0; each < shown.size(); ++each) {
          values[each].Clear();
          TObject* object = row;
          if (FAILED(shown[each]->GetSpec()->InvokeGetter(object, &values[each]))) values[each].Clear();
        }
        VARIANT_BOOL more = VARIANT_TRUE;
        ThrowIfFailed(sink->OnRow(Self().Bookmark().p, count, values.data(), &more));
        if (more != VARIANT_TRUE) {
          *ended = Beyond(forwards) ? VARIANT_FALSE : VARIANT_TRUE;
          return S_OK;
        }
        if (!Step(forwards)) {
          *ended = VARIANT_TRUE;
          return S_OK;
        }
      }
    });
  }

  HRESULT IteratorAt(IUnknown* place, vyMiddleLayerBusiness::IPersistentObjectIterator** iterator) override {
    static constexpr char kMethod[] = "IPersistentObjectRowReaderImpl::IteratorAt()";
    return Run(kMethod, [&] {
      if (!iterator) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
      *iterator = nullptr;
      CComQIPtr<vyMiddleLayerDataAccess::IDataSourceBookmark> bookmark(place);
      if (!bookmark) return Report(E_INVALIDARG, vyMiddleLayerMessage::kInvalidArgument, kMethod);
      if (!Self().DataSource()) return Report(E_FAIL, vyMiddleLayerMessage::kNoRowNavigation, kMethod);
      // The place itself: an iterator on a row that is gone since fails
      // to make its object, rather than standing on the row after it.
      return Self().IteratorOn(bookmark, iterator, kMethod);
    });
  }

 private:
  using GetObject = _IPersistentObjectIterator_get_Object<TIterator, TObject>;
  using Loads = std::vector<std::pair<CComBSTR, CDomainPropertyBase*>>;

  // Tells the data source, where it listens, how many rows a walk reads:
  // this walk's next read, and the first of the next walk (the set's
  // Begin or End), then take them in one go.
  static void ReadAhead(vyMiddleLayerDataAccess::IDataSource* source, long rows) {
    if (rows <= 0) return;
    if (CComQIPtr<vyMiddleLayerDataAccess::IRowReadAhead> listening{source}) (void)listening->SetReadAhead(rows);
  }

  TIterator& Self() { return static_cast<TIterator&>(*this); }
  template <class Body>
  static HRESULT Run(const char* method, Body&& body) {
    return RunReported<TIterator, Interface>(method, std::forward<Body>(body));
  }
  static HRESULT Report(HRESULT hr, long id, const char* method) {
    return TIterator::template ReportMiddleLayerError<Interface>(hr, id, method);
  }

  static bool Stored(const CDomainPropertyBase& property) {
    const long pass = property.GetSpec()->GetFlags() & vyPropertyPass::kLoadMask;
    return pass == vyPropertyPass::kLoadMask || pass == vyPropertyPass::kRead;
  }

  // The stored properties to load for the shown ones (found by the names),
  // in the order a full load reads them (the first pass first); all of them
  // when a derived one's sources are not named.  Properties are matched as
  // objects: no name is compared as text.
  static Loads LoadsFor(TObject& row, BSTR* names, const std::vector<CDomainPropertyBase*>& shown) {
    std::set<const CDomainPropertyBase*> wanted;
    bool everything = false;
    for (size_t each = 0; each < shown.size() && !everything; ++each) {
      if (Stored(*shown[each])) {
        wanted.insert(shown[each]);
        continue;
      }
      QStringList sources;
      if constexpr (requires { TObject::DerivedFrom(QStringView()); }) {
        sources = TObject::DerivedFrom(BstrView(names[each]));
      }
      everything = sources.isEmpty();
      for (const QString& source : sources) wanted.insert(row.FindDomainProperty(source));
    }
    Loads loads;
    for (const long pass : {vyPropertyPass::kLoadMask, vyPropertyPass::kRead}) {
      for (auto& [name, property] : row.DomainProperties()) {
        if ((property->GetSpec()->GetFlags() & vyPropertyPass::kLoadMask) != pass || !row.Accessible(*property)) continue;
        if (everything || wanted.count(property.Get()) > 0) loads.emplace_back(name, property.Get());
      }
    }
    return loads;
  }

  // The stored values of a walk's rows: read a row at a time where the
  // data source offers it (the names resolved once for the walk), else a
  // value at a time.
  class LoadReader {
   public:
    LoadReader(vyMiddleLayerDataAccess::IDataSource* source, const Loads& loads)
        : source_(source), reader_(source), values_(loads.size()) {
      names_.reserve(loads.size());
      for (const auto& load : loads) names_.push_back(load.first);
      if (reader_ && FAILED(reader_->SelectColumns(Count(), names_.data()))) reader_.Release();
    }
    // The row's values, in the order of the loads.
    HRESULT Read() {
      for (CComVariant& value : values_) value.Clear();
      if (reader_) return reader_->ReadColumns(Count(), values_.data());
      for (size_t each = 0; each < names_.size(); ++each) {
        if (const HRESULT hr = source_->GetColumnValue(names_[each], &values_[each]); FAILED(hr)) return hr;
      }
      return S_OK;
    }
    const CComVariant& Value(size_t each) const { return values_[each]; }

   private:
    long Count() const { return static_cast<long>(names_.size()); }

    vyMiddleLayerDataAccess::IDataSource* source_;
    CComQIPtr<vyMiddleLayerDataAccess::IRowColumnReader> reader_;
    std::vector<BSTR> names_;  // the loads' own
    std::vector<CComVariant> values_;
  };

  // The row the cursor stands on into the walk's object, as a load of the
  // object from it would put it (not marked changed, then populated).
  HRESULT Load(TObject& row, const Loads& loads, LoadReader& reader) {
    if (const HRESULT hr = reader.Read(); FAILED(hr)) return hr;
    for (size_t each = 0; each < loads.size(); ++each) loads[each].second->PutValue(reader.Value(each), false);
    row.SetPersisted(true);
    const HRESULT hr = row.AfterObjectPopulated();
    row.SetObjectState(1);
    return hr;
  }

  // The iterator's own move to the next (or previous) row.
  bool Step(bool forwards) {
    VARIANT_BOOL moved = VARIANT_FALSE;
    ThrowIfFailed(forwards ? Self().Next(&moved) : Self().Previous(&moved));
    return moved == VARIANT_TRUE;
  }

  // Whether a row lies beyond the iterator's, which stays where it is.
  bool Beyond(bool forwards) {
    long flag = 1;
    ThrowIfFailed(Self().GoToBookmark(&flag));
    if (flag != 0) return true;  // on the row after a row that is gone
    VARIANT_BOOL moved = VARIANT_FALSE;
    auto& navigation = Self().RowNavigation();
    ThrowIfFailed(forwards ? navigation->MoveToNextRow(&moved) : navigation->MoveToPreviousRow(&moved));
    return moved == VARIANT_TRUE;
  }
};

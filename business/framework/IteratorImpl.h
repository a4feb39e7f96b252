// Data-source iterators.  An iterator stands on one row of its container's
// data source and makes the business object of that row on request.  It
// owns no cursor: all iterators of a container share the container's one,
// and each keeps its place as a bookmark, which it makes under a caller GUID
// of its own and goes back to before every move or read.  It listens to the
// data source: when the sort or filter changes, or the data source closes,
// it lets go of the data source and is no longer valid.
//
// An iterator class TIterator derives from CIteratorImpl<TIterator>,
// IPersistentObjectIteratorImpl<TIterator, TObject>,
// IRequireFactoryManagerImpl<TIterator> and the error reporters, and its
// COM map answers its own CLSID with itself (VY_COM_ENTRY_SELF).
#pragma once

#include "CMultiDispatch.h"

#include "business/framework/EmbeddedSink.h"
#include "business/framework/InProcessObject.h"
#include "business/framework/MethodGuard.h"
#include "business/framework/ObjectFromInterface.h"
#include "com/atlbase.h"
#include "com/dispatch.h"
#include "com/ptr.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vyComErrorImpl.h"
#include "vyDataAccess.h"

// The data-source event sink embedded in an iterator: it lives and dies
// with the iterator, so its count only counts.
template <class Owner>
class CIteratorImplEventSink : public CEmbeddedSink<vyMiddleLayerDataAccess::IDataSourceEvents> {
 public:
  explicit CIteratorImplEventSink(Owner* owner) : owner_(owner) {}

  HRESULT OnSortChanged() override { return this->Tell(owner_, &Owner::OnSortChanged); }
  HRESULT OnFilterChanged() override { return this->Tell(owner_, &Owner::OnFilterChanged); }
  HRESULT OnClosing() override { return this->Tell(owner_, &Owner::OnClosing); }

 private:
  Owner* owner_;
};

template <class TIterator>
class CIteratorImpl {
 public:
  using IDataSource = vyMiddleLayerDataAccess::IDataSource;
  using IRowNavigation = vyMiddleLayerDataAccess::IRowNavigation;
  using IDataSourceBookmark = vyMiddleLayerDataAccess::IDataSourceBookmark;
  using IPersistentObjectSet = vyMiddleLayerBusiness::IPersistentObjectSet;

  CIteratorImpl() : sink_(this) {
    GUID guid{};
    if (FAILED(CoCreateGuid(&guid))) {
      (void)TIterator::ReportError(E_FAIL, QStringLiteral("Failed to get a GUID and set the CallerGUID."), nullptr);
      return;
    }
    OLECHAR text[40] = {};
    StringFromGUID2(guid, text, 40);
    callerGuid_ = CComBSTR(text);
  }
  virtual ~CIteratorImpl() {
    bookmark_.Release();
    (void)ReleaseDataSource();
    container_.Release();
  }
  CIteratorImpl(const CIteratorImpl&) = delete;
  CIteratorImpl& operator=(const CIteratorImpl&) = delete;

  [[nodiscard]] virtual HRESULT SetObjectFactory(IFactoryManager* factoryManager) {
    return Self().SetFactoryManager(factoryManager);
  }
  // Advises the data source, so that the iterator hears of its changes.
  [[nodiscard]] virtual HRESULT SetDataSource(IDataSource* dataSource) {
    static constexpr char kMethod[] = "CIteratorImpl::SetDataSource()";
    if (!dataSource) return Report(E_INVALIDARG, vyMiddleLayerMessage::kInvalidArgument, kMethod);
    // One data source at a time: the one held before stops telling this
    // iterator anything.
    (void)ReleaseDataSource();
    dataSource_ = dataSource;
    (void)dataSource_.QueryInterface(&rowNavigation_);
    cookie_ = 0;
    return dataSource_->Advise(&sink_, &cookie_);
  }
  [[nodiscard]] virtual HRESULT SetContainer(IPersistentObjectSet* container) {
    if (!container) return Report(E_INVALIDARG, vyMiddleLayerMessage::kInvalidArgument, "CIteratorImpl::SetContainer()");
    container_ = container;
    return S_OK;
  }
  // The cursor's current row becomes the iterator's place.
  [[nodiscard]] virtual HRESULT SetBookmark() {
    if (!rowNavigation_) {
      return Report(E_FAIL, vyMiddleLayerMessage::kNoRowNavigation, "CIteratorImpl::SetBookmark()");
    }
    bookmark_.Release();
    return rowNavigation_->CreateBookmark(callerGuid_, &bookmark_);
  }

  virtual CComPtr<IDataSource>& DataSource() { return dataSource_; }
  virtual CComPtr<IRowNavigation>& RowNavigation() { return rowNavigation_; }
  virtual CComPtr<IDataSourceBookmark>& Bookmark() { return bookmark_; }
  virtual CComPtr<IPersistentObjectSet>& Container() { return container_; }
  const CComBSTR& CallerGuid() const { return callerGuid_; }

  [[nodiscard]] virtual HRESULT GetBookmark(IDataSourceBookmark** out) {
    if (!out) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, "CIteratorImpl::GetBookmark()");
    return bookmark_.CopyTo(out);
  }
  [[nodiscard]] virtual HRESULT PutBookmark(IDataSourceBookmark* bookmark) {
    if (!bookmark) return Report(E_INVALIDARG, vyMiddleLayerMessage::kNullBookmark, "CIteratorImpl::PutBookmark()");
    bookmark_ = bookmark;
    return S_OK;
  }

  // The data source's events: every one ends the iterator's use of it.
  [[nodiscard]] virtual HRESULT OnSortChanged() { return ReleaseDataSource(); }
  [[nodiscard]] virtual HRESULT OnFilterChanged() { return ReleaseDataSource(); }
  [[nodiscard]] virtual HRESULT OnClosing() {
    bookmark_.Release();
    return ReleaseDataSource();
  }

  [[nodiscard]] virtual HRESULT ReleaseDataSource() {
    if (dataSource_) {
      (void)dataSource_->UnAdvise(cookie_);
      cookie_ = 0;
    }
    dataSource_.Release();
    rowNavigation_.Release();
    return S_OK;
  }

  // Puts the shared cursor back on the iterator's row; `flag` is the data
  // source's answer (0 on the bookmarked row, 1 on the next row because
  // that one is gone).
  [[nodiscard]] HRESULT GoToBookmark(long* flag) {
    static constexpr char kMethod[] = "CIteratorImpl::GoToBookmark()";
    if (!rowNavigation_) return Report(E_FAIL, vyMiddleLayerMessage::kNoRowNavigation, kMethod);
    if (!bookmark_) return Report(E_FAIL, vyMiddleLayerMessage::kNoBookmark, kMethod);
    return rowNavigation_->GoToBookmark(bookmark_, callerGuid_, flag);
  }

 private:
  TIterator& Self() { return static_cast<TIterator&>(*this); }
  static HRESULT Report(HRESULT hr, long id, const char* method) {
    return TIterator::ReportMiddleLayerError(hr, id, method);
  }

  CComPtr<IDataSource> dataSource_;
  CComPtr<IRowNavigation> rowNavigation_;
  CComPtr<IDataSourceBookmark> bookmark_;
  CComPtr<IPersistentObjectSet> container_;
  long cookie_ = 0;
  CIteratorImplEventSink<CIteratorImpl> sink_;
  CComBSTR callerGuid_;
};

// Moves, comparisons, clones and validity of a data-source iterator.
template <class TIterator>
class IPersistentObjectIteratorSimpleImpl : public CDualInterface<vyMiddleLayerBusiness::IPersistentObjectIterator> {
 public:
  using Interface = vyMiddleLayerBusiness::IPersistentObjectIterator;

  HRESULT Previous(VARIANT_BOOL* moved) override {
    static constexpr char kMethod[] = "IPersistentObjectIteratorSimpleImpl::Previous()";
    return Run(kMethod, [&] {
      if (!moved) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
      long flag = 1;
      ThrowIfFailed(Self().GoToBookmark(&flag));
      ThrowIfFailed(Self().RowNavigation()->MoveToPreviousRow(moved));
      return *moved == VARIANT_TRUE ? Self().SetBookmark() : S_OK;
    });
  }

  // When the bookmarked row is gone, the cursor already stands on the row
  // after it: that row is the next one.
  HRESULT Next(VARIANT_BOOL* moved) override {
    static constexpr char kMethod[] = "IPersistentObjectIteratorSimpleImpl::Next()";
    return Run(kMethod, [&] {
      if (!moved) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
      *moved = VARIANT_FALSE;
      long flag = 1;
      ThrowIfFailed(Self().GoToBookmark(&flag));
      if (flag == 0) {
        ThrowIfFailed(Self().RowNavigation()->MoveToNextRow(moved));
      } else if (flag == 1) {
        *moved = VARIANT_TRUE;
      }
      return *moved == VARIANT_TRUE || flag == 1 ? Self().SetBookmark() : S_OK;
    });
  }

  HRESULT EqualTo(Interface* other, VARIANT_BOOL* equal) override {
    return Compare("IPersistentObjectIteratorSimpleImpl::EqualTo()", other, equal,
                   &vyMiddleLayerDataAccess::IDataSourceBookmark::IsEqualTo);
  }
  HRESULT LessThan(Interface* other, VARIANT_BOOL* less) override {
    return Compare("IPersistentObjectIteratorSimpleImpl::LessThan()", other, less,
                   &vyMiddleLayerDataAccess::IDataSourceBookmark::IsLessThan);
  }

  // A new iterator on the same row, with a bookmark and a caller GUID of its
  // own; the cursor does not move.
  HRESULT Clone(Interface** clone) override {
    static constexpr char kMethod[] = "IPersistentObjectIteratorSimpleImpl::Clone()";
    return Run(kMethod, [&] {
      if (!clone) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
      *clone = nullptr;
      if (!Self().Bookmark()) return Report(E_FAIL, vyMiddleLayerMessage::kNoBookmark, kMethod);
      // Copied as this iterator's: the cursor stands on its row already.
      CComPtr<vyMiddleLayerDataAccess::IDataSourceBookmark> copy;
      ThrowIfFailed(Self().Bookmark()->Clone(Self().CallerGuid(), &copy));
      return IteratorOn(copy, clone, kMethod);
    });
  }

  // A new iterator of the same set holding `bookmark` as its place (a
  // bookmark is never changed, only replaced, so it may be shared).
  [[nodiscard]] HRESULT IteratorOn(vyMiddleLayerDataAccess::IDataSourceBookmark* bookmark, Interface** out,
                                   const char* method) {
    CComObject<TIterator>* made = nullptr;
    CComPtr<IUnknown> held;
    ThrowIfFailed(vyInProcess::Make<TIterator>(method, &made, &held));
    ThrowIfFailed(made->SetObjectFactory(Self().GetFactoryManager()));
    ThrowIfFailed(made->SetDataSource(Self().DataSource()));
    ThrowIfFailed(made->SetContainer(Self().Container()));
    ThrowIfFailed(made->PutBookmark(bookmark));
    return vyInProcess::Hand<TIterator>(held, out, method);
  }

  // Valid while the iterator holds its data source and the cursor comes
  // back to its very row; the cursor is left there.
  HRESULT IsValid(VARIANT_BOOL* valid) override {
    static constexpr char kMethod[] = "IPersistentObjectIteratorSimpleImpl::IsValid()";
    return Run(kMethod, [&] {
      if (!valid) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
      *valid = VARIANT_FALSE;
      if (!Self().DataSource() || !Self().Bookmark()) return S_OK;
      long flag = 1;
      if (SUCCEEDED(Self().GoToBookmark(&flag)) && flag == 0) *valid = VARIANT_TRUE;
      return S_OK;
    });
  }

 protected:
  TIterator& Self() { return static_cast<TIterator&>(*this); }
  template <class Body>
  static HRESULT Run(const char* method, Body&& body) {
    return RunReported<TIterator, Interface>(method, std::forward<Body>(body));
  }
  static HRESULT Report(HRESULT hr, long id, const char* method) {
    return TIterator::template ReportMiddleLayerError<Interface>(hr, id, method);
  }

 private:
  using BookmarkComparison = HRESULT (vyMiddleLayerDataAccess::IDataSourceBookmark::*)(
      vyMiddleLayerDataAccess::IDataSourceBookmark*, VARIANT_BOOL*);

  // The two bookmarks compared by the data source; the cursor does not move.
  HRESULT Compare(const char* method, Interface* other, VARIANT_BOOL* answer, BookmarkComparison comparison) {
    return Run(method, [&] {
      if (!other) return Report(E_INVALIDARG, vyMiddleLayerMessage::kInvalidArgument, method);
      if (!answer) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, method);
      *answer = VARIANT_FALSE;
      if (!Self().Bookmark()) return Report(E_FAIL, vyMiddleLayerMessage::kNoBookmark, method);
      TIterator* otherState = nullptr;
      if (FAILED(GetObjectFromInterface(other, &otherState))) return Report(E_FAIL, vyMiddleLayerMessage::kIteratorOfAnotherClass, method);
      ThrowIfFailed((Self().Bookmark().p->*comparison)(otherState->Bookmark(), answer));
      return S_OK;
    });
  }
};

// get_Object: a new business object of class TObject, made in process,
// prepared by the factory manager and loaded from the iterator's row.
template <class TIterator, class TObject>
class _IPersistentObjectIterator_get_Object {
 public:
  static HRESULT get_Object(TIterator& iterator, vyMiddleLayerBusiness::IPersistentObject** object) {
    static constexpr char kMethod[] = "_IPersistentObjectIterator_get_Object::get_Object()";
    if (!object) return Report(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
    *object = nullptr;
    CComObject<TObject>* made = nullptr;
    CComPtr<IUnknown> held;
    HRESULT hr = MakeForSet(iterator, &made, &held, kMethod);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = OnOwnRow(iterator, kMethod))) return hr;
    hr = made->LoadFromCurrentDataSourceRow(iterator.DataSource());
    if (FAILED(hr)) return Report(hr, vyMiddleLayerMessage::kRowNotLoaded, kMethod);
    return vyInProcess::Hand<TIterator>(held, object, kMethod);
  }

  // A new, empty object of the iterator's set, prepared by the factory
  // manager, read-only with the set and of the set's object category.
  static HRESULT MakeForSet(TIterator& iterator, CComObject<TObject>** made, IUnknown** held, const char* method) {
    HRESULT hr = vyInProcess::Make<TIterator>(method, made, held);
    if (SUCCEEDED(hr)) hr = vyInProcess::Initialise<TIterator>(iterator.GetFactoryManager(), *held, method);
    if (FAILED(hr)) return hr;
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    hr = iterator.Container()->get_ReadOnly(&readOnly);
    if (FAILED(hr)) return hr;
    (*made)->SetReadOnly(readOnly == VARIANT_TRUE);
    long category = 0x8000;
    hr = iterator.Container()->get_ObjectCategory(&category);
    if (FAILED(hr)) return hr;
    (*made)->SetAccessMask(category);
    return S_OK;
  }

  // Puts the shared cursor on the iterator's row; fails when that row is gone.
  static HRESULT OnOwnRow(TIterator& iterator, const char* method) {
    if (!iterator.RowNavigation()) return Report(E_FAIL, vyMiddleLayerMessage::kNoRowNavigation, method);
    long flag = 1;
    const HRESULT hr = iterator.RowNavigation()->GoToBookmark(iterator.Bookmark(), iterator.CallerGuid(), &flag);
    if (FAILED(hr) || flag != 0) {
      return Report(FAILED(hr) ? hr : E_FAIL, vyMiddleLayerMessage::kNotOnBookmarkedRow, method);
    }
    return S_OK;
  }

 private:
  static HRESULT Report(HRESULT hr, long id, const char* method) {
    return TIterator::ReportMiddleLayerError(hr, id, method);
  }
};

template <class TIterator, class TObject>
class IPersistentObjectIteratorImpl : public IPersistentObjectIteratorSimpleImpl<TIterator> {
  using Base = IPersistentObjectIteratorSimpleImpl<TIterator>;

 public:
  virtual ~IPersistentObjectIteratorImpl() = default;

  // Each call makes a new object: two calls give two objects of one row.
  HRESULT get_Object(vyMiddleLayerBusiness::IPersistentObject** object) override {
    return Base::Run("get_Object", [&] {
      return _IPersistentObjectIterator_get_Object<TIterator, TObject>::get_Object(Base::Self(), object);
    });
  }
};

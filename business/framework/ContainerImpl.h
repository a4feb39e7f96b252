// Data-source containers: the rows of one data source presented as a set of
// business objects of one class.  The container owns one data source (made
// by the CLSID given as template argument through the container's factory
// manager, opened on first use) and one cursor on it; every iterator it
// makes shares that cursor and puts it back on its own bookmark first.
//
// A container class T derives from CContainerImpl<T, &CLSID_DataSource,
// TIterator> (over CContainerImplBase), IPersistentObjectSetImpl<T> (over
// IPersistentObjectSetImplBase), IRequireFactoryManagerImpl<T> and the
// error reporters.  Memory containers share CContainerImplBase and
// IPersistentObjectSetImplBase.
#pragma once

#include "CMultiDispatch.h"

#include "business/framework/InProcessObject.h"
#include "business/framework/MethodGuard.h"
#include "com/atlbase.h"
#include "com/ptr.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "suite/vyObjectRowReader.h"
#include "vyComErrorImpl.h"
#include "vyDataAccess.h"

template <class T, const CLSID* DataSourceClsid>
class CContainerImplBase {
 public:
  using IDataSource = vyMiddleLayerDataAccess::IDataSource;
  using IRelativeRowPosition = vyMiddleLayerDataAccess::IRelativeRowPosition;
  using IRelativeRowFind = vyMiddleLayerDataAccess::IRelativeRowFind;
  using IRowNavigation = vyMiddleLayerDataAccess::IRowNavigation;
  using ISupportSorting = vyMiddleLayer::ISupportSorting;
  using ISupportFiltering = vyMiddleLayer::ISupportFiltering;

  CContainerImplBase() = default;
  CContainerImplBase(const CContainerImplBase&) = delete;
  CContainerImplBase& operator=(const CContainerImplBase&) = delete;

  virtual ~CContainerImplBase() {
    try {
      if (dataSource_) {
        VARIANT_BOOL opened = VARIANT_FALSE;
        if (SUCCEEDED(dataSource_->IsOpened(&opened)) && opened == VARIANT_TRUE) (void)dataSource_->Close();
      }
      filtering_.Release();
      sorting_.Release();
      rowNavigation_.Release();
      relativeRowFind_.Release();
      relativeRowPosition_.Release();
      dataSource_.Release();
    } catch (...) {
      (void)T::ReportMiddleLayerError(E_ABORT, vyMiddleLayerMessage::kUnexpectedException,
                                      "CContainerImplBase::~CContainerImplBase()");
    }
  }

  // The container's data source, made and opened on first use; a failure
  // throws vyMiddleLayerException with its HRESULT.  A data source that
  // could not be opened is not kept, so that the next use tries again.
  virtual CComPtr<IDataSource>& DataSource() {
    if (dataSource_) return dataSource_;
    CComQIPtr<IObjectFactory> factory(Owner().GetFactoryManager());
    if (!factory) {
      throw vyMiddleLayerException(T::ReportMiddleLayerError(E_FAIL, vyMiddleLayerMessage::kDataSourceNotCreated,
                                                             "CContainerImplBase::DataSource()"));
    }
    CComPtr<IDataSource> made;
    ThrowIfFailed(factory->CreateObject(*DataSourceClsid, IIDOf<IDataSource>, reinterpret_cast<void**>(&made)));
    if (!made) throw vyMiddleLayerException(E_FAIL);
    ThrowIfFailed(made->Open());
    dataSource_ = made;
    return dataSource_;
  }
  // The data source's other interfaces, asked for once; null when it lacks one.
  virtual CComPtr<IRelativeRowPosition>& RelativeRowPosition() { return Cached(relativeRowPosition_); }
  virtual CComPtr<IRelativeRowFind>& RelativeRowFind() { return Cached(relativeRowFind_); }
  virtual CComPtr<IRowNavigation>& RowNavigation() { return Cached(rowNavigation_); }
  virtual CComPtr<ISupportSorting>& DataSourceSorting() { return Cached(sorting_); }
  virtual CComPtr<ISupportFiltering>& DataSourceFiltering() { return Cached(filtering_); }

  virtual bool ReadOnly() const { return readOnly_; }
  virtual void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  virtual long ObjectCategory() const { return objectCategory_; }
  virtual void SetObjectCategory(long category) { objectCategory_ = category; }

  // Whether the data source was made (for the container's own checks).
  bool HoldsDataSource() const { return dataSource_ != nullptr; }

  // The interfaces that a method cannot do without: one the data source
  // lacks is reported with message 159 under `method` and thrown.
  IRowNavigation* RequiredRowNavigation(const char* method) { return Require(RowNavigation(), method); }
  IRelativeRowFind* RequiredRelativeRowFind(const char* method) { return Require(RelativeRowFind(), method); }
  IRelativeRowPosition* RequiredRelativeRowPosition(const char* method) {
    return Require(RelativeRowPosition(), method);
  }

 private:
  T& Owner() { return static_cast<T&>(*this); }
  template <class I>
  static I* Require(CComPtr<I>& held, const char* method) {
    if (!held) {
      throw vyMiddleLayerException(
          T::ReportMiddleLayerError(E_FAIL, vyMiddleLayerMessage::kMissingDataSourceInterface, method));
    }
    return held;
  }
  template <class I>
  CComPtr<I>& Cached(CComPtr<I>& field) {
    if (!field) (void)DataSource().QueryInterface(&field);
    return field;
  }

  CComPtr<IDataSource> dataSource_;
  CComPtr<IRelativeRowPosition> relativeRowPosition_;
  CComPtr<IRelativeRowFind> relativeRowFind_;
  CComPtr<IRowNavigation> rowNavigation_;
  CComPtr<ISupportSorting> sorting_;
  CComPtr<ISupportFiltering> filtering_;
  bool readOnly_ = false;
  long objectCategory_ = 0x8000;
};

// The data-source container proper: it makes iterators of class TIterator
// on the cursor's current row.
template <class T, const CLSID* DataSourceClsid, class TIterator>
class CContainerImpl : public CContainerImplBase<T, DataSourceClsid> {
 public:
  using IPersistentObjectIterator = vyMiddleLayerBusiness::IPersistentObjectIterator;

  // A new iterator whose bookmark is the cursor's current row.
  [[nodiscard]] virtual HRESULT CreateNewIterator(IPersistentObjectIterator** out) {
    static constexpr char kMethod[] = "CContainerImpl::CreateNewIterator()";
    return RunReported<T, NoInterface>(kMethod, [&] {
      if (!out) return T::ReportMiddleLayerError(E_POINTER, vyMiddleLayerMessage::kNullObjectOutPointer, kMethod);
      *out = nullptr;
      CComObject<TIterator>* made = nullptr;
      CComPtr<IUnknown> held;
      ThrowIfFailed(vyInProcess::Make<T>(kMethod, &made, &held));
      T& owner = static_cast<T&>(*this);
      ThrowIfFailed(made->SetObjectFactory(owner.GetFactoryManager()));
      ThrowIfFailed(made->SetDataSource(this->DataSource()));
      ThrowIfFailed(made->SetContainer(static_cast<vyMiddleLayerBusiness::IPersistentObjectSet*>(&owner)));
      ThrowIfFailed(made->SetBookmark());
      return vyInProcess::Hand<T>(held, out, kMethod);
    });
  }
};

// A list that reads the set a page at a time says how many rows its walks
// read before its first walk: the container hands it to its data source,
// where that listens, so that the walk's first read takes the page in one go.
template <class T>
class IRowReadAheadForwardImpl : public CDualInterface<vyMiddleLayerDataAccess::IRowReadAhead> {
 public:
  HRESULT SetReadAhead(long rows) override {
    using vyMiddleLayerDataAccess::IRowReadAhead;
    return RunReported<T, IRowReadAhead>("IRowReadAheadForwardImpl::SetReadAhead()", [&] {
      CComQIPtr<IRowReadAhead> listening(static_cast<T&>(*this).DataSource().p);
      return listening ? listening->SetReadAhead(rows) : S_OK;
    });
  }
};

// The part of IPersistentObjectSet that data-source and memory containers
// share: FindObject and the read-only flag and object category that every
// object the set makes receives.
template <class T>
class IPersistentObjectSetImplBase : public CDualInterface<vyMiddleLayerBusiness::IPersistentObjectSet> {
 public:
  using Interface = vyMiddleLayerBusiness::IPersistentObjectSet;
  using IPersistentObject = vyMiddleLayerBusiness::IPersistentObject;
  using IPersistentObjectIterator = vyMiddleLayerBusiness::IPersistentObjectIterator;

  virtual ~IPersistentObjectSetImplBase() = default;

  HRESULT FindObject(VARIANT key, long* status, IPersistentObject** object) override {
    static constexpr char kMethod[] = "IPersistentObjectSetImplBase::FindObject()";
    return Run(kMethod, [&] {
      if (!status || !object) return Report(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
      *status = vyMiddleLayerBusiness::POS_UNDETERMINED;
      *object = nullptr;
      CComPtr<IPersistentObjectIterator> iterator;
      HRESULT hr = Find(key, status, &iterator);
      if (FAILED(hr)) return hr;
      if (*status != vyMiddleLayerBusiness::POS_FOUND) {
        *status = vyMiddleLayerBusiness::POS_NOT_FOUND;
        return S_OK;
      }
      *status = vyMiddleLayerBusiness::POS_UNDETERMINED;
      hr = iterator->get_Object(object);
      if (FAILED(hr)) return hr;
      *status = vyMiddleLayerBusiness::POS_FOUND;
      return S_OK;
    });
  }

  HRESULT get_ReadOnly(VARIANT_BOOL* readOnly) override {
    static constexpr char kMethod[] = "IPersistentObjectSetImplBase::get_ReadOnly()";
    return Run(kMethod, [&] {
      if (!readOnly) return Report(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
      *readOnly = Self().ReadOnly() ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    });
  }
  // Only VARIANT_TRUE (-1) makes the set read-only.
  HRESULT put_ReadOnly(VARIANT_BOOL readOnly) override {
    return Run("IPersistentObjectSetImplBase::put_ReadOnly()", [&] {
      Self().SetReadOnly(readOnly == VARIANT_TRUE);
      return S_OK;
    });
  }
  HRESULT get_ObjectCategory(long* category) override {
    static constexpr char kMethod[] = "IPersistentObjectSetImplBase::get_ObjectCategory()";
    return Run(kMethod, [&] {
      if (!category) return Report(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
      *category = Self().ObjectCategory();
      return S_OK;
    });
  }
  // The category becomes the access mask of every object the set makes.
  HRESULT put_ObjectCategory(long category) override {
    return Run("IPersistentObjectSetImplBase::put_ObjectCategory()", [&] {
      Self().SetObjectCategory(category);
      return S_OK;
    });
  }

 protected:
  T& Self() { return static_cast<T&>(*this); }
  template <class Body>
  static HRESULT Run(const char* method, Body&& body) {
    return RunReported<T, Interface>(method, std::forward<Body>(body));
  }
  static HRESULT Report(HRESULT hr, long id, const char* method) {
    return T::template ReportMiddleLayerError<Interface>(hr, id, method);
  }
};

// The data-source half of IPersistentObjectSet: every answer comes from the
// container's data source, and every iterator stands on its cursor.
template <class T>
class IPersistentObjectSetImpl : public IPersistentObjectSetImplBase<T> {
  using Base = IPersistentObjectSetImplBase<T>;
  using IRowNavigation = vyMiddleLayerDataAccess::IRowNavigation;

 public:
  using typename Base::IPersistentObjectIterator;

  HRESULT Find(VARIANT key, long* status, IPersistentObjectIterator** iterator) override {
    static constexpr char kMethod[] = "IPersistentObjectSetImpl::Find()";
    return Base::Run(kMethod, [&] {
      if (!status || !iterator) return Base::Report(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
      *status = vyMiddleLayerBusiness::POS_UNDETERMINED;
      *iterator = nullptr;
      VARIANT_BOOL found = VARIANT_FALSE;
      ThrowIfFailed(Base::Self().DataSource()->FindRowEQ(key, &found));
      return IteratorIfFound(found, status, iterator);
    });
  }

  HRESULT Contains(VARIANT key, VARIANT_BOOL* contained) override {
    static constexpr char kMethod[] = "IPersistentObjectSetImpl::Contains()";
    return Base::Run(kMethod, [&] {
      if (!contained) return Base::Report(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, kMethod);
      *contained = VARIANT_FALSE;
      return Base::Self().DataSource()->Contains(key, contained);
    });
  }

  HRESULT Begin(long* status, IPersistentObjectIterator** iterator) override {
    return Edge("IPersistentObjectSetImpl::Begin()", &IRowNavigation::MoveToFirstRow, status, iterator);
  }
  HRESULT End(long* status, IPersistentObjectIterator** iterator) override {
    return Edge("IPersistentObjectSetImpl::End()", &IRowNavigation::MoveToLastRow, status, iterator);
  }

 private:
  HRESULT Edge(const char* method, HRESULT (IRowNavigation::*move)(VARIANT_BOOL*), long* status,
               IPersistentObjectIterator** iterator) {
    return Base::Run(method, [&] {
      if (!status || !iterator) return Base::Report(E_POINTER, vyMiddleLayerMessage::kNullSetOutPointer, method);
      *status = vyMiddleLayerBusiness::POS_UNDETERMINED;
      *iterator = nullptr;
      IRowNavigation* navigation = Base::Self().RequiredRowNavigation(method);
      VARIANT_BOOL moved = VARIANT_FALSE;
      ThrowIfFailed((navigation->*move)(&moved));
      return IteratorIfFound(moved, status, iterator);
    });
  }
  HRESULT IteratorIfFound(VARIANT_BOOL found, long* status, IPersistentObjectIterator** iterator) {
    if (found != VARIANT_TRUE) {
      *status = vyMiddleLayerBusiness::POS_NOT_FOUND;
      return S_OK;
    }
    ThrowIfFailed(Base::Self().CreateNewIterator(iterator));
    *status = vyMiddleLayerBusiness::POS_FOUND;
    return S_OK;
  }
};

// The bookmark of a data source's row: CBookmarkImpl holds the data-file
// layer's mark of the row and the way back to the data source;
// IDataSourceBookmarkImpl implements IDataSourceBookmark over it.
//
// A bookmark class B derives from both (and from vyLogComErrorImpl<B>) and
// answers its own CLSID as an interface id with its IDataSourceBookmark,
// counted (VY_COM_ENTRY_IID(CLSID_B, IDataSourceBookmark)): that is how a data
// source of the same class recognises its own bookmarks (OwnBookmark).
// Bookmarks are made only by their data source and by Clone; one made any
// other way marks no row and answers E_FAIL.
#pragma once

#include "CMultiDispatch.h"

#include "com/ptr.h"
#include "dataaccess/framework/OperationGuard.h"
#include "mfc/modulestate.h"
#include "vyDataAccess.h"
#include "vycommon/bookmark.h"

#include <memory>

template <class B>
class CBookmarkImpl {
 public:
  virtual ~CBookmarkImpl() = default;

  // Keeps the data source (counted) and its row navigation, and takes over
  // the mark of the row.
  [[nodiscard]] HRESULT Initialize(vyMiddleLayerDataAccess::IDataSource* dataSource,
                                   std::unique_ptr<vyioBookmark> mark) {
    dataSource_ = dataSource;
    rowNavigation_.Release();
    if (dataSource_) dataSource_.QueryInterface(&rowNavigation_);
    mark_ = std::move(mark);
    return S_OK;
  }
  const vyioBookmark* GetBookmark() const { return mark_.get(); }
  vyMiddleLayerDataAccess::IDataSource* GetDataSource() const { return dataSource_; }
  vyMiddleLayerDataAccess::IRowNavigation* GetRowNavigation() const { return rowNavigation_; }
  bool HasBookmark() const { return mark_ != nullptr; }
  bool HasDataSource() const { return dataSource_ != nullptr; }
  bool HasRowNavigation() const { return rowNavigation_ != nullptr; }

  // The bookmark of class B behind an interface pointer, counted; null for a
  // bookmark of another class.
  static CComPtr<vyMiddleLayerDataAccess::IDataSourceBookmark> OwnBookmark(
      vyMiddleLayerDataAccess::IDataSourceBookmark* bookmark, B** own) {
    *own = nullptr;
    CComPtr<vyMiddleLayerDataAccess::IDataSourceBookmark> held;
    if (!bookmark) return held;
    if (FAILED(bookmark->QueryInterface(B::GetObjectCLSID(), reinterpret_cast<void**>(&held))) || !held) return {};
    *own = static_cast<B*>(held.p);
    return held;
  }

 private:
  CComPtr<vyMiddleLayerDataAccess::IDataSource> dataSource_;
  CComPtr<vyMiddleLayerDataAccess::IRowNavigation> rowNavigation_;
  std::unique_ptr<vyioBookmark> mark_;
};

template <class B>
class IDataSourceBookmarkImpl : public CDualInterface<vyMiddleLayerDataAccess::IDataSourceBookmark> {
  using IDataSourceBookmark = vyMiddleLayerDataAccess::IDataSourceBookmark;

 public:
  virtual ~IDataSourceBookmarkImpl() = default;

  HRESULT IsEqualTo(IDataSourceBookmark* other, VARIANT_BOOL* equal) override {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return Compare("IDataSourceBookmarkImpl::IsEqualTo()", other, equal,
                   [](const vyioBookmark& mine, const vyioBookmark& theirs) { return mine == theirs; });
  }

  // True when this bookmark's row comes before the other's in the order of
  // the data source's current sort.
  HRESULT IsLessThan(IDataSourceBookmark* other, VARIANT_BOOL* less) override {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return Compare("IDataSourceBookmarkImpl::IsLessThan()", other, less,
                   [](const vyioBookmark& mine, const vyioBookmark& theirs) { return mine < theirs; });
  }

  // Moves the data source to this bookmark's row and makes a new bookmark of
  // it; the caller text becomes the data source's status text.
  HRESULT Clone(BSTR caller, IDataSourceBookmark** copy) override {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return vyDataSourceOperation::Guarded<IDataSourceBookmark, B>("IDataSourceBookmarkImpl::Clone()", [&] {
      if (!copy) return E_POINTER;
      *copy = nullptr;
      if (!Self().HasRowNavigation()) return E_FAIL;
      CComPtr<IDataSourceBookmark> self(this);
      vyMiddleLayerDataAccess::IRowNavigation* navigation = Self().GetRowNavigation();
      long result = 0;
      HRESULT hr = navigation->GoToBookmark(this, caller, &result);
      if (FAILED(hr)) return hr;
      return navigation->CreateBookmark(caller, copy);
    });
  }

  HRESULT get_PrimaryKey(BSTR* key) override {
    return vyDataSourceOperation::Guarded<IDataSourceBookmark, B>("IDataSourceBookmarkImpl::get_PrimaryKey()", [&] {
      if (!key) {
        return B::template ReportMiddleLayerError<IDataSourceBookmark>(
            E_POINTER, vyDataSourceOperation::kMessageNullPointer, "IDataSourceBookmarkImpl::get_PrimaryKey()");
      }
      *key = nullptr;
      if (!Self().HasBookmark()) return E_FAIL;
      *key = SysAllocStringFromQString(QString::fromUtf8(Self().GetBookmark()->PrimaryKey()));
      return S_OK;
    });
  }

 private:
  B& Self() { return static_cast<B&>(*this); }

  template <class Comparison>
  HRESULT Compare(const char* method, IDataSourceBookmark* other, VARIANT_BOOL* answer, Comparison&& comparison) {
    return vyDataSourceOperation::Guarded<IDataSourceBookmark, B>(method, [&] {
      if (!answer) return E_POINTER;
      B* theirs = nullptr;
      const CComPtr<IDataSourceBookmark> held = B::OwnBookmark(other, &theirs);
      if (!theirs || !theirs->HasBookmark() || !Self().HasBookmark()) return E_FAIL;
      *answer = comparison(*Self().GetBookmark(), *theirs->GetBookmark()) ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    });
  }
};

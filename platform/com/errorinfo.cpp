/*
 * Keeps one error object per thread, so that a failing method can leave a description for its
 * caller. CreateErrorInfo makes an object that is filled through ICreateErrorInfo and read through
 * IErrorInfo, both on the same instance. SetErrorInfo parks it in a thread-local pointer, and
 * GetErrorInfo moves it out again, so each error is fetched at most once.
 */
#include "com/errorinfo.h"

#include "com/bstr.h"
#include "com/ptr.h"

#include <atomic>

namespace {
namespace errorinfoimpl {

// One error description, written through ICreateErrorInfo and read through
// IErrorInfo.
class ErrorInfo final : public ICreateErrorInfo, public IErrorInfo {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    // Both bases derive from IUnknown; answering it through the same one each time keeps the
    // object's COM identity, which clients compare by pointer.
    if (iid == IIDOf<IUnknown> || iid == IIDOf<ICreateErrorInfo>) {
      *object = static_cast<ICreateErrorInfo*>(this);
    } else if (iid == IIDOf<IErrorInfo>) {
      *object = static_cast<IErrorInfo*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    // The count is kept in a local because no member may be read after the delete.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT SetGUID(REFGUID guid) override {
    guid_ = guid;
    return S_OK;
  }
  HRESULT SetSource(const OLECHAR* source) override { return Store(source_, source); }
  HRESULT SetDescription(const OLECHAR* description) override { return Store(description_, description); }
  HRESULT SetHelpFile(const OLECHAR* helpFile) override { return Store(helpFile_, helpFile); }
  HRESULT SetHelpContext(DWORD helpContext) override {
    helpContext_ = helpContext;
    return S_OK;
  }

  HRESULT GetGUID(GUID* guid) override {
    if (!guid) return E_INVALIDARG;
    *guid = guid_;
    return S_OK;
  }
  HRESULT GetSource(BSTR* source) override { return Hand(source_, source); }
  HRESULT GetDescription(BSTR* description) override { return Hand(description_, description); }
  HRESULT GetHelpFile(BSTR* helpFile) override { return Hand(helpFile_, helpFile); }
  HRESULT GetHelpContext(DWORD* helpContext) override {
    if (!helpContext) return E_INVALIDARG;
    *helpContext = helpContext_;
    return S_OK;
  }

 private:
  // Private, so that outside code can end the object only through Release.
  ~ErrorInfo() = default;

  static HRESULT Store(CComBSTR& field, const OLECHAR* text) {
    field = text;
    // Null text is a valid way to clear the field; a null field after non-null text means the
    // string could not be allocated.
    return (text && !field) ? E_OUTOFMEMORY : S_OK;
  }
  static HRESULT Hand(const CComBSTR& field, BSTR* out) {
    if (!out) return E_INVALIDARG;
    // The caller gets a copy to free, and the object keeps its own string.
    return field.CopyTo(out);
  }

  // Starts at 1: that reference belongs to whoever created the object, so CreateErrorInfo needs no
  // AddRef.
  std::atomic<ULONG> references_{1};
  GUID guid_;
  CComBSTR source_;
  CComBSTR description_;
  CComBSTR helpFile_;
  DWORD helpContext_ = 0;
};

// Released when the thread ends.
thread_local CComPtr<IErrorInfo> threadErrorInfo;

}  // namespace errorinfoimpl
}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** created) {
  if (!created) return E_POINTER;
  *created = new (std::nothrow) errorinfoimpl::ErrorInfo;
  return *created ? S_OK : E_OUTOFMEMORY;
}

HRESULT SetErrorInfo(DWORD reserved, IErrorInfo* info) {
  if (reserved != 0) return E_INVALIDARG;
  errorinfoimpl::threadErrorInfo = info;
  return S_OK;
}

HRESULT GetErrorInfo(DWORD reserved, IErrorInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  if (reserved != 0) return E_INVALIDARG;
  *info = errorinfoimpl::threadErrorInfo.Detach();
  // Detach passed on the thread's own reference without changing the count. After one SetErrorInfo
  // with an object, the first call gives S_OK and a second gives S_FALSE.
  return *info ? S_OK : S_FALSE;
}

// The client's proxies of a local server's class factory and objects.
#include "com/atlbase.h"
#include "com/dispatch.h"
#include "com/errorinfo.h"
#include "com/localchannel.h"
#include "com/localserver.h"
#include "com/localwire.h"
#include "com/ptr.h"

#include <map>
#include <mutex>
#include <vector>

namespace vycom {
namespace {

using wire::Request;

// Guards the map below, since registration and lookup may come from different threads.
std::mutex proxyMakersMutex;

// A function-local static is built at first use, so a registration made while other globals are
// still being constructed finds a usable map.
std::map<IID, InterfaceProxyMaker>& ProxyMakers() {
  static std::map<IID, InterfaceProxyMaker> makers;
  return makers;
}

// The function pointer is copied out under the lock and called after the lock is gone, so a maker
// may itself look up or register proxies. Null can stand for "not registered" because
// CoRegisterInterfaceProxy refuses a null maker.
InterfaceProxyMaker ProxyMakerOf(REFIID iid) {
  std::lock_guard lock(proxyMakersMutex);
  const auto found = ProxyMakers().find(iid);
  return found == ProxyMakers().end() ? nullptr : found->second;
}

// A request: its kind, then what `write` puts into it.
template <class Writer>
QByteArray MakeRequest(Request kind, Writer write) {
  QByteArray request;
  QDataStream out(&request, QIODevice::WriteOnly);
  out << static_cast<quint8>(kind);
  // The fields carry no names or tags: what `write` puts here must match, in order and width, what
  // StubConnection's handler for this kind reads.
  write(out);
  return request;
}

// The reply's leading HRESULT; RPC_E_INVALID_DATA for a damaged reply.
HRESULT ReadResult(QDataStream& in) {
  qint32 hr = 0;
  in >> hr;
  return in.status() == QDataStream::Ok ? static_cast<HRESULT>(hr) : RPC_E_INVALID_DATA;
}

// Reads in the order WriteException wrote. The fields are consumed even when the caller wants no
// details, because the call's result follows them in the same stream.
void ReadException(QDataStream& in, EXCEPINFO* target) {
  EXCEPINFO info{};
  qint32 scode = 0;
  in >> info.wCode;
  info.bstrSource = wire::ReadBstr(in);
  info.bstrDescription = wire::ReadBstr(in);
  info.bstrHelpFile = wire::ReadBstr(in);
  in >> info.dwHelpContext >> scode;
  info.scode = scode;
  // With a target, the three strings become the caller's to free; without one they are freed here.
  if (target) {
    *target = info;
    return;
  }
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
}

// A remote object, reached through IDispatch.
class RemoteObject : public CComObjectRootEx<CComMultiThreadModel>, public IDispatch {
 public:
  void Bind(std::shared_ptr<LocalChannel> channel, quint32 id) {
    channel_ = std::move(channel);
    id_ = id;
  }

  // IUnknown and IDispatch are answered locally. Another interface needs a registered maker,
  // checked first because it costs no round trip, and then the server object's own consent. The
  // server keeps no extra reference for this question; the typed proxy made here works through
  // this object.
  HRESULT InternalQueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IIDOf<IUnknown> || iid == IIDOf<IDispatch>) {
      *out = static_cast<IDispatch*>(this);
      InternalAddRef();
      return S_OK;
    }
    InterfaceProxyMaker maker = ProxyMakerOf(iid);
    if (!maker) return E_NOINTERFACE;
    QByteArray reply;
    HRESULT hr = channel_->Call(MakeRequest(Request::QueryInterface,
                                            [&](QDataStream& o) {
                                              o << id_;
                                              wire::WriteGuid(o, iid);
                                            }),
                                &reply);
    if (FAILED(hr)) return hr;
    QDataStream in(reply);
    hr = ReadResult(in);
    if (FAILED(hr)) return hr;
    return maker(this, out);
  }

  // The server keeps one reference per id however many local references exist, so one message
  // gives it back when the last of them goes. It is posted because the stub sends no reply to a
  // Release. From another thread Post sends nothing, and the server keeps the object until the
  // connection closes.
  void FinalRelease() {
    if (channel_) channel_->Post(MakeRequest(Request::Release, [&](QDataStream& o) { o << id_; }));
  }

  HRESULT GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return DISP_E_BADINDEX;
  }

  HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (!names || !ids) return E_POINTER;
    // IDispatch reserves this parameter, which must be the null IID.
    if (iid != GUID_NULL) return DISP_E_UNKNOWNINTERFACE;
    QStringList texts;
    for (UINT i = 0; i < count; ++i) texts << QString::fromUtf16(names[i]);
    QByteArray reply;
    HRESULT hr = channel_->Call(MakeRequest(Request::GetIDsOfNames, [&](QDataStream& o) { o << id_ << texts; }), &reply);
    if (FAILED(hr)) return hr;
    QDataStream in(reply);
    hr = ReadResult(in);
    QList<qint32> found;
    in >> found;
    // The ids are sent with a failing HRESULT too, so they are checked and copied before `hr` is
    // returned. The count check protects the caller's array: 2 ids in answer to 3 names give
    // RPC_E_INVALID_DATA and nothing is written.
    if (in.status() != QDataStream::Ok || found.size() != static_cast<qsizetype>(count)) return RPC_E_INVALID_DATA;
    for (UINT i = 0; i < count; ++i) ids[i] = found[i];
    return hr;
  }

  HRESULT Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo,
                 UINT* argErr) override {
    if (iid != GUID_NULL) return DISP_E_UNKNOWNINTERFACE;
    DISPPARAMS none;
    if (!params) params = &none;
    if (params->cArgs > 0 && !params->rgvarg) return E_INVALIDARG;
    // Checked before the request is built, so a call with an argument that cannot travel has no
    // effect on the server. The index reported is the position in rgvarg, where 0 is the last
    // argument.
    for (UINT i = 0; i < params->cArgs; ++i) {
      if (const HRESULT hr = wire::CheckTravels(params->rgvarg[i]); FAILED(hr)) {
        if (argErr) *argErr = i;
        return hr;
      }
    }
    QByteArray reply;
    HRESULT hr = channel_->Call(MakeRequest(Request::Invoke, [&](QDataStream& o) { WriteCall(o, id, flags, *params, result); }),
                                &reply);
    if (FAILED(hr)) return hr;
    return ReadCallReply(reply, *params, result, excepInfo, argErr);
  }

 private:
  void WriteCall(QDataStream& out, DISPID id, WORD flags, const DISPPARAMS& params, const VARIANT* result) const {
    // StubConnection::Invoke reads this same sequence. The flag for a wanted result lets the
    // server pass its member a null result pointer just as the caller did.
    out << id_ << static_cast<qint32>(id) << flags << (result != nullptr) << static_cast<quint32>(params.cArgs);
    for (UINT i = 0; i < params.cArgs; ++i) wire::WriteVariant(out, params.rgvarg[i]);
    // A list is streamed as its count followed by 4-byte ids, which is how the stub reads it back.
    // A null id array goes as an empty list.
    QList<qint32> named;
    for (UINT i = 0; i < params.cNamedArgs && params.rgdispidNamedArgs; ++i) named << params.rgdispidNamedArgs[i];
    out << named;
  }

  static HRESULT ReadCallReply(const QByteArray& reply, const DISPPARAMS& params, VARIANT* result,
                               EXCEPINFO* excepInfo, UINT* argErr) {
    QDataStream in(reply);
    const HRESULT hr = ReadResult(in);
    quint32 failedArgument = 0;
    bool hasException = false;
    in >> failedArgument >> hasException;
    if (hasException) ReadException(in, excepInfo);
    // IDispatch gives argErr a meaning for these two results; for others the caller's variable
    // keeps its value.
    if (argErr && (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND)) *argErr = failedArgument;
    CComVariant value;
    if (!wire::ReadVariant(in, &value)) return RPC_E_INVALID_DATA;
    // Everything is read into locals before `result` or an argument is stored to, so a reply
    // damaged halfway changes neither. The reply holds one value per by-reference argument, in
    // rgvarg order: with three arguments and VT_BYREF on index 1 alone, one value is read, into
    // outs[1].
    std::vector<CComVariant> outs(params.cArgs);
    for (UINT i = 0; i < params.cArgs; ++i) {
      if ((params.rgvarg[i].vt & VT_BYREF) && !wire::ReadVariant(in, &outs[i])) return RPC_E_INVALID_DATA;
    }
    // A failed call stores no result and no out arguments; the values already read are freed with
    // the locals.
    if (FAILED(hr)) return hr;
    if (result) value.Detach(result);
    for (UINT i = 0; i < params.cArgs; ++i) {
      if (params.rgvarg[i].vt & VT_BYREF) wire::StoreBack(params.rgvarg[i], &outs[i]);
    }
    return hr;
  }

  // Shared with the class factory and its other objects, so the connection lasts until the last of
  // them lets go.
  std::shared_ptr<LocalChannel> channel_;
  quint32 id_ = 0;
};

// The class factory of a class served by a local server.
class RemoteClassFactory : public CComObjectRootEx<CComMultiThreadModel>, public IClassFactory {
 public:
  VY_COM_INTERFACES(RemoteClassFactory, VY_COM_ENTRY(IClassFactory))

  void Bind(std::shared_ptr<LocalChannel> channel, REFCLSID clsid) {
    channel_ = std::move(channel);
    clsid_ = clsid;
  }

  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // An outer object in this process cannot aggregate one that lives in another.
    if (outer) return CLASS_E_NOAGGREGATION;
    quint32 id = 0;
    HRESULT hr = Activate(iid, &id);
    // A server that was just ending closes the connection: a new one is
    // started once.
    if (hr == RPC_E_DISCONNECTED && SUCCEEDED(LocalChannel::Open(clsid_, &channel_))) hr = Activate(iid, &id);
    if (FAILED(hr)) return hr;
    // The smart pointer below holds the new proxy during QueryInterface. If that fails, the proxy
    // goes with it and its FinalRelease gives the id back to the server.
    auto* object = NewObject<CComObjectNoLock<RemoteObject>>();
    if (!object) return E_OUTOFMEMORY;
    object->Bind(channel_, id);
    CComPtr<IDispatch> proxy(object);
    return proxy->QueryInterface(iid, out);
  }

  HRESULT LockServer(BOOL lock) override {
    QByteArray reply;
    // BOOL may be any nonzero number; the comparison makes it the bool that the stub reads.
    const HRESULT hr = channel_->Call(MakeRequest(Request::LockServer, [&](QDataStream& o) { o << (lock != 0); }), &reply);
    if (FAILED(hr)) return hr;
    QDataStream in(reply);
    return ReadResult(in);
  }

 private:
  // The server checks `iid` on the new object before it hands out an id, so an unsupported
  // interface leaves no object behind. An id follows the HRESULT even on failure, as 0, and a
  // reply without it counts as damaged.
  HRESULT Activate(REFIID iid, quint32* id) {
    QByteArray reply;
    HRESULT hr = channel_->Call(MakeRequest(Request::Activate,
                                            [&](QDataStream& o) {
                                              wire::WriteGuid(o, clsid_);
                                              wire::WriteGuid(o, iid);
                                            }),
                                &reply);
    if (FAILED(hr)) return hr;
    QDataStream in(reply);
    hr = ReadResult(in);
    in >> *id;
    return in.status() == QDataStream::Ok ? hr : RPC_E_INVALID_DATA;
  }

  std::shared_ptr<LocalChannel> channel_;
  CLSID clsid_{};
};

// Makes the member's failure, as EXCEPINFO told it, the thread's error info.
void SetErrorFrom(const EXCEPINFO& info) {
  CComPtr<ICreateErrorInfo> created;
  // Without an error object the thread's old error info stays, and the caller still gets its
  // HRESULT.
  if (FAILED(CreateErrorInfo(&created))) return;
  created->SetSource(info.bstrSource);
  created->SetDescription(info.bstrDescription);
  created->SetHelpFile(info.bstrHelpFile);
  created->SetHelpContext(info.dwHelpContext);
  CComQIPtr<IErrorInfo> error(created.p);
  SetErrorInfo(0, error);
}

}  // namespace

// Connects at once, starting the server if need be, so a class that is not registered or cannot
// start fails here and not at the first CreateInstance.
HRESULT GetLocalClassObject(REFCLSID clsid, REFIID iid, void** out) {
  std::shared_ptr<LocalChannel> channel;
  const HRESULT hr = LocalChannel::Open(clsid, &channel);
  if (FAILED(hr)) return hr;
  auto* factory = NewObject<CComObjectNoLock<RemoteClassFactory>>();
  if (!factory) return E_OUTOFMEMORY;
  factory->Bind(std::move(channel), clsid);
  CComPtr<IClassFactory> held(factory);
  return held->QueryInterface(iid, out);
}

}  // namespace vycom

// The first maker for an interface wins: emplace leaves an existing entry alone, and the answer is
// still S_OK.
HRESULT CoRegisterInterfaceProxy(REFIID iid, InterfaceProxyMaker maker) {
  if (!maker) return E_INVALIDARG;
  std::lock_guard lock(vycom::proxyMakersMutex);
  vycom::ProxyMakers().emplace(iid, maker);
  return S_OK;
}

HRESULT CallThroughDispatch(IDispatch* target, DISPID id, WORD flags, std::initializer_list<VARIANT*> arguments,
                            VARIANT* result) {
  if (!target) return E_POINTER;
  // DISPPARAMS wants the last argument first: (a, b, c) becomes {c, b, a}. The copies are shallow,
  // so by-reference arguments still point at the caller's variables, and the values stay the
  // caller's to clear.
  std::vector<VARIANT> reversed;
  for (auto argument = std::rbegin(arguments); argument != std::rend(arguments); ++argument) reversed.push_back(**argument);
  DISPPARAMS params;
  params.rgvarg = reversed.empty() ? nullptr : reversed.data();
  params.cArgs = static_cast<UINT>(reversed.size());
  // A property put must name its new value, which is the last argument and so rgvarg[0]. Setting
  // item 2 to v takes the arguments (2, v), giving rgvarg {v, 2} with the name applying to v.
  DISPID named = DISPID_PROPERTYPUT;
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    params.rgdispidNamedArgs = &named;
    params.cNamedArgs = 1;
  }
  EXCEPINFO info{};
  const HRESULT hr = target->Invoke(id, GUID_NULL, 0, flags, &params, result, &info, nullptr);
  if (hr != DISP_E_EXCEPTION) return hr;
  vycom::SetErrorFrom(info);
  // A member may report an exception by wCode alone, with scode 0; that must not come back as
  // success.
  const HRESULT failure = info.scode ? info.scode : E_FAIL;
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
  return failure;
}

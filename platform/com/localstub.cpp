// The server's side of local servers: a listening socket per class object,
// and per client connection the objects and locks it holds.
#include "com/dispatch.h"
#include "com/localserver.h"
#include "com/localwire.h"
#include "com/ptr.h"

#include <QBuffer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>

#include <cerrno>
#include <map>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vycom {
namespace {

using wire::Request;

// The answer for an object id that this connection does not hold, for example one already
// released.
constexpr HRESULT CO_E_OBJNOTCONNECTED = static_cast<HRESULT>(0x800401FDu);
constexpr HRESULT RPC_E_SERVERFAULT = static_cast<HRESULT>(0x80010105u);
constexpr int kProbeMs = 500;

void WriteException(QDataStream& out, EXCEPINFO& info) {
  out << info.wCode;
  wire::WriteBstr(out, info.bstrSource);
  wire::WriteBstr(out, info.bstrDescription);
  wire::WriteBstr(out, info.bstrHelpFile);
  out << info.dwHelpContext << static_cast<qint32>(info.scode);
  // Writing uses the strings up: they are freed here, and the struct is reset so that it keeps no
  // pointers to freed memory.
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
  info = EXCEPINFO{};
}

// A value to send back: one that cannot travel goes as VT_EMPTY and fails
// the call.
void WriteReturned(QDataStream& out, VARIANT& value, HRESULT* hr) {
  if (FAILED(wire::CheckTravels(value))) {
    // Clearing leaves VT_EMPTY, so a value is still written in this place and the client, which
    // counts on one per slot, stays in step. A failure already in *hr is kept.
    VariantClear(&value);
    if (SUCCEEDED(*hr)) *hr = DISP_E_BADVARTYPE;
  }
  wire::WriteVariant(out, value);
}

// One client's connection: the objects it was handed and the server locks
// it took, all given up when it goes.  Its bytes are read from and written
// to the socket directly through buffers that are wiped before their memory
// is given back (a call may carry a login's password).
class StubConnection : public QObject {
 public:
  // Takes over the descriptor, which Close closes. It is made non-blocking because the read and
  // write loops run until the socket has no more to give or take; a blocking call there would hold
  // up the thread that serves the other clients.
  StubConnection(int socket, IClassFactory* factory, REFCLSID clsid, QObject* parent)
      : QObject(parent), socket_(socket), factory_(factory), clsid_(clsid),
        reading_(socket, QSocketNotifier::Read, this), writing_(socket, QSocketNotifier::Write, this) {
    ::fcntl(socket_, F_SETFL, ::fcntl(socket_, F_GETFL) | O_NONBLOCK);
    // A socket is writable nearly all the time, so this notifier would fire without pause;
    // WritePending turns it on while bytes wait.
    writing_.setEnabled(false);
    connect(&reading_, &QSocketNotifier::activated, this, &StubConnection::ReadRequests);
    connect(&writing_, &QSocketNotifier::activated, this, &StubConnection::WritePending);
  }
  ~StubConnection() override {
    // After a Drop both calls find nothing left to do: no objects, no locks and socket_ at -1.
    LetGo();
    Close();
  }

 private:
  static constexpr qsizetype kReadChunk = 64 * 1024;

  void ReadRequests() {
    // Handling a request can drop the connection, which sets socket_ to -1; the test stops the
    // loop from reading a closed descriptor.
    while (socket_ >= 0) {
      const ssize_t got = ::recv(socket_, input_.Spare(kReadChunk), kReadChunk, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (got <= 0) return Drop();  // the client went
      input_.Grow(got);
      HandleFrames();
    }
  }

  // Answers every whole request read so far.
  void HandleFrames() {
    // One read may bring several requests, or part of one. A partial frame stays in input_ until
    // more bytes arrive, while a frame reported as broken ends the connection.
    while (socket_ >= 0) {
      bool broken = false;
      wire::WipedBytes request;
      if (!wire::TakeFrame(input_, request, &broken)) {
        if (broken) Drop();
        return;
      }
      wire::WipedBytes reply;
      if (!Handle(request, &reply)) return Drop();
      // Release leaves its reply empty and nothing is sent. A frame sent for it would be taken by
      // the client as the answer to its next call.
      if (!reply.IsEmpty()) Send(reply);
    }
  }

  void Send(const wire::WipedBytes& reply) {
    // New replies go behind bytes still waiting, so the client gets them whole and in the order of
    // its requests.
    wire::AppendFrame(output_, reply);
    WritePending();
  }

  void WritePending() {
    while (!output_.IsEmpty()) {
      // MSG_NOSIGNAL turns a write to a client that has gone into an error; otherwise SIGPIPE
      // could end the whole server.
      const ssize_t sent = ::send(socket_, output_.Data(), static_cast<std::size_t>(output_.Size()), MSG_NOSIGNAL);
      if (sent > 0) {
        // A send may take part of the bytes: if 60000 of 100000 go out, the other 40000 stay at
        // the front. Once the socket is full the loop ends, and the notifier calls back here when
        // there is room.
        output_.RemoveFront(sent);
        continue;
      }
      if (sent < 0 && errno == EINTR) continue;
      if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      return Drop();
    }
    writing_.setEnabled(!output_.IsEmpty());
  }

  void Drop() {
    LetGo();
    Close();
    // Drop runs inside this object's own loops and notifier slots, so deletion waits for the event
    // loop. Until then the callers still touch members, and they see from socket_ that they must
    // stop.
    deleteLater();
  }

  void Close() {
    // The notifiers stop before the descriptor is closed, because the system may give the same
    // number to a new file or connection.
    reading_.setEnabled(false);
    writing_.setEnabled(false);
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
  }

  void LetGo() {
    objects_.clear();
    // Undoes the locks this client still holds: with locks_ at 3, the factory gets three
    // LockServer(FALSE) calls.
    for (; locks_ > 0; --locks_) factory_->LockServer(FALSE);
  }

  // False for a request that makes no sense: the connection is dropped.
  bool Handle(const wire::WipedBytes& request, wire::WipedBytes* reply) {
    // Read in place: an unbuffered device keeps no copy of its own.
    QBuffer source;
    source.setData(request.View());
    source.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QDataStream in(&source);
    wire::WipedBytesWriter device(*reply);
    QDataStream out(&device);
    quint8 kind = 0;
    in >> kind;
    switch (static_cast<Request>(kind)) {
      case Request::Activate: Activate(in, out); break;
      case Request::LockServer: LockServer(in, out); break;
      case Request::QueryInterface: QueryInterface(in, out); break;
      case Request::GetIDsOfNames: GetIDsOfNames(in, out); break;
      case Request::Invoke: Invoke(in, out); break;
      case Request::Release: Release(in); break;
      default: return false;
    }
    // A handler that meets a short or damaged request returns without a reply and leaves the
    // stream in error, which becomes false here. A failing HRESULT is an ordinary reply and keeps
    // the connection.
    return in.status() == QDataStream::Ok;
  }

  void Activate(QDataStream& in, QDataStream& out) {
    const CLSID clsid = wire::ReadGuid(in);
    const IID iid = wire::ReadGuid(in);
    if (in.status() != QDataStream::Ok) return;
    CComPtr<IDispatch> object;
    // This socket serves one class, so another class id is refused. The object is asked for
    // IDispatch whatever the client wants, since its calls are carried through that.
    HRESULT hr = clsid == clsid_ ? factory_->CreateInstance(nullptr, IIDOf<IDispatch>, reinterpret_cast<void**>(&object))
                                 : REGDB_E_CLASSNOTREG;
    if (SUCCEEDED(hr) && iid != IIDOf<IUnknown> && iid != IIDOf<IDispatch>) {
      // The second reference just tests for the interface and is dropped at once. If the test
      // fails, the new object is released on return and gets no id.
      CComPtr<IUnknown> asked;
      hr = object->QueryInterface(iid, reinterpret_cast<void**>(&asked));
    }
    quint32 id = 0;
    if (SUCCEEDED(hr)) {
      // Ids count up within one connection and a released one is not handed out again at once, so
      // a late call on it finds nothing. Two clients may both hold an id 1, for different objects.
      id = nextId_++;
      objects_.emplace(id, std::move(object));
    }
    out << static_cast<qint32>(hr) << id;
  }

  void LockServer(QDataStream& in, QDataStream& out) {
    bool lock = false;
    in >> lock;
    if (in.status() != QDataStream::Ok) return;
    HRESULT hr = E_UNEXPECTED;  // an unlock without a lock of this client
    // The count covers this connection alone, so a client cannot undo another's lock. After one
    // lock and one unlock locks_ is 0, and a second unlock gets E_UNEXPECTED without reaching the
    // factory. A call the factory fails leaves the count as it was.
    if (lock || locks_ > 0) hr = factory_->LockServer(lock ? TRUE : FALSE);
    if (SUCCEEDED(hr)) locks_ += lock ? 1 : -1;
    out << static_cast<qint32>(hr);
  }

  // The pointer is borrowed: objects_ keeps the reference. Null means that this connection holds
  // no such id.
  IDispatch* ObjectOf(quint32 id) const {
    const auto found = objects_.find(id);
    return found == objects_.end() ? nullptr : found->second.p;
  }

  void QueryInterface(QDataStream& in, QDataStream& out) {
    quint32 id = 0;
    in >> id;
    const IID iid = wire::ReadGuid(in);
    if (in.status() != QDataStream::Ok) return;
    IDispatch* object = ObjectOf(id);
    HRESULT hr = CO_E_OBJNOTCONNECTED;
    if (object) {
      // The interface pointer is released straight away; the client needs just the HRESULT, as
      // later calls go through the stored IDispatch.
      CComPtr<IUnknown> asked;
      hr = object->QueryInterface(iid, reinterpret_cast<void**>(&asked));
    }
    out << static_cast<qint32>(hr);
  }

  void GetIDsOfNames(QDataStream& in, QDataStream& out) {
    quint32 id = 0;
    in >> id;
    // Each name is at least its 4-byte length.
    const quint32 count = wire::ReadCount(in, wire::kMaxArguments, 4);
    QStringList names;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) names << wire::ReadText(in);
    if (in.status() != QDataStream::Ok) return;
    // These pointers lead into the strings of `names`, which must stay unchanged until the call is
    // over.
    std::vector<const OLECHAR*> texts;
    for (const QString& name : names) texts.push_back(reinterpret_cast<const OLECHAR*>(name.utf16()));
    QList<qint32> ids(names.size(), DISPID_UNKNOWN);
    // Filled beforehand so that the reply has an id per name even when no object is found: two
    // names then give {-1, -1}. The client rejects a list of another length.
    std::vector<DISPID> found(names.size(), DISPID_UNKNOWN);
    IDispatch* object = ObjectOf(id);
    HRESULT hr = CO_E_OBJNOTCONNECTED;
    if (object && !texts.empty()) {
      hr = object->GetIDsOfNames(GUID_NULL, const_cast<LPOLESTR*>(texts.data()), static_cast<UINT>(texts.size()), 0,
                                 found.data());
    }
    for (qsizetype i = 0; i < names.size(); ++i) ids[i] = found[static_cast<std::size_t>(i)];
    out << static_cast<qint32>(hr) << ids;
  }

  void Invoke(QDataStream& in, QDataStream& out) {
    quint32 id = 0;
    qint32 member = 0;
    WORD flags = 0;
    bool wantResult = false;
    in >> id >> member >> flags >> wantResult;
    // Each argument is at least its 2-byte type.
    const quint32 count = wire::ReadCount(in, wire::kMaxArguments, 2);
    if (in.status() != QDataStream::Ok) return;
    // The holders own the values, byRef keeps the by-reference type an argument came with, and
    // `arguments` is what the member sees. They get their full size now because arguments point
    // into holders, and growing the vector later would move those values.
    std::vector<CComVariant> holders(count);
    std::vector<VARTYPE> byRef(count, VT_EMPTY);
    std::vector<VARIANT> arguments(count);
    for (quint32 i = 0; i < count; ++i) {
      // The error is set on the stream because Handle judges the request by its status; a plain
      // return could pass for a handled call with no reply.
      if (!wire::ReadVariant(in, &holders[i], &byRef[i])) return in.setStatus(QDataStream::ReadCorruptData);
      arguments[i] = byRef[i] ? wire::ReferenceTo(&holders[i], byRef[i]) : static_cast<VARIANT>(holders[i]);
    }
    // Named arguments are among the arguments, 4 bytes each.
    const quint32 namedCount = wire::ReadCount(in, count, 4);
    // The names apply to the first entries of rgvarg, so their count is limited to that of the
    // arguments.
    std::vector<DISPID> namedIds(namedCount, DISPID_UNKNOWN);
    for (DISPID& named : namedIds) {
      qint32 dispid = 0;
      in >> dispid;
      named = dispid;
    }
    if (in.status() != QDataStream::Ok) return;

    DISPPARAMS params;
    params.rgvarg = arguments.empty() ? nullptr : arguments.data();
    params.cArgs = count;
    params.rgdispidNamedArgs = namedIds.empty() ? nullptr : namedIds.data();
    params.cNamedArgs = static_cast<UINT>(namedIds.size());
    CComVariant result;
    EXCEPINFO exception{};
    UINT argErr = 0;
    HRESULT hr = CO_E_OBJNOTCONNECTED;
    if (IDispatch* object = ObjectOf(id)) {
      // A C++ exception must not run through Qt's event loop, which called this code; the client
      // gets an HRESULT and the server goes on serving.
      try {
        hr = object->Invoke(member, GUID_NULL, 0, flags, &params, wantResult ? &result : nullptr, &exception, &argErr);
      } catch (...) {
        hr = RPC_E_SERVERFAULT;
      }
    }
    // Puts back the declared type: for VT_BYREF | VT_DECIMAL, 0x400E, the holder's vt becomes
    // 0x000E again. An argument passed as VT_BYREF | VT_VARIANT is left alone, since the member
    // may change the type of such a value.
    for (quint32 i = 0; i < count; ++i) {
      // A reference into a plain holder may overwrite its type (a DECIMAL does).
      if (byRef[i] && (byRef[i] & ~VT_BYREF) != VT_VARIANT) holders[i].vt = byRef[i] & ~VT_BYREF;
    }
    // The values are composed apart because the HRESULT goes ahead of them in the reply, and
    // WriteReturned can still turn a success into a failure.
    wire::WipedBytes rest;
    wire::WipedBytesWriter restDevice(rest);
    QDataStream tail(&restDevice);
    WriteReturned(tail, result, &hr);
    for (quint32 i = 0; i < count; ++i) {
      // Just the by-reference arguments go back, in order, which is what the client's
      // ReadCallReply expects from the flags in its own rgvarg.
      if (byRef[i]) WriteReturned(tail, holders[i], &hr);
    }
    out << static_cast<qint32>(hr) << static_cast<quint32>(argErr) << (hr == DISP_E_EXCEPTION);
    if (hr == DISP_E_EXCEPTION) WriteException(out, exception);
    // Raw bytes, without the length that writeBytes would put in front and the client would
    // misread as data.
    out.writeRawData(rest.Data(), static_cast<int>(rest.Size()));
  }

  void Release(QDataStream& in) {
    quint32 id = 0;
    in >> id;
    // An unknown id erases nothing and is no error. Erasing a known one drops the connection's
    // reference to the object.
    if (in.status() == QDataStream::Ok) objects_.erase(id);
  }

  int socket_;
  CComPtr<IClassFactory> factory_;
  CLSID clsid_;
  QSocketNotifier reading_;
  QSocketNotifier writing_;
  wire::WipedBytes input_;
  wire::WipedBytes output_;
  std::map<quint32, CComPtr<IDispatch>> objects_;
  quint32 nextId_ = 1;
  int locks_ = 0;
};

// The listening socket of one class: each connection of the user's own
// processes is served as it is accepted, from its raw socket.
class StubServer : public QLocalServer {
 public:
  StubServer(REFCLSID clsid, IClassFactory* factory) : clsid_(clsid), factory_(factory) {}

 protected:
  void incomingConnection(quintptr descriptor) override {
    const int socket = static_cast<int>(descriptor);
    // The descriptor belongs to this function from here on, so a refused peer must be closed by
    // hand.
    if (!LocalPeerIsSameUser(socket)) {
      ::close(socket);
      return;
    }
    // As a child of this server the connection can be found and deleted by ClassPublisher; it may
    // also end sooner through its own Drop.
    new StubConnection(socket, factory_, clsid_, this);
  }

 private:
  CLSID clsid_;
  // Not counted here: the ClassPublisher that contains this server holds the reference.
  IClassFactory* factory_;
};

// The socket on which one class object is served.
class ClassPublisher : public QObject {
 public:
  ClassPublisher(REFCLSID clsid, IClassFactory* factory) : clsid_(clsid), factory_(factory), server_(clsid, factory) {
    // Must be set before listen, which applies it when it makes the socket.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
  }
  ~ClassPublisher() override {
    // Listening stops first so that no new client comes in while the existing connections are
    // deleted. Deleting them releases their objects and undoes their locks.
    server_.close();
    qDeleteAll(server_.findChildren<StubConnection*>(Qt::FindDirectChildrenOnly));
  }

  HRESULT Listen() {
    const QString path = LocalServerSocketPath(clsid_);
    if (path.isEmpty()) return E_ACCESSDENIED;
    // A server that crashed leaves its socket file behind, which would make listen fail, so the
    // file is removed. The probe has to come first: removing the path of a live server would cut
    // it off from new clients.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(kProbeMs)) return CO_E_SERVER_EXEC_FAILURE;  // served already
    QLocalServer::removeServer(path);
    return server_.listen(path) ? S_OK : CO_E_SERVER_EXEC_FAILURE;
  }

 private:
  CLSID clsid_;
  // Declared before server_, and so destroyed after it, because server_ uses the same factory
  // through a plain pointer.
  CComPtr<IClassFactory> factory_;
  StubServer server_;
};

struct Publication {
  DWORD cookie;
  CLSID clsid;
  CComPtr<IClassFactory> factory;
  std::unique_ptr<ClassPublisher> publisher;  // null while suspended
};

// Class objects are published and served on the server's main thread.
std::vector<Publication>& Publications() {
  static std::vector<Publication> publications;
  return publications;
}

HRESULT Start(Publication& publication) {
  auto publisher = std::make_unique<ClassPublisher>(publication.clsid, publication.factory);
  const HRESULT hr = publisher->Listen();
  // Stored once it listens, so a non-null publisher means that the class is being served. After a
  // failure the publication stays as it was and can be started again.
  if (SUCCEEDED(hr)) publication.publisher = std::move(publisher);
  return hr;
}

}  // namespace

HRESULT PublishClassObject(DWORD cookie, REFCLSID clsid, IUnknown* factory, bool suspended) {
  Publication publication{cookie, clsid, nullptr, nullptr};
  const HRESULT hr = factory->QueryInterface(IIDOf<IClassFactory>, reinterpret_cast<void**>(&publication.factory));
  if (FAILED(hr)) return hr;
  if (!suspended) {
    // A class that cannot be served at once is not recorded, so the caller has nothing to withdraw
    // after this failure.
    if (const HRESULT started = Start(publication); FAILED(started)) return started;
  }
  Publications().push_back(std::move(publication));
  return S_OK;
}

void WithdrawClassObject(DWORD cookie) {
  // Erasing the entry destroys its publisher, which closes the socket and the connections of its
  // clients. A cookie that is not in the list changes nothing.
  std::erase_if(Publications(), [cookie](const Publication& publication) { return publication.cookie == cookie; });
}

}  // namespace vycom

HRESULT CoResumeClassObjects() {
  for (vycom::Publication& publication : vycom::Publications()) {
    // Makes a repeated call pick up where a failed one stopped. If the second of three classes
    // fails, the first goes on serving and the other two stay suspended; the next call skips the
    // first and tries the second again.
    if (publication.publisher) continue;
    const HRESULT hr = vycom::Start(publication);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

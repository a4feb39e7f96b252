// The client's side of local servers: the user's socket folder, starting a
// server program once, and the connection that carries the calls.
#include "com/localchannel.h"
#include "com/localserver.h"
#include "com/localwire.h"

#include "win/lockfilewait.h"
#include "win/processend.h"
#include "win/registry.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex waitsMutex;
LocalServerTimeouts waits;

constexpr int kConnectAttemptMs = 1000;
constexpr int kStartPollMs = 20;
// The longest a wait for the server lasts before it looks whether the
// process was asked to end.
constexpr int kLookMs = 20;
constexpr char kEmbeddingSwitch[] = "-Embedding";

// A folder that exists, belongs to this user and is open to no one else.
bool IsPrivateFolder(const QString& path) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

QString ClassText(REFCLSID clsid) { return GuidToString(clsid).mid(1, 36); }

// The class's server program: the per-user registration first.
std::optional<QString> ServerProgramOf(REFCLSID clsid) {
  const QString key = QStringLiteral("CLSID\\") + GuidToString(clsid) + QStringLiteral("\\LocalServer32");
  std::optional<QString> path = RegGetString(HKEY_CURRENT_USER, QStringLiteral("Software\\Classes\\") + key, {});
  if (!path || path->isEmpty()) path = RegGetString(HKEY_CLASSES_ROOT, key, {});
  if (!path || path->trimmed().isEmpty()) return std::nullopt;
  return path->trimmed();
}

// A started program that ended (or was never there).  A process that ended
// but is not reaped yet counts as ended.
bool ProcessEnded(qint64 pid) {
  if (::kill(static_cast<pid_t>(pid), 0) != 0) return errno == ESRCH;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  return close >= 0 && line.size() > close + 2 && line.at(close + 2) == 'Z';
}

enum class Connected { Yes, Nobody, Foreign };

// Connects to whatever listens at `socketPath`, and makes sure it runs as
// this user.  An attempt waits no longer than `attemptMs`.
Connected TryConnect(const QString& socketPath, std::unique_ptr<QLocalSocket>* out,
                     int attemptMs = kConnectAttemptMs) {
  auto socket = std::make_unique<QLocalSocket>();
  socket->connectToServer(socketPath);
  if (!socket->waitForConnected(attemptMs)) return Connected::Nobody;
  if (!LocalPeerIsSameUser(socket->socketDescriptor())) return Connected::Foreign;
  *out = std::move(socket);
  return Connected::Yes;
}

// Starts the program and waits until it listens, until `deadline` or until
// the process is asked to end; a program that did not come up by then is
// ended again, so that it cannot linger.
HRESULT StartAndConnect(const QString& program, const QString& socketPath, const QDeadlineTimer& deadline,
                        std::unique_ptr<QLocalSocket>* out) {
  qint64 pid = 0;
  if (!QProcess::startDetached(program, {QString::fromLatin1(kEmbeddingSwitch)}, QString(), &pid))
    return CO_E_SERVER_EXEC_FAILURE;
  while (!deadline.hasExpired() && !vyProcessEnd::Asked()) {
    const int attemptMs = static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, kLookMs));
    switch (TryConnect(socketPath, out, attemptMs)) {
      case Connected::Yes: return S_OK;
      case Connected::Foreign: return E_ACCESSDENIED;
      case Connected::Nobody: break;
    }
    if (ProcessEnded(pid)) return CO_E_SERVER_EXEC_FAILURE;
    QThread::msleep(kStartPollMs);
  }
  ::kill(static_cast<pid_t>(pid), SIGTERM);
  return CO_E_SERVER_EXEC_FAILURE;
}

HRESULT ConnectOrStart(REFCLSID clsid, std::unique_ptr<QLocalSocket>* out) {
  const std::optional<QString> program = ServerProgramOf(clsid);
  if (!program) return REGDB_E_CLASSNOTREG;
  const QString socketPath = LocalServerSocketPath(clsid);
  if (socketPath.isEmpty()) return E_ACCESSDENIED;
  switch (TryConnect(socketPath, out)) {
    case Connected::Yes: return S_OK;
    case Connected::Foreign: return E_ACCESSDENIED;
    case Connected::Nobody: break;
  }
  // One starter at a time among the user's processes; the others find the
  // server the first one started.  The start is one wait, for its turn and
  // for the server in all.
  const QDeadlineTimer deadline(LocalServerWaits().startMs);
  QLockFile starting(socketPath + QStringLiteral(".lock"));
  if (!vyLockFileWait::Take(starting, deadline)) return CO_E_SERVER_EXEC_FAILURE;
  switch (TryConnect(socketPath, out)) {
    case Connected::Yes: return S_OK;
    case Connected::Foreign: return E_ACCESSDENIED;
    case Connected::Nobody: break;
  }
  return StartAndConnect(*program, socketPath, deadline, out);
}

}  // namespace

LocalServerTimeouts LocalServerWaits() {
  std::lock_guard lock(waitsMutex);
  return waits;
}

void SetLocalServerWaits(const LocalServerTimeouts& newWaits) {
  std::lock_guard lock(waitsMutex);
  waits = newWaits;
}

QString LocalServerFolder() {
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtime.isEmpty() || !IsPrivateFolder(runtime)) return {};
  const QString folder = QDir(runtime).filePath(QStringLiteral("vycom"));
  QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return IsPrivateFolder(folder) ? folder : QString();
}

QString LocalServerSocketPath(REFCLSID clsid) {
  const QString folder = LocalServerFolder();
  return folder.isEmpty() ? QString() : QDir(folder).filePath(ClassText(clsid));
}

bool LocalPeerIsSameUser(qintptr socketDescriptor) {
  struct ucred credentials {};
  socklen_t size = sizeof credentials;
  if (::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return size == sizeof credentials && credentials.uid == ::geteuid();
}

namespace vycom {

LocalChannel::LocalChannel(std::unique_ptr<QLocalSocket> socket)
    : socket_(std::move(socket)), thread_(QThread::currentThread()) {}

LocalChannel::~LocalChannel() {
  // A socket is closed on its own thread: from another one, it is handed
  // to that thread's event loop (the server lets go of what the client held
  // when the socket closes, at the latest when the process ends).
  if (!OnOwnThread()) socket_.release()->deleteLater();
}

HRESULT LocalChannel::Open(REFCLSID clsid, std::shared_ptr<LocalChannel>* out) {
  std::unique_ptr<QLocalSocket> socket;
  const HRESULT hr = ConnectOrStart(clsid, &socket);
  if (FAILED(hr)) return hr;
  out->reset(new LocalChannel(std::move(socket)));
  return S_OK;
}

HRESULT LocalChannel::CheckThread() const { return OnOwnThread() ? S_OK : RPC_E_WRONG_THREAD; }

void LocalChannel::Break() {
  broken_ = true;
  socket_->abort();
}

HRESULT LocalChannel::Write(const QByteArray& request) {
  if (broken_) return RPC_E_DISCONNECTED;
  const QByteArray frame = wire::Frame(request);
  if (socket_->write(frame) != frame.size()) {
    Break();
    return RPC_E_DISCONNECTED;
  }
  const QDeadlineTimer deadline(LocalServerWaits().callMs);
  while (socket_->bytesToWrite() > 0) {
    if (const HRESULT hr = WaitForServer(&QLocalSocket::waitForBytesWritten, deadline); FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT LocalChannel::WaitForServer(bool (QLocalSocket::*wait)(int), const QDeadlineTimer& deadline) {
  for (;;) {
    if (vyProcessEnd::Asked()) {
      Break();
      return RPC_E_CALL_CANCELED;
    }
    const int lookMs = static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, kLookMs));
    if ((socket_.get()->*wait)(lookMs)) return S_OK;
    const bool gone = socket_->state() != QLocalSocket::ConnectedState;
    if (gone || deadline.hasExpired()) {
      Break();
      return gone ? RPC_E_DISCONNECTED : RPC_E_TIMEOUT;
    }
  }
}

HRESULT LocalChannel::Call(const QByteArray& request, QByteArray* reply) {
  if (const HRESULT hr = CheckThread(); FAILED(hr)) return hr;
  if (const HRESULT hr = Write(request); FAILED(hr)) return hr;
  const QDeadlineTimer deadline(LocalServerWaits().callMs);
  for (;;) {
    bool tooBig = false;
    if (std::optional<QByteArray> payload = wire::TakeFrame(buffer_, &tooBig)) {
      *reply = std::move(*payload);
      return S_OK;
    }
    if (tooBig) {
      Break();
      return RPC_E_INVALID_DATA;
    }
    if (socket_->bytesAvailable() == 0) {
      if (const HRESULT hr = WaitForServer(&QLocalSocket::waitForReadyRead, deadline); FAILED(hr)) return hr;
    }
    buffer_ += socket_->readAll();
  }
}

void LocalChannel::Post(const QByteArray& request) {
  if (OnOwnThread()) (void)Write(request);
}

}  // namespace vycom

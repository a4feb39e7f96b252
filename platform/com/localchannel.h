// The client's connection to one local server (see localserver.h).
#pragma once

#include "com/unknwn.h"

#include <QByteArray>
#include <QString>
#include <QThread>
#include <memory>

class QDeadlineTimer;
class QLocalSocket;

namespace vycom {

class LocalChannel {
 public:
  // Connects to the server of `clsid`, starting its program when nothing
  // listens yet.  REGDB_E_CLASSNOTREG when no program is registered,
  // CO_E_SERVER_EXEC_FAILURE when it cannot be started or does not listen in
  // time, E_ACCESSDENIED when the socket's folder or peer is not the user's.
  static HRESULT Open(REFCLSID clsid, std::shared_ptr<LocalChannel>* out);

  ~LocalChannel();
  LocalChannel(const LocalChannel&) = delete;
  LocalChannel& operator=(const LocalChannel&) = delete;

  // Sends a request and waits for its reply (within the call time-out).
  // RPC_E_DISCONNECTED when the server has gone, RPC_E_TIMEOUT when it did
  // not answer in time, RPC_E_CALL_CANCELED when the process was asked to
  // end meanwhile (win/processend.h); each leaves the channel broken.
  HRESULT Call(const QByteArray& request, QByteArray* reply);
  // Sends a request that has no reply; failures only break the channel.
  void Post(const QByteArray& request);

  // RPC_E_WRONG_THREAD off the thread that opened the channel.
  HRESULT CheckThread() const;
  bool OnOwnThread() const { return QThread::currentThread() == thread_; }

 private:
  explicit LocalChannel(std::unique_ptr<QLocalSocket> socket);
  HRESULT Write(const QByteArray& request);
  // Waits for the socket (`wait`, one of its waits) until `deadline`,
  // looking between short waits whether the process was asked to end; a
  // failure breaks the channel.
  HRESULT WaitForServer(bool (QLocalSocket::*wait)(int), const QDeadlineTimer& deadline);
  void Break();

  std::unique_ptr<QLocalSocket> socket_;
  QThread* thread_;
  QByteArray buffer_;
  bool broken_ = false;
};

}  // namespace vycom

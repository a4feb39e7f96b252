/*
 * Holds one data folder, tells subscribed sinks when it changes, and lends it to the process as
 * the current data folder between Enter and Leave. Connect must succeed before Enter does. Scopes
 * nest by a counter, and only the outermost pair touches the process-wide folder.
 */
#include "suite/ormo/DataConnection.h"

#include "com/bstr.h"
#include "suite/comerror.h"
#include "vycommon/paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr DWORD kErrorPathNotFound = 3;

QString source() { return QString::fromLatin1(vyDataConnection::kDataConnectionProgId); }

}  // namespace

void CDataConnection::FinalRelease() {
  // Puts the process's folder back when the object goes away with scopes still entered.
  if (scopeDepth_ > 0) RestoreProcessFolder();
  scopeDepth_ = 0;
}

HRESULT CDataConnection::Connect(BSTR folder) {
  const QString requested = QStringFromBSTR(folder);
  if (requested.trimmed().isEmpty())
    return vysuite::ReportError(E_INVALIDARG, source(), QStringLiteral("No data folder was named."));
  const QFileInfo info(QDir::fromNativeSeparators(requested));
  if (!info.isDir())
    return vysuite::ReportError(HRESULT_FROM_WIN32(kErrorPathNotFound), source(),
                                QStringLiteral("The data folder \"%1\" does not exist.").arg(requested));
  // Stored absolute and cleaned, so "/data/a/" and "/data/./a" both become "/data/a" and count as
  // the same folder below, which raises no events.
  const QString path = QDir::cleanPath(info.absoluteFilePath());
  if (path == folder_) return S_OK;
  if (!folder_.isEmpty()) {
    // Cleared before the sinks are told, so one that asks during OnDisconnected finds no folder.
    // The checks above come first, so a bad request leaves the present connection as it was.
    folder_.clear();
    Notify(Event::Disconnected);
  }
  folder_ = path;
  Notify(Event::Connected);
  return S_OK;
}

HRESULT CDataConnection::get_DataFolder(BSTR* folder) {
  if (!folder) return E_POINTER;
  *folder = SysAllocStringFromQString(folder_.isEmpty() ? QStringLiteral("") : folder_);
  return S_OK;
}

HRESULT CDataConnection::get_ConnectionString(BSTR* text) {
  if (!text) return E_POINTER;
  *text = SysAllocStringFromQString(folder_.isEmpty() ? QStringLiteral("")
                                                      : QStringLiteral("Data Folder=%1").arg(folder_));
  return S_OK;
}

HRESULT CDataConnection::AdviseConnectionEvents(vyDataConnection::IConnectionEvents* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_INVALIDARG;
  *cookie = nextCookie_++;
  // Cookies start at 1, leaving the 0 set above to mean no subscription.
  sinks_.emplace(*cookie, sink);
  return S_OK;
}

HRESULT CDataConnection::UnadviseConnectionEvents(DWORD cookie) {
  return sinks_.erase(cookie) ? S_OK : E_INVALIDARG;
}

HRESULT CDataConnection::get_IsConnected(VARIANT_BOOL* connected) {
  if (!connected) return E_POINTER;
  *connected = folder_.isEmpty() ? VARIANT_FALSE : VARIANT_TRUE;
  return S_OK;
}

HRESULT CDataConnection::Enter() {
  if (folder_.isEmpty())
    return vysuite::ReportError(E_UNEXPECTED, source(), QStringLiteral("The data connection is not connected."));
  // Only the step from 0 to 1 saves and switches the folder. After Enter, Enter, Leave the depth
  // is 1 and the folder stays switched; the next Leave restores it. A Connect inside a scope does
  // not switch the process's folder.
  if (scopeDepth_++ == 0) {
    folderBeforeScope_ = vyPath::DataFolder();
    vyPath::SetDataFolder(folder_);
  }
  return S_OK;
}

HRESULT CDataConnection::Leave() {
  if (scopeDepth_ == 0) return E_UNEXPECTED;
  if (--scopeDepth_ == 0) RestoreProcessFolder();
  return S_OK;
}

void CDataConnection::RestoreProcessFolder() { vyPath::SetDataFolder(folderBeforeScope_); }

void CDataConnection::Notify(Event event) {
  // A snapshot: a sink may unadvise while it is told.
  std::vector<CComPtr<vyDataConnection::IConnectionEvents>> sinks;
  for (const auto& [cookie, sink] : sinks_) sinks.push_back(sink);
  // The copied pointers hold references, so a sink that unadvises stays alive through the loop.
  // One removed by an earlier sink still hears this event, and one added now waits for the next.
  for (const auto& sink : sinks) event == Event::Connected ? sink->OnConnected() : sink->OnDisconnected();
}

#include "core/suite/qzstartup.h"

#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "core/suite/qzversionentry.h"
#include "hqm/messagebox.h"
#include "hqm/rcstring.h"
#include "mfc/afxframe.h"
#include "mfc/dlgtemplate.h"
#include "mfc/version.h"
#include "mfc/winapp.h"
#include "suite/comerror.h"
#include "suite/eventlog.h"
#include "suite/vyComUtils.h"
#include "win/eventlog.h"
#include "win/module.h"
#include "win/resources.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>

// The library's COM module.
CComModule theModule;

const char* const kFieldcoreTypeLibrary = "{73BBA70F-83E8-4C69-8FFD-CBB70481E70B}";

namespace {

constexpr GUID LIBID_Fieldcore = MakeGuid("73BBA70F-83E8-4C69-8FFD-CBB70481E70B");
constexpr WORD kEventCategory = 4;
constexpr DWORD kEventId = 100;
constexpr std::uint32_t kFirstSuiteError = 0x80440330u;
constexpr std::uint32_t kLastSuiteError = 0x80440346u;
constexpr UINT kReinstallSoftware = 13037;
// The suite's other host programs, which keep their own resources unchained.
constexpr const char* kUnchainedHosts[] = {"vysetup", "vyupgrade", "vyadmin"};

HMODULE ownModule() {
  static const char anchor = 0;
  return GetModuleHandleFromAddress(&anchor);
}

// Process attach and detach: the library's COM module lives while it is
// loaded, and its resources (dialogs, strings) join the host's resource
// chain unless the host is one of the suite's other programs.
struct LibraryLifetime {
  LibraryLifetime() {
    theModule.Init({}, nullptr, &LIBID_Fieldcore);
    chained = qzChainsResources(GetModuleFileName(nullptr));
    if (chained) AfxAddResourceChain(ownModule());
  }
  ~LibraryLifetime() {
    if (chained) AfxRemoveResourceChain(ownModule());
    theModule.Term();
  }
  bool chained = false;
};
const LibraryLifetime lifetime;

// Copies `text` into a buffer of `size` bytes, cut (never inside a
// character) to leave room for the terminator.
void copyBounded(const QString& text, char* buffer, int size) {
  if (!buffer || size <= 0) return;
  QByteArray bytes = text.toUtf8();
  qsizetype length = std::min<qsizetype>(bytes.size(), size - 1);
  while (length > 0 && length < bytes.size() && (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80) --length;
  std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(length));
  buffer[length] = '\0';
}

QString suiteDescription(long hr) {
  CLSID clsid{};
  CComPtr<vyComUtils::ILoadString> strings;
  CComBSTR text;
  if (FAILED(CLSIDFromProgID(QString::fromLatin1(vyComUtils::kStringsProgId), &clsid)) ||
      FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, &strings)) ||
      FAILED(strings->GetString(static_cast<long>(hr & 0xFFFF), &text)))
    return {};
  return text.ToQString();
}

// The caption of the error box: the running application's name, else the
// program's as a person knows it (the host's "Corvell (QZ)", as the host's
// own boxes are titled).
QString applicationName() {
  const CWinApp* app = AfxGetApp();
  if (app && !app->m_pszAppName.isEmpty()) return app->m_pszAppName;
  return ProgramName();
}

}  // namespace

extern "C" void x_dll_version(char* productName, int productNameSize, char* version, int versionSize) {
  QString name = QStringLiteral("Corvell General Functions");
  QString number = QStringLiteral("XX.XX.XX");
  if (const auto info = GetModuleVersionInfo(ownModule())) {
    name = info->productName;
    const auto& parts = info->fileVersion;
    number = vyBase::Version(parts[0], parts[1], parts[2], parts[3]).ToString(true, false);
  }
  copyBounded(name, productName, productNameSize);
  copyBounded(number, version, versionSize);
}

bool OSHasEventLog() { return true; }

long LogEvent(wchar_t* message, CString source) {
  if (!OSHasEventLog()) return E_FAIL;
  const QString text = message ? QString::fromWCharArray(message) : QString();
  return vysuite::WriteSuiteEvent(EVENTLOG_ERROR_TYPE, kEventCategory, kEventId, source, text) ? S_OK : E_FAIL;
}

CString qzErrorDescription(long hr) {
  const auto code = static_cast<std::uint32_t>(hr);
  if (code >= kFirstSuiteError && code <= kLastSuiteError) return suiteDescription(hr);
  hqmRCString reinstall("Fieldcore");
  return reinstall.Get(kReinstallSoftware);
}

namespace {

void ShowErrorBox(const QString& text, unsigned int style) {
  // The host's task windows learn that a modal box is up.
  TaskWindowLookup::PreModalDialogCall(TaskWindowLookup::GetTopmostAppWindow(), nullptr);
  hqmMessageBox(text, applicationName(), style);
  TaskWindowLookup::PostModalDialogCall();
}

}  // namespace

void DisplayErrorMessage(hqmRCString& message, long hr, unsigned int style) {
  ShowErrorBox(message.Get() + QStringLiteral("  ") + qzErrorDescription(hr), style);
}

void DisplayErrorMessageWithCause(hqmRCString& message, long hr, unsigned int style) {
  const QString cause = vysuite::TakeErrorDescription();
  if (cause.isEmpty()) return DisplayErrorMessage(message, hr, style);
  ShowErrorBox(message.Get() + QStringLiteral("  ") + cause, style);
}

bool qzChainsResources(const QString& hostProgram) {
  const QString name = QFileInfo(hostProgram).fileName().toLower();
  for (const char* other : kUnchainedHosts) {
    if (name.contains(QLatin1String(other))) return false;
  }
  return true;
}

// Bodies of the error reporting: text look-ups in the three tables and the
// system's texts, error info, and the event-log entry.
#include "vyComErrorImpl.h"

#include "com/bstr.h"
#include "com/errorinfo.h"
#include "com/ptr.h"
#include "com/runtime.h"
#include "suite/dataaccess/vyMiddleLayerErrors.h"
#include "suite/vyComUtils.h"
#include "suite/vyEventLogger.h"
#include "win/resources.h"

#include <array>
#include <utility>

namespace {

// The system's texts of the HRESULTs the data access meets, in the form the
// system gives them (ending in ".\r\n").
struct SystemMessage {
  HRESULT hr;
  const char* text;
};
// SystemText searches this from the top and takes the first row whose code is equal. Some names
// are Win32 codes in HRESULT form already: E_ACCESSDENIED is 0x80070005, the same value as
// HRESULT_FROM_WIN32(5), so a row for Win32 error 5 would never be reached.
constexpr std::array kSystemMessages = {
    SystemMessage{E_FAIL, "The operation failed for an unspecified reason.\r\n"},
    SystemMessage{E_INVALIDARG, "One of the arguments is not valid.\r\n"},
    SystemMessage{E_POINTER, "A required pointer is missing.\r\n"},
    SystemMessage{E_ABORT, "The operation was stopped.\r\n"},
    SystemMessage{E_NOTIMPL, "The operation is not available.\r\n"},
    SystemMessage{E_NOINTERFACE, "The object does not offer the interface that was asked for.\r\n"},
    SystemMessage{E_UNEXPECTED, "An unexpected failure occurred.\r\n"},
    SystemMessage{E_OUTOFMEMORY, "There is not enough memory to complete the operation.\r\n"},
    SystemMessage{E_ACCESSDENIED, "Access is denied.\r\n"},
    SystemMessage{E_HANDLE, "The handle is not valid.\r\n"},
    SystemMessage{HRESULT_FROM_WIN32(2), "The file cannot be found.\r\n"},
    SystemMessage{HRESULT_FROM_WIN32(3), "The path cannot be found.\r\n"},
    SystemMessage{HRESULT_FROM_WIN32(32), "The file is being used by another process.\r\n"},
    SystemMessage{HRESULT_FROM_WIN32(33), "Another process has locked a part of the file.\r\n"},
    SystemMessage{HRESULT_FROM_WIN32(80), "The file exists already.\r\n"},
    SystemMessage{HRESULT_FROM_WIN32(112), "There is not enough space on the disk.\r\n"},
    SystemMessage{DISP_E_TYPEMISMATCH, "The value is of the wrong type.\r\n"},
    SystemMessage{DISP_E_OVERFLOW, "The value is out of range.\r\n"},
    SystemMessage{CLASS_E_NOAGGREGATION, "The class cannot be aggregated.\r\n"},
    SystemMessage{REGDB_E_CLASSNOTREG, "The class is not registered.\r\n"},
};

// Id of the text that SystemText asks the string server for when no row of the table matches.
constexpr long kNoSystemTextMessage = 201;
// Without the "Brackwater." prefix in this one place.
constexpr char kComUtilsStringsShortProgId[] = "vyComUtils.vyComUtilsStrings";

// Knows two string servers: every source but MiddleLayer gets the vyComUtils one. Lookup therefore
// deals with Source::Module before it calls this.
const char* ProgIdOf(vyErrorText::Source source) {
  return source == vyErrorText::Source::MiddleLayer ? vyMiddleLayerErrors::kMiddleLayerErrorStringsProgId
                                                    : vyComUtils::kStringsProgId;
}

// What the error info reads when a report found no text at all.
constexpr char kNoTextDescription[] = "Unknown Error";

// The text of an id from a string-table server; null on any failure.
QString ServerText(const QString& progId, long id) {
  // A new server object is created for each look-up and released on return; nothing is cached
  // between calls.
  CLSID clsid{};
  if (FAILED(CLSIDFromProgID(progId, &clsid))) return {};
  CComPtr<vyComUtils::ILoadString> strings;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, &strings)) || !strings) return {};
  CComBSTR text;
  if (FAILED(strings->GetString(id, &text))) return {};
  return text.ToQString();
}

// String resource ids have 16 bits, so an id below 0 or above 65535 gives a null text before the
// cast to UINT. The characters are copied into the QString, which so does not depend on the
// resource view.
QString ModuleText(HINSTANCE module, long id) {
  if (id < 0 || id > 0xFFFF) return {};
  const std::optional<std::u16string_view> text = FindString(module, static_cast<UINT>(id));
  if (!text) return {};
  return QString(reinterpret_cast<const QChar*>(text->data()), static_cast<qsizetype>(text->size()));
}

}  // namespace

// The null class id makes SetClassErrorInfo leave the source of the error info unset.
HRESULT ErrorNoClass(HRESULT hr, const QString& description) {
  return vyErrorReport::SetClassErrorInfo(hr, GUID_NULL, GUID_NULL, description);
}

namespace vyErrorText {

QString SystemText(HRESULT hr) {
  for (const SystemMessage& message : kSystemMessages) {
    if (message.hr != hr) continue;
    QString text = QString::fromLatin1(message.text);
    // Cuts the period, carriage return and line feed, three characters: "Access is denied.\r\n"
    // becomes "Access is denied".
    const qsizetype end = text.indexOf(QStringLiteral(".\r\n"));
    if (end >= 0) text.remove(end, 3);
    return text;
  }
  return ServerText(QString::fromLatin1(kComUtilsStringsShortProgId), kNoSystemTextMessage);
}

// An explicit id goes straight to the source's table. Id 0 means that the HRESULT itself chooses
// the text: outside the vy facility it is a system text, inside it the low 16 bits become the id,
// so a code ending in 0x0141 looks up message 321. `module` is used for Source::Module alone.
QString Lookup(Source source, HRESULT hr, long id, HINSTANCE module) {
  if (id == 0) {
    if (!IsVyFacility(hr)) return SystemText(hr);
    id = static_cast<long>(HRESULT_CODE(hr));
  }
  if (source == Source::Module) return ModuleText(module, id);
  return ServerText(QString::fromLatin1(ProgIdOf(source)), id);
}

}  // namespace vyErrorText

namespace vyErrorReport {

// Returns `hr` unchanged on every path, so a caller can return the call's result directly. A
// success code leaves the thread's error info alone, and a failure to create the object loses the
// description but not the error code.
HRESULT SetClassErrorInfo(HRESULT hr, const CLSID& clsid, const IID& iid, const QString& description) {
  if (SUCCEEDED(hr)) return hr;
  CComPtr<ICreateErrorInfo> created;
  if (FAILED(CreateErrorInfo(&created)) || !created) return hr;
  // Tests for null, not for empty: a description that is empty but not null is passed on as it is.
  const CComBSTR text(description.isNull() ? QString::fromLatin1(kNoTextDescription) : description);
  created->SetDescription(text);
  created->SetGUID(iid);
  QString progId;
  if (clsid != GUID_NULL && SUCCEEDED(ProgIDFromCLSID(clsid, &progId))) {
    const CComBSTR source(progId);
    created->SetSource(source);
  }
  // SetErrorInfo takes the reading interface, while the object was filled through
  // ICreateErrorInfo, so the same object is queried for it.
  CComQIPtr<IErrorInfo> info(created.p);
  SetErrorInfo(0, info);
  return hr;
}

// Returns nothing and gives up quietly when the logger cannot be found or created, so a report's
// HRESULT does not depend on the log.
void LogEvent(const QString& eventSource, const char* method, long code, long type, const QString& description) {
  CLSID clsid{};
  if (FAILED(CLSIDFromProgID(QString::fromLatin1(vyEventLogger::kLoggerProgId), &clsid))) return;
  CComPtr<vyEventLogger::ILogger> logger;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, &logger)) || !logger) return;
  QString source = eventSource;
  // The method goes on a second line of the source text; a null method leaves the event source by
  // itself.
  if (method) source += QChar(u'\n') + QString::fromLatin1(method);
  const CComBSTR sourceText(source);
  const CComBSTR descriptionText(description);
  logger->LogEvent(code, type, sourceText, descriptionText);
}

// Sets the error info and writes the log entry for a failure; a success code does neither. The
// entry carries code 1, not `hr`.
HRESULT ReportNoClass(HRESULT hr, const QString& description, const char* method) {
  if (SUCCEEDED(hr)) return hr;
  ErrorNoClass(hr, description);
  LogEvent(QString::fromLatin1(kUnspecifiedEventSource), method, 1, kClasslessEventType, description);
  return hr;
}

QString CurrentErrorDescription() {
  CComPtr<IErrorInfo> info;
  // GetErrorInfo takes the error info off the thread, hence the SetErrorInfo below. With none set
  // it answers S_FALSE, which is a success code, so the test is against S_OK and not with FAILED.
  if (GetErrorInfo(0, &info) != S_OK || !info) return {};
  CComBSTR description;
  info->GetDescription(&description);
  SetErrorInfo(0, info);  // leave it for the caller
  return description.ToQString();
}

}  // namespace vyErrorReport

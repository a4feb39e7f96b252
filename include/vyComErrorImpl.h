// Error reporting of the change-management COM classes: a failure becomes an
// HRESULT, the thread's error info and one entry of the suite's event log.
//
// The texts come from three tables: the middle layer's error strings and the
// COM-utility strings (outside servers, reached by ProgID) and the module's
// own string table.  A report with message id 0 takes its text from the
// failing HRESULT: facility 0x44 gives the message of its low 16 bits, any
// other facility the system's text of the HRESULT.
//
// A class T that reports supplies:
//   static const CLSID& GetObjectCLSID();       (CComCoClass)
//   static const ComInterfaceEntry* GetInterfaceMap();  (VY_COM_INTERFACES)
//   static constexpr char kEventLogSource[];    "Brackwater.ChangeManagement.<coclass>"
// and may replace  static HINSTANCE ResourceInstance()  (the module whose
// string table holds its own messages; by default the module of theModule).
#pragma once

#include "com/atlbase.h"
#include "com/errorinfo.h"

#include <QString>

// The event-log entry types of the reports.
constexpr long kDataAccessEventType = 6;  // reports of a class
constexpr long kClasslessEventType = 1;   // reports without a class
// The source of the reports without a class.
inline constexpr char kUnspecifiedEventSource[] = "Unspecified source.";

// Sets the thread's error info (no class, no interface, no help) for a
// failing HRESULT; answers `hr` unchanged.
HRESULT ErrorNoClass(HRESULT hr, const QString& description);

namespace vyErrorText {

// Where a message id's text is looked up.
enum class Source { MiddleLayer, ComUtils, Module };

// The text of a message: for id 0 the HRESULT's own text as above.  The
// outside tables are created for each look-up; a table that cannot be made
// or has no such text gives an empty text.  `module` is the module whose
// string table the Module source reads.
QString Lookup(Source source, HRESULT hr, long id, HINSTANCE module);
// The system's text of an HRESULT, without its first ".\r\n"; when the
// system has none, message 201 of the COM-utility strings.
QString SystemText(HRESULT hr);

}  // namespace vyErrorText

namespace vyErrorReport {

// Error info with a class (its ProgID, when it has one, as the source), an
// interface (GUID_NULL: none) and a description.
HRESULT SetClassErrorInfo(HRESULT hr, const CLSID& clsid, const IID& iid, const QString& description);
// One entry through the suite's event logger ("vyEventLogger.Logger"): the
// source text is `eventSource`, then a line feed and `method` when there is a
// method text.  Nothing is logged when the logger cannot be made.
void LogEvent(const QString& eventSource, const char* method, long code, long type, const QString& description);
// The report of code without a class: error info without class and
// interface, and an entry of type 1 under "Unspecified source." (with the
// method text when there is one).  Answers `hr`; nothing for a success.
HRESULT ReportNoClass(HRESULT hr, const QString& description, const char* method = nullptr);
// The description of the thread's error info (which stays set); empty when
// there is none.
QString CurrentErrorDescription();

}  // namespace vyErrorReport

// Marks a report that names no interface.
struct NoInterface {};

template <class I>
inline constexpr const IID& ReportedIID = IIDOf<I>;
template <>
inline constexpr const IID& ReportedIID<NoInterface> = GUID_NULL;

// Error info for class T.
template <class T>
class vyComErrorImpl {
 public:
  // Whether T's interface map lists ISupportErrorInfo.
  static bool SupportsErrorInfo() { return ComTableListsInterface(T::GetInterfaceMap(), IIDOf<ISupportErrorInfo>); }

  // For a failing `hr` of a class that supports error info: error info with
  // T's CLSID, interface I and the description.  Answers `hr`.
  template <class I = NoInterface>
  static HRESULT ErrorForInterface(HRESULT hr, const QString& description) {
    if (SUCCEEDED(hr) || !SupportsErrorInfo()) return hr;
    return vyErrorReport::SetClassErrorInfo(hr, T::GetObjectCLSID(), ReportedIID<I>, description);
  }
};

// Text look-up, error info and the event log for class T.  Every report
// answers `hr`; a succeeding `hr` is answered at once, with nothing set or
// logged.  `method` may be null (no method text).
template <class T>
class vyLogComErrorImpl : public vyComErrorImpl<T> {
 public:
  static HINSTANCE ResourceInstance() { return theModule.GetModuleInstance(); }

  template <class I = NoInterface>
  static HRESULT ReportMiddleLayerError(HRESULT hr, long id, const char* method, long code = 1) {
    return Report<I>(hr, vyErrorText::Source::MiddleLayer, id, method, code);
  }
  // The middle layer's text followed by the description of the failure it
  // reports, where the failing call left one (the data-file layer's,
  // naming the file another program holds).
  template <class I = NoInterface>
  static HRESULT ReportMiddleLayerErrorWithCause(HRESULT hr, long id, const char* method, long code = 1) {
    return ReportWithCause<I>(hr, vyErrorText::Source::MiddleLayer, id, method, code);
  }
  template <class I = NoInterface>
  static HRESULT ReportModuleError(HRESULT hr, long id, const char* method, long code = 1) {
    return Report<I>(hr, vyErrorText::Source::Module, id, method, code);
  }
  // The module's text followed by the description of the failure it
  // reports, where the failing call left one (the key factory's, naming
  // the file another program holds).
  template <class I = NoInterface>
  static HRESULT ReportModuleErrorWithCause(HRESULT hr, long id, const char* method, long code = 1) {
    return ReportWithCause<I>(hr, vyErrorText::Source::Module, id, method, code);
  }
  template <class I = NoInterface>
  static HRESULT ReportComUtilsError(HRESULT hr, long id, const char* method, long code = 1) {
    return Report<I>(hr, vyErrorText::Source::ComUtils, id, method, code);
  }
  // The description given as text; error info with T's CLSID.
  template <class I = NoInterface>
  static HRESULT ReportError(HRESULT hr, const QString& description, const char* method, long code = 1) {
    if (SUCCEEDED(hr)) return hr;
    vyComErrorImpl<T>::template ErrorForInterface<I>(hr, description);
    LogEvent(method, code, description);
    return hr;
  }
  // The class-less form: error info with T's CLSID and no interface, and an
  // entry under "Unspecified source." of type 1.
  static HRESULT ReportClasslessError(HRESULT hr, const QString& description, const char* method, long code = 1) {
    if (SUCCEEDED(hr)) return hr;
    vyComErrorImpl<T>::template ErrorForInterface<NoInterface>(hr, description);
    vyErrorReport::LogEvent(QString::fromLatin1(kUnspecifiedEventSource), method, code, kClasslessEventType,
                            description);
    return hr;
  }
  static void LogEvent(const char* method, long code, const QString& description) {
    vyErrorReport::LogEvent(QString::fromLatin1(T::kEventLogSource), method, code, kDataAccessEventType, description);
  }

  // The texts, true when a non-empty text came back.
  static bool GetMiddleLayerErrorText(HRESULT hr, long id, QString* text) {
    return GetText(vyErrorText::Source::MiddleLayer, hr, id, text);
  }
  static bool GetModuleErrorText(HRESULT hr, long id, QString* text) {
    return GetText(vyErrorText::Source::Module, hr, id, text);
  }
  static bool GetComUtilsErrorText(HRESULT hr, long id, QString* text) {
    return GetText(vyErrorText::Source::ComUtils, hr, id, text);
  }

 private:
  static bool GetText(vyErrorText::Source source, HRESULT hr, long id, QString* text) {
    *text = vyErrorText::Lookup(source, hr, id, T::ResourceInstance());
    return !text->isEmpty();
  }
  template <class I>
  static HRESULT Report(HRESULT hr, vyErrorText::Source source, long id, const char* method, long code) {
    if (SUCCEEDED(hr)) return hr;
    QString text;
    GetText(source, hr, id, &text);
    return ReportError<I>(hr, text, method, code);
  }
  template <class I>
  static HRESULT ReportWithCause(HRESULT hr, vyErrorText::Source source, long id, const char* method, long code) {
    if (SUCCEEDED(hr)) return hr;
    const QString cause = vyErrorReport::CurrentErrorDescription();
    QString text;
    GetText(source, hr, id, &text);
    if (!cause.isEmpty() && cause != text) text = QStringLiteral("%1: %2").arg(text, cause);
    return ReportError<I>(hr, text, method, code);
  }
};

// Letterhook's registration: the switch that turns it off, its class keys and
// the Office add-in keys, the mail-client extension's values and
// configuration file, and their removal; its event-log writer.
#include "corrlog/addin/AddinSettings.h"
#include "corrlog/addin/ExchangeExtension.h"
#include "corrlog/addin/ReportEventLog.h"

#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/runtime.h"
#include "office/excel.h"
#include "testsupport/testenv.h"
#include "win/eventlog.h"
#include "win/module.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Loads the built Letterhook library, calls its registration exports by name, and compares the
// registry and the configuration file with what each step should leave. The fixture's SetUp lays
// out a fake Office folder and suite folder, and InstallOfficeAndSuite then writes the registry
// values that lead registration to them. Tests remove or change part of that set-up to see how the
// result differs. The registry outlives a single test, so TearDown unregisters and wipes what was
// written. The last two tests need no fixture: they call PointConfigAt and ReportEventLog
// directly.
CComModule theModule;  // the object kit wants one per program

namespace {

constexpr const char* kOfficeHosts[] = {"Word", "Outlook", "Excel"};
// Registration must give each of these an InprocServer32 that names the library, and
// unregistration must remove the whole CLSID key, so a class added to the library belongs here
// too.
constexpr const char* kClassIds[] = {
    "{815EBB88-2A65-4541-A143-CCB41BC5B96C}", "{64D7FA56-EDC1-4A79-AC37-753F5147A86C}",
    "{D8B39AE8-2B45-4B86-9693-528FF9CD702C}", "{4A5B4736-50BA-437D-9991-25700A13F8B7}",
    "{6203773D-CD07-4976-972E-27FB7AD3E783}", "{55E351A8-1BE1-41B1-B76A-1C29C5EFC37D}",
    "{41D8C4F2-EA33-42CB-A8A8-B4A0A6C314CD}", "{77FC8DB6-3CA5-4ADB-8B47-4CD40207DA7C}"};
// Registration edits a copy of this text. The CRLF line ends and the quotes round the path matter,
// because the result is later compared byte for byte.
constexpr char kOldConfig[] = "[Extension]\r\nName=Postkeel\r\nPath=\"C:\\Program Files\\Suite\\Bin\\Postkeel.dll\"\r\nEnd\r\n";

using DllFunction = HRESULT (*)();

QString AddinKey(const char* host) {
  return QStringLiteral("Software\\Microsoft\\Office\\%1\\Addins\\Brackwater.Letterhook.qzAddin").arg(QLatin1String(host));
}

void SetString(HKEY root, const QString& path, const QString& name, const QString& text) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(root, path, &key));
  RegSetValueEx(key, name, text);
  RegCloseKey(key);
}

class LetterhookRegistration : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = vytest::MakeTestFolder(QStringLiteral("letterhook"));
    // The trailing slash is needed: Config() and the other paths append "Addins/..." straight to
    // office_.
    office_ = root_ + QStringLiteral("/office/");
    QDir().mkpath(office_ + QStringLiteral("Addins"));
    QDir().mkpath(root_ + QStringLiteral("/suite/Misc"));
    WriteFile(root_ + QStringLiteral("/suite/Misc/Postkeel.ecf"), kOldConfig);
    library_ = LoadLibraryW(LibraryPath());
    ASSERT_TRUE(library_) << GetLastModuleError().toStdString();
  }

  // Unregistration comes first: its code lives in the library, and it looks up Office's folder in
  // the registry that is wiped below. HKEY_CLASSES_ROOT is not wiped here, so the class keys go
  // through this call alone. Its result is ignored because a test may already have unregistered or
  // taken Office away.
  void TearDown() override {
    Call("DllUnregisterServer");
    FreeLibrary(library_);
    RegDeleteTree(HKEY_LOCAL_MACHINE, QStringLiteral("Software"));
    RegDeleteTree(HKEY_CURRENT_USER, QStringLiteral("Software"));
  }

  static QString LibraryPath() {
    // The path is resolved to its canonical form because the tests compare it as text with the
    // InprocServer32 value that the library writes for itself.
    return QFileInfo(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("Letterhook.so"))).canonicalFilePath();
  }

  // An export that cannot be found gives E_NOTIMPL, so the test fails on the result instead of
  // calling a null pointer.
  HRESULT Call(const char* name) const {
    auto function = reinterpret_cast<DllFunction>(GetProcAddress(library_, name));
    return function ? function() : E_NOTIMPL;
  }

  // Word's program folder and Office's add-ins folder name, and the suite's
  // system directory.
  void InstallOfficeAndSuite() {
    SetString(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Winword.exe"),
              QStringLiteral("Path"), office_);
    // This value is a folder name, not a path. Joined to Word's folder above it gives
    // <root>/office/Addins, where Config() expects the file.
    SetString(HKEY_CURRENT_USER, QStringLiteral("Software\\Microsoft\\Office\\14.0\\Common\\General"),
              QStringLiteral("Addins"), QStringLiteral("Addins"));
    SetString(HKEY_LOCAL_MACHINE, QString::fromLatin1(kSuiteGeneralKey), QString::fromLatin1(kSystemDirectoryValue),
              root_ + QStringLiteral("/suite"));
  }

  static void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }

  // A file that cannot be opened reads as empty, so a comparison with expected content also fails
  // when the file is missing.
  static QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QString Config() const { return office_ + QStringLiteral("Addins/Postkeel.ecf"); }
  // The extension is expected in the same folder as Letterhook itself. The tests compare this path
  // as text and do not open the file.
  QString ExtensionPath() const { return QFileInfo(LibraryPath()).path() + QStringLiteral("/Postkeel.dll"); }

  QString root_, office_;
  HMODULE library_ = nullptr;
};

TEST_F(LetterhookRegistration, DisableAddinMakesRegistrationWriteNothing) {
  // Office and the suite are both in place, so the switch is the one thing that can keep
  // registration from writing.
  InstallOfficeAndSuite();
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CURRENT_USER, QString::fromLatin1(kToolbarSettingsKey), &key));
  RegSetValueEx(key, QString::fromLatin1(kDisableAddinValue), DWORD{1});
  RegCloseKey(key);
  // The dumps are taken after the set-up, which itself writes under HKEY_LOCAL_MACHINE. The switch
  // lies under HKEY_CURRENT_USER, which is not compared.
  const QStringList classesBefore = RegDumpTree(HKEY_CLASSES_ROOT);
  const QStringList machineBefore = RegDumpTree(HKEY_LOCAL_MACHINE);

  EXPECT_EQ(S_OK, Call("DllRegisterServer"));
  EXPECT_EQ(classesBefore, RegDumpTree(HKEY_CLASSES_ROOT));
  EXPECT_EQ(machineBefore, RegDumpTree(HKEY_LOCAL_MACHINE));
  EXPECT_FALSE(QFile::exists(Config()));
}

TEST_F(LetterhookRegistration, RegistersClassesOfficeKeysAndTheExtensionAndTakesThemAway) {
  InstallOfficeAndSuite();
  // A leftover file beside the real one, which registration is expected to delete.
  WriteFile(office_ + QStringLiteral("Addins/Postkeel_d.ecf"), "old");
  ASSERT_EQ(S_OK, Call("DllRegisterServer"));

  for (const char* clsid : kClassIds) {
    EXPECT_EQ(LibraryPath(), RegGetString(HKEY_CLASSES_ROOT,
                                          QStringLiteral("CLSID\\%1\\InprocServer32").arg(QLatin1String(clsid)), {})
                                 .value_or(QString()))
        << clsid;
  }
  EXPECT_EQ(QStringLiteral("both"), RegGetString(HKEY_CLASSES_ROOT,
                                                 QStringLiteral("CLSID\\{6203773D-CD07-4976-972E-27FB7AD3E783}\\InprocServer32"),
                                                 QStringLiteral("ThreadingModel")));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("Brackwater.Letterhook.qzCorrLog\\CurVer")));
  // The versioned name is a shortened one, qzOutlookIt.1 against qzOutlookItemSink, and is checked
  // in exactly that spelling.
  EXPECT_EQ(QStringLiteral("Brackwater.Letterhook.qzOutlookIt.1"),
            RegGetString(HKEY_CLASSES_ROOT, QStringLiteral("Brackwater.Letterhook.qzOutlookItemSink\\CurVer"), {}));
  EXPECT_EQ(QStringLiteral("qzOutlookInspectorSink Class"),
            RegGetString(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\{77FC8DB6-3CA5-4ADB-8B47-4CD40207DA7C}"), {}));
  EXPECT_EQ(QStringLiteral("Letterhook"),
            RegGetString(HKEY_CLASSES_ROOT, QStringLiteral("AppID\\{7533419B-70B8-4FFA-BE9A-6ED2C760A486}"), {}));
  for (const char* host : kOfficeHosts) {
    EXPECT_EQ(QStringLiteral("QZ Correspondence Log"),
              RegGetString(HKEY_LOCAL_MACHINE, AddinKey(host), QStringLiteral("FriendlyName")))
        << host;
    // Office reads LoadBehavior as bits: 3 is 1 (connected) plus 2 (load at startup).
    EXPECT_EQ(DWORD{3}, RegGetNumber(HKEY_LOCAL_MACHINE, AddinKey(host), QStringLiteral("LoadBehavior")));
    EXPECT_EQ(QStringLiteral("Brackwater Software Correspondence Log Office Addin"),
              RegGetString(HKEY_LOCAL_MACHINE, AddinKey(host), QStringLiteral("Description")));
  }
  EXPECT_EQ(QStringLiteral("4.0;") + ExtensionPath() + QStringLiteral(";1"),
            RegGetString(HKEY_LOCAL_MACHINE, QString::fromLatin1(kExchangeExtensionsKey), QStringLiteral("Postkeel")));
  EXPECT_EQ(QString::fromLatin1(kOutlookSetupExtension),
            RegGetString(HKEY_LOCAL_MACHINE, QString::fromLatin1(kExchangeExtensionsKey),
                         QString::fromLatin1(kOutlookSetupExtensionValue)));
  // Apart from the path between the quotes, the file must equal kOldConfig, line ends included.
  EXPECT_EQ("[Extension]\r\nName=Postkeel\r\nPath=\"" + ExtensionPath().toUtf8() + "\"\r\nEnd\r\n", ReadFile(Config()));
  EXPECT_FALSE(QFile::exists(office_ + QStringLiteral("Addins/Postkeel_d.ecf")));

  ASSERT_EQ(S_OK, Call("DllUnregisterServer"));
  for (const char* clsid : kClassIds)
    EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\%1").arg(QLatin1String(clsid))));
  for (const char* host : kOfficeHosts) EXPECT_FALSE(RegKeyExists(HKEY_LOCAL_MACHINE, AddinKey(host))) << host;
  EXPECT_FALSE(RegGetString(HKEY_LOCAL_MACHINE, QString::fromLatin1(kExchangeExtensionsKey), QStringLiteral("Postkeel")));
  // Unregistration takes out its own Postkeel value but leaves this one, so it must not delete the
  // whole extensions key.
  EXPECT_TRUE(RegGetString(HKEY_LOCAL_MACHINE, QString::fromLatin1(kExchangeExtensionsKey),
                           QString::fromLatin1(kOutlookSetupExtensionValue)));
  EXPECT_FALSE(QFile::exists(Config()));
}

TEST_F(LetterhookRegistration, MissingSuiteOrOfficeLeavesTheirPartsOut) {
  // No system directory: the classes and the extension's values are written,
  // and the failure is reported.
  InstallOfficeAndSuite();
  HKEY general = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_LOCAL_MACHINE, QString::fromLatin1(kSuiteGeneralKey), &general));
  RegDeleteValue(general, QString::fromLatin1(kSystemDirectoryValue));
  RegCloseKey(general);
  EXPECT_EQ(E_FAIL, Call("DllRegisterServer"));
  EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\{815EBB88-2A65-4541-A143-CCB41BC5B96C}")));
  EXPECT_TRUE(RegGetString(HKEY_LOCAL_MACHINE, QString::fromLatin1(kExchangeExtensionsKey), QStringLiteral("Postkeel")));
  EXPECT_FALSE(QFile::exists(Config()));

  // No Office: registration succeeds without the file; unregistration fails.
  RegDeleteTree(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Windows"));
  // The suite's directory is still missing, yet the call that failed above now succeeds: with no
  // Word folder there is nowhere to copy the file, so the lack of a source no longer counts.
  EXPECT_EQ(S_OK, Call("DllRegisterServer"));
  EXPECT_EQ(E_FAIL, Call("DllUnregisterServer"));
  // The classes are removed even though unregistration reports failure.
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\{815EBB88-2A65-4541-A143-CCB41BC5B96C}")));
}

// A running Excel that COM hands out to whoever starts Excel.
class RunningExcel {
 public:
  // Registers a class factory whose creator returns the one application made here, so code that
  // creates Excel through COM gets this object and its bars. `held` keeps the factory alive until
  // COM has its own reference.
  RunningExcel() {
    excel::CreateApplication(&running());
    CComObjectNoLock<CComClassFactory>* factory = nullptr;
    CComObjectNoLock<CComClassFactory>::CreateInstance(&factory);
    CComPtr<IUnknown> held(factory->GetUnknown());
    factory->SetCreator(&Create, &theModule);
    CoRegisterClassObject(excel::CLSID_ExcelApplication, held, CLSCTX_ALL, 0, &cookie_);
  }
  // The class is revoked first, so that COM no longer leads to Create when the application goes.
  // The static pointer outlives this object and has to be released by hand.
  ~RunningExcel() {
    CoRevokeClassObject(cookie_);
    running().Release();
  }
  // Static because Create is a plain function with no object to ask. Two RunningExcel objects at
  // once would therefore share one application.
  static CComPtr<excel::_Application>& running() {
    static CComPtr<excel::_Application> application;
    return application;
  }

 private:
  static HRESULT Create(IUnknown*, REFIID iid, void** out) { return running()->QueryInterface(iid, out); }
  DWORD cookie_ = 0;
};

TEST_F(LetterhookRegistration, OfficeMakesTheAddinAndUnregistrationTakesTheBarsOutOfExcel) {
  InstallOfficeAndSuite();
  ASSERT_EQ(S_OK, Call("DllRegisterServer"));
  CLSID clsid{};
  ASSERT_EQ(S_OK, CLSIDFromProgID(QStringLiteral("Brackwater.Letterhook.qzAddin"), &clsid));
  CComPtr<IDispatch> addin;
  ASSERT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, &addin));
  addin.Release();
  // So are the host add-ins, by their own class ids.
  for (const char* progId : {"Brackwater.Letterhook.qzWordAddin", "Brackwater.Letterhook.qzOutlookAddin",
                             "Brackwater.Letterhook.qzExcelAddin"}) {
    ASSERT_EQ(S_OK, CLSIDFromProgID(QString::fromLatin1(progId), &clsid)) << progId;
    CComPtr<IDispatch> host;
    EXPECT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, &host)) << progId;
  }

  RunningExcel excelRuns;
  CComPtr<office::CommandBars> bars;
  RunningExcel::running()->get_CommandBars(&bars);
  // Both spellings and a repeated name must go. The last two bars are neighbours on purpose: a
  // loop that counts upwards while deleting removes item 1, then item 2 of the remaining three,
  // and stops with the final bar still there.
  for (const char16_t* name : {u"QZ Correspondence Logs", u"Standard", u"QZ Correspondence Log", u"QZ Correspondence Logs"}) {
    CComPtr<office::CommandBar> bar;
    bars->Add(CComBSTR(name), 1, VARIANT_FALSE, &bar);
  }
  ASSERT_EQ(S_OK, Call("DllUnregisterServer"));
  long count = 0;
  bars->get_Count(&count);
  ASSERT_EQ(1, count);
  CComPtr<office::CommandBar> left;
  // Office collections count from 1.
  bars->get_Item(1, &left);
  CComBSTR name;
  left->get_Name(&name);
  EXPECT_EQ(QStringLiteral("Standard"), name.ToQString());
}

TEST_F(LetterhookRegistration, ReadOnlyConfigurationIsEditedAndStaysReadOnly) {
  InstallOfficeAndSuite();
  const QString source = root_ + QStringLiteral("/suite/Misc/Postkeel.ecf");
  QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
  ASSERT_EQ(S_OK, Call("DllRegisterServer"));
  EXPECT_TRUE(ReadFile(Config()).contains(ExtensionPath().toUtf8()));
  // Registration has to make its copy writable for the edit and then put the read-only state back.
  EXPECT_FALSE(QFile::permissions(Config()) & QFileDevice::WriteOwner);
  // A second registration copies over the read-only file.
  EXPECT_EQ(S_OK, Call("DllRegisterServer"));
  EXPECT_TRUE(ReadFile(Config()).contains(ExtensionPath().toUtf8()));
  // Makes the file writable again before TearDown, where unregistration deletes it.
  QFile::setPermissions(Config(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST(LetterhookConfiguration, PathIsReplacedUpToTheFirstLibraryName) {
  const QString path = QStringLiteral("/opt/Suite/Postkeel.dll");
  // The text from just after the first "Path=" and its opening quote, if there is one, up to the
  // next ".dll" is replaced. "Path=" need not start a line, as "A=Path=x.dll" shows, and a second
  // path stays as it was. Without a ".dll" after "Path=" the text comes back unchanged.
  const std::pair<QByteArray, QByteArray> cases[] = {
      {"Path=\"C:\\a\\very\\long\\old\\folder\\Postkeel.dll\"\nX=1", "Path=\"/opt/Suite/Postkeel.dll\"\nX=1"},
      // No quote: nothing of the old path is kept.
      {"Path=C:\\old\\Postkeel.dll\nX=1", "Path=/opt/Suite/Postkeel.dll\nX=1"},
      {"A=Path=x.dll;Path=y.dll", "A=Path=/opt/Suite/Postkeel.dll;Path=y.dll"},
      {"Name=Postkeel\n", "Name=Postkeel\n"},
      {"Path=\"nothing of a library\"", "Path=\"nothing of a library\""},
      {".dll before Path=", ".dll before Path="},
  };
  for (const auto& [before, after] : cases) EXPECT_EQ(after, PointConfigAt(before, path)) << before.toStdString();
}

TEST(LetterhookEventLog, EntriesCarryTheModuleNameCategoryAndId) {
  // The log may already hold entries from earlier tests, so the test counts from here and looks at
  // the last entry.
  const qsizetype before = ReadEventLog().size();
  ASSERT_EQ(S_OK, ReportEventLog(QStringLiteral("Exception in qzCorrLog::Login")));
  const QList<EventLogEntry> entries = ReadEventLog();
  ASSERT_EQ(before + 1, entries.size());
  const EventLogEntry& entry = entries.last();
  EXPECT_EQ(QStringLiteral("Brackwater"), entry.source);
  EXPECT_EQ(EVENTLOG_ERROR_TYPE, entry.type);
  EXPECT_EQ(4, entry.category);
  EXPECT_EQ(DWORD{100}, entry.eventId);
  // The source line names Letterhook.dll even though the writer runs inside the test program here,
  // so the name does not come from the running module.
  EXPECT_EQ(QStringLiteral("Message Source: Letterhook.dll\n\nException in qzCorrLog::Login"), entry.text);
}

}  // namespace

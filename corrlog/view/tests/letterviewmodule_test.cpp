// Letterview as a module: its registration writes the message service's
// keys under the module's ProgIDs and the suite's names in the class key and
// takes them away again; it keeps the string library loaded only while it
// loaded it; it does not unload while an object of it lives.  Each case runs
// in a process of its own: which libraries are loaded is the point.
#include "com/atlbase.h"
#include "com/runtime.h"
#include "corrlog/view/Letterview_i.h"
#include "testsupport/testenv.h"
#include "win/module.h"
#include "win/registry.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The path is relative to HKEY_CLASSES_ROOT, and its GUID is the one the message service's CLSID
// value must hold.
constexpr char kClassKey[] = "CLSID\\{0FBC7DAF-78B1-4317-BA06-CA8D752D67F0}";

QString LetterviewPath() { return QDir(vytest::ComponentFolder()).filePath(QStringLiteral("Letterview.so")); }

using DllFunction = HRESULT (*)();

// A missing export gives E_NOTIMPL, so a caller comparing with S_OK or S_FALSE fails with a
// readable result instead of calling through a null pointer.
HRESULT CallExport(HMODULE module, const char* name) {
  auto function = reinterpret_cast<DllFunction>(GetProcAddress(module, name));
  return function ? function() : E_NOTIMPL;
}

TEST(LetterviewModule, RegistrationWritesTheMessageServiceKeysAndTakesThemAway) {
  // The module is loaded directly and its exports are called by name, so this case needs neither
  // COM started nor the class registered beforehand.
  HMODULE module = LoadLibraryW(LetterviewPath());
  ASSERT_TRUE(module) << GetLastModuleError().toStdString();
  ASSERT_EQ(S_OK, CallExport(module, "DllRegisterServer"));
  const QString key = QString::fromLatin1(kClassKey);
  EXPECT_EQ(QStringLiteral("{0FBC7DAF-78B1-4317-BA06-CA8D752D67F0}"),
            RegGetString(HKEY_CLASSES_ROOT, QStringLiteral("Letterview.DisplayAFXMessage.1\\CLSID"), {}).value_or(QString()));
  // The two sets of names meet here: the key carries the module's ProgID while its value is the
  // suite's name. The class key's ProgID values below use the suite's name too.
  EXPECT_EQ(QStringLiteral("Brackwater.Corvell.DisplayAFXMessage.1"),
            RegGetString(HKEY_CLASSES_ROOT, QStringLiteral("Letterview.DisplayAFXMessage\\CurVer"), {}).value_or(QString()));
  EXPECT_EQ(QStringLiteral("DisplayAFXMessage Class"), RegGetString(HKEY_CLASSES_ROOT, key, {}).value_or(QString()));
  EXPECT_EQ(QStringLiteral("Brackwater.Corvell.DisplayAFXMessage.1"),
            RegGetString(HKEY_CLASSES_ROOT, key + QStringLiteral("\\ProgID"), {}).value_or(QString()));
  EXPECT_EQ(QStringLiteral("Brackwater.Corvell.DisplayAFXMessage"),
            RegGetString(HKEY_CLASSES_ROOT, key + QStringLiteral("\\VersionIndependentProgID"), {}).value_or(QString()));
  EXPECT_EQ(QStringLiteral("Apartment"),
            RegGetString(HKEY_CLASSES_ROOT, key + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel"))
                .value_or(QString()));
  EXPECT_EQ(QStringLiteral("{1B81E430-035B-40C1-8250-54969C7F7C26}"),
            RegGetString(HKEY_CLASSES_ROOT, key + QStringLiteral("\\TypeLib"), {}).value_or(QString()));
  // The suite's name appears only as a value for this service; registration must not create a key
  // under it.
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("Brackwater.Corvell.DisplayAFXMessage.1")));

  ASSERT_EQ(S_OK, CallExport(module, "DllUnregisterServer"));
  // Only the class key itself is checked, since its subkeys cannot exist without it.
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, key));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("Letterview.DisplayAFXMessage.1")));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("Letterview.DisplayAFXMessage")));
  FreeLibrary(module);
}

// Unlike the message service, this class has one ProgID for both purposes: the keys are written
// under the same name that the class key refers to.
TEST(LetterviewModule, RegistrationWritesTheEntryDetailsServiceUnderItsProgIds) {
  HMODULE module = LoadLibraryW(LetterviewPath());
  ASSERT_TRUE(module) << GetLastModuleError().toStdString();
  ASSERT_EQ(S_OK, CallExport(module, "DllRegisterServer"));
  const QString clsid = QStringLiteral("{1BED8DBC-A588-49DE-BD74-B4B4BEB9374B}");
  const QString key = QStringLiteral("CLSID\\") + clsid;
  const QString progId = QStringLiteral("Brackwater.Corvell.CorrespondenceLogEntryDetails");
  // The versioned name is the plain ProgID with .1 added, and that key leads to the class, while
  // CurVer under the plain name leads to the versioned one.
  EXPECT_EQ(clsid, RegGetString(HKEY_CLASSES_ROOT, progId + QStringLiteral(".1\\CLSID"), {}).value_or(QString()));
  EXPECT_EQ(progId + QStringLiteral(".1"),
            RegGetString(HKEY_CLASSES_ROOT, progId + QStringLiteral("\\CurVer"), {}).value_or(QString()));
  EXPECT_EQ(QStringLiteral("CorrespondenceLogEntryDetails Class"),
            RegGetString(HKEY_CLASSES_ROOT, key, {}).value_or(QString()));
  EXPECT_EQ(progId, RegGetString(HKEY_CLASSES_ROOT, key + QStringLiteral("\\VersionIndependentProgID"), {})
                        .value_or(QString()));
  EXPECT_EQ(QStringLiteral("Apartment"),
            RegGetString(HKEY_CLASSES_ROOT, key + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel"))
                .value_or(QString()));

  ASSERT_EQ(S_OK, CallExport(module, "DllUnregisterServer"));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, key));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, progId));
  // Both ProgID keys are checked because they lie side by side; removing one would not take the
  // other with it.
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, progId + QStringLiteral(".1")));
  FreeLibrary(module);
}

TEST(LetterviewModule, KeepsTheStringLibraryLoadedOnlyWhileItLoadedIt) {
  // The case means something only if the library is not loaded yet. Another test in the same
  // process could have left it loaded, hence the process for each case.
  ASSERT_FALSE(GetModuleHandleA("Phrasebank"));
  HMODULE module = LoadLibraryW(LetterviewPath());
  ASSERT_TRUE(module) << GetLastModuleError().toStdString();
  EXPECT_TRUE(GetModuleHandleA("Phrasebank"));
  FreeLibrary(module);
  // Freeing the module must also give up the hold it took on the string library, or the library
  // would stay loaded after its only user.
  EXPECT_FALSE(GetModuleHandleA("Phrasebank"));
}

TEST(LetterviewModule, LeavesAStringLibraryThatAnotherComponentLoaded) {
  // Here the test holds the string library before the module arrives, standing for another
  // component that uses it.
  HMODULE phrasebank = LoadLibraryA("Phrasebank");
  ASSERT_TRUE(phrasebank) << GetLastModuleError().toStdString();
  HMODULE module = LoadLibraryW(LetterviewPath());
  ASSERT_TRUE(module) << GetLastModuleError().toStdString();
  FreeLibrary(module);
  // The same handle must still be found: unloading the module may give up no more than its own
  // hold.
  EXPECT_EQ(phrasebank, GetModuleHandleA("Phrasebank"));
  // This gives up the test's own hold. If the module had left one behind, the library would still
  // be found afterwards.
  FreeLibrary(phrasebank);
  EXPECT_FALSE(GetModuleHandleA("Phrasebank"));
}

TEST(LetterviewModule, DoesNotUnloadWhileAnObjectOfItLives) {
  ASSERT_EQ(S_OK, CoInitialize(nullptr));
  // CoCreateInstance finds the class through the registry, so the library has to be registered
  // first.
  ASSERT_EQ(S_OK, RegisterServerLibrary(LetterviewPath()));
  // A handle of the test's own lets it ask DllCanUnloadNow directly, both during and after the
  // object's life.
  HMODULE module = LoadLibraryW(LetterviewPath());
  ASSERT_TRUE(module);
  {
    // The inner block ends the smart pointer's life, which releases the service before the second
    // question and well before CoUninitialize.
    CComPtr<IDisplayAFXMessage> service;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_DisplayAFXMessage, nullptr, CLSCTX_INPROC_SERVER, &service));
    // S_FALSE is COM's answer for a module still in use; S_OK below means that no object holds it
    // any more.
    EXPECT_EQ(S_FALSE, CallExport(module, "DllCanUnloadNow"));
  }
  EXPECT_EQ(S_OK, CallExport(module, "DllCanUnloadNow"));
  FreeLibrary(module);
  CoUninitialize();
}

}  // namespace

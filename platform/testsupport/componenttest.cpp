/*
 * Loads a component between COM's start and end, and checks it from outside. The version and
 * unload checks look up exports by name on the handle that SetUp loaded, while the registration
 * check works from the file's path and reads the registry before and after unregistering.
 */
#include "testsupport/componenttest.h"

#include "com/runtime.h"
#include "testsupport/testenv.h"
#include "win/module.h"
#include "win/registry.h"

#include <QDir>

namespace vytest {

void ComponentTest::SetUp() {
  ASSERT_EQ(S_OK, CoInitialize(nullptr));
  library_ = LoadLibraryA(name_.toUtf8().constData());
  ASSERT_NE(nullptr, library_);
}

void ComponentTest::TearDown() {
  // Undoes SetUp in reverse: the component's code is released while COM is still up.
  FreeLibrary(library_);
  CoUninitialize();
}

QString ComponentTest::LibraryPath() const { return QDir(ComponentFolder()).filePath(name_ + QStringLiteral(".so")); }

void ComponentTest::ExpectAppIdRegistration(const GUID& appId) const {
  const QString appIdKey = QStringLiteral("AppID\\") + GuidToString(appId);
  // For a component named Foo the two keys are "AppID\{guid}" and "AppID\Foo.DLL", each pointing
  // to the other.
  const QString dllKey = QStringLiteral("AppID\\") + name_ + QStringLiteral(".DLL");
  ASSERT_EQ(S_OK, RegisterServerLibrary(LibraryPath()));
  // A missing value becomes empty text, so it shows as a failed comparison and the unregistration
  // below still runs.
  EXPECT_EQ(name_, RegGetString(HKEY_CLASSES_ROOT, appIdKey, QString()).value_or(QString()));
  EXPECT_EQ(GuidToString(appId), RegGetString(HKEY_CLASSES_ROOT, dllKey, QStringLiteral("AppID")).value_or(QString()));
  ASSERT_EQ(S_OK, UnregisterServerLibrary(LibraryPath()));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, appIdKey));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, dllKey));
  EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("AppID")));  // the parent key stays
}

void ComponentTest::ExpectVersionEntry(const char* product, const char* version) const {
  auto entry = reinterpret_cast<void (*)(char*, short, char*, short)>(GetProcAddress(library_, "x_dll_version"));
  // Stops here when the export is missing, since the call below would go through a null pointer.
  ASSERT_NE(nullptr, entry);
  char productText[256];
  char versionText[256];
  entry(productText, sizeof productText, versionText, sizeof versionText);
  EXPECT_STREQ(product, productText);
  EXPECT_STREQ(version, versionText);
}

void ComponentTest::ExpectUnloadableAndNoUnknownClass() const {
  auto canUnload = reinterpret_cast<HRESULT (*)()>(GetProcAddress(library_, "DllCanUnloadNow"));
  ASSERT_NE(nullptr, canUnload);
  EXPECT_EQ(S_OK, canUnload());
  auto classObject = reinterpret_cast<DllGetClassObjectFunction>(GetProcAddress(library_, "DllGetClassObject"));
  ASSERT_NE(nullptr, classObject);
  void* factory = nullptr;
  EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, classObject(CLSID{}, IIDOf<IClassFactory>, &factory));
}

}  // namespace vytest

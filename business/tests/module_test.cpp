// The Alterwise component as the suite loads it: its registration, its
// string table, its version entry and its unload test.
#include "business/Alterwise_i.h"
#include "com/runtime.h"
#include "testsupport/testenv.h"
#include "win/module.h"
#include "win/registry.h"
#include "win/resources.h"
#include "win/stringtablefile.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

QString LibraryPath() { return QDir(vytest::ComponentFolder()).filePath(QStringLiteral("Alterwise.so")); }

class Alterwise : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(S_OK, CoInitialize(nullptr));
    library_ = LoadLibraryA("Alterwise");
    ASSERT_NE(nullptr, library_);
  }
  void TearDown() override {
    FreeLibrary(library_);
    CoUninitialize();
  }
  HMODULE library_ = nullptr;
};

TEST_F(Alterwise, RegistrationAddsTheAppIdAndUnregistrationTakesItAway) {
  const QString appId = QStringLiteral("AppID\\") + GuidToString(APPID_Alterwise);
  ASSERT_EQ(S_OK, RegisterServerLibrary(LibraryPath()));
  EXPECT_EQ(QStringLiteral("Alterwise"), RegGetString(HKEY_CLASSES_ROOT, appId, QString()).value_or(QString()));
  EXPECT_EQ(GuidToString(APPID_Alterwise),
            RegGetString(HKEY_CLASSES_ROOT, QStringLiteral("AppID\\Alterwise.DLL"), QStringLiteral("AppID"))
                .value_or(QString()));
  ASSERT_EQ(S_OK, UnregisterServerLibrary(LibraryPath()));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, appId));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("AppID\\Alterwise.DLL")));
}

TEST_F(Alterwise, TheStringTableHoldsTheLibrarysMessagesWithoutMessage119) {
  QString error;
  const auto stored = ReadStringTableFile(QDir(vytest::SourceFolder()).filePath(QStringLiteral("business/Alterwise.strings")),
                                          &error);
  ASSERT_TRUE(stored) << error.toStdString();
  EXPECT_EQ(21u, stored->size());
  for (const auto& [id, text] : *stored) {
    const auto found = FindString(library_, id);
    ASSERT_TRUE(found) << id;
    EXPECT_EQ(std::u16string_view(text), *found) << id;
  }
  EXPECT_EQ(u"Alterwise", FindString(library_, 100).value_or(u""));
  EXPECT_EQ(u"<20I> required.", FindString(library_, 121).value_or(u""));
  for (const UINT missing : {99u, 119u, 122u}) EXPECT_FALSE(FindString(library_, missing)) << missing;
}

TEST_F(Alterwise, TheVersionEntryGivesTheProductNameAndTheShortFileVersion) {
  auto entry = reinterpret_cast<void (*)(char*, short, char*, short)>(GetProcAddress(library_, "x_dll_version"));
  ASSERT_NE(nullptr, entry);
  char product[256];
  char version[256];
  entry(product, sizeof product, version, sizeof version);
  EXPECT_STREQ("Corvell (QZ)", product);
  EXPECT_STREQ("20.03.01", version);
}

TEST_F(Alterwise, ItCanBeUnloadedWhenNothingHoldsItAndServesNoUnknownClass) {
  auto canUnload = reinterpret_cast<HRESULT (*)()>(GetProcAddress(library_, "DllCanUnloadNow"));
  ASSERT_NE(nullptr, canUnload);
  EXPECT_EQ(S_OK, canUnload());
  auto classObject = reinterpret_cast<DllGetClassObjectFunction>(GetProcAddress(library_, "DllGetClassObject"));
  ASSERT_NE(nullptr, classObject);
  void* factory = nullptr;
  EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, classObject(CLSID{}, IIDOf<IClassFactory>, &factory));
}

}  // namespace

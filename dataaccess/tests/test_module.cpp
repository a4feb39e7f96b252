// The Alterstore component as the suite loads it: its registration, its
// string table, its version entry and its unload test.
#include "com/runtime.h"
#include "dataaccess/Alterstore_i.h"
#include "testsupport/testenv.h"
#include "win/module.h"
#include "win/registry.h"
#include "win/resources.h"
#include "win/stringtablefile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <cstring>

namespace {

QString LibraryPath() { return QDir(vytest::ComponentFolder()).filePath(QStringLiteral("Alterstore.so")); }

class Component : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(S_OK, CoInitialize(nullptr));
    library_ = LoadLibraryA("Alterstore");
    ASSERT_NE(nullptr, library_);
  }
  void TearDown() override {
    FreeLibrary(library_);
    CoUninitialize();
  }
  HMODULE library_ = nullptr;
};

using VersionEntry = void (*)(char*, short, char*, short);

TEST_F(Component, RegistrationAddsTheAppIdAndUnregistrationTakesItAway) {
  const QString appId = QStringLiteral("AppID\\") + GuidToString(APPID_Alterstore);
  ASSERT_EQ(S_OK, RegisterServerLibrary(LibraryPath()));
  EXPECT_EQ(QStringLiteral("Alterstore"), RegGetString(HKEY_CLASSES_ROOT, appId, QString()).value_or(QString()));
  EXPECT_EQ(GuidToString(APPID_Alterstore),
            RegGetString(HKEY_CLASSES_ROOT, QStringLiteral("AppID\\Alterstore.DLL"), QStringLiteral("AppID"))
                .value_or(QString()));
  ASSERT_EQ(S_OK, UnregisterServerLibrary(LibraryPath()));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, appId));
  EXPECT_FALSE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("AppID\\Alterstore.DLL")));
  EXPECT_TRUE(RegKeyExists(HKEY_CLASSES_ROOT, QStringLiteral("AppID")));  // the parent key stays
}

TEST_F(Component, TheStringTableHoldsTheDataAccessMessages) {
  QString error;
  const auto stored = ReadStringTableFile(QDir(vytest::SourceFolder()).filePath(QStringLiteral("dataaccess/Alterstore.strings")),
                                          &error);
  ASSERT_TRUE(stored) << error.toStdString();
  ASSERT_EQ(22u, stored->size());
  for (const auto& [id, text] : *stored) {
    EXPECT_GE(id, 100u);
    EXPECT_LE(id, 121u);
    const auto found = FindString(library_, id);
    ASSERT_TRUE(found) << id;
    EXPECT_EQ(std::u16string_view(text), *found) << id;
  }
  EXPECT_EQ(u"Alterstore", FindString(library_, 100).value_or(u""));
  EXPECT_FALSE(FindString(library_, 99));
  EXPECT_FALSE(FindString(library_, 122));
}

TEST_F(Component, TheVersionEntryGivesTheProductNameAndTheShortFileVersion) {
  auto entry = reinterpret_cast<VersionEntry>(GetProcAddress(library_, "x_dll_version"));
  ASSERT_NE(nullptr, entry);
  char product[256];
  char version[256];
  entry(product, sizeof product, version, sizeof version);
  EXPECT_STREQ("Corvell (QZ)", product);
  EXPECT_STREQ("20.03.01", version);

  char small[5];
  char tiny[3];
  std::memset(small, 'x', sizeof small);
  entry(small, sizeof small, tiny, sizeof tiny);
  EXPECT_STREQ("Corv", small);
  EXPECT_STREQ("20", tiny);
  entry(nullptr, 0, nullptr, 0);  // nowhere to write: nothing happens
}

TEST_F(Component, ItCanBeUnloadedWhenNothingHoldsIt) {
  auto canUnload = reinterpret_cast<HRESULT (*)()>(GetProcAddress(library_, "DllCanUnloadNow"));
  ASSERT_NE(nullptr, canUnload);
  EXPECT_EQ(S_OK, canUnload());
  auto classObject = reinterpret_cast<DllGetClassObjectFunction>(GetProcAddress(library_, "DllGetClassObject"));
  ASSERT_NE(nullptr, classObject);
  void* factory = nullptr;
  EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, classObject(CLSID{}, IIDOf<IClassFactory>, &factory));
}

}  // namespace

// A start registers only the servers that changed: a server is registered
// again when its file was rebuilt or replaced, when its registration was
// removed, or when anything else in the hives changed since.
#include "com/registrationrecord.h"
#include "com/runtime.h"
#include "com/tests/server/testserver.h"
#include "testsupport/testenv.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

QString BuiltServer(const char* name) { return QDir(vytest::ComponentFolder()).filePath(QString::fromLatin1(name) + ".so"); }

QString GreeterServerKey() { return QStringLiteral("CLSID\\") + GuidToString(CLSID_TestGreeter) + "\\InprocServer32"; }

// The test server, copied to a folder of the test's own so that it can be
// rebuilt and replaced, and registered once through the record.
class RegistrationRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Prepare()); }
  // The copy's classes are the test server's: its own unregistration takes them away.
  void TearDown() override { (void)UnregisterServerLibrary(BuiltServer(kTestServerName)); }

  // A new copy of the server, registered.
  void Prepare() {
    QFile::remove(ServerRegistrationRecord::FilePath());
    server_ = QDir(vytest::MakeTestFolder(QStringLiteral("record"))).filePath(QStringLiteral("server.so"));
    ASSERT_TRUE(QFile::copy(BuiltServer(kTestServerName), server_));
    server_ = QFileInfo(server_).canonicalFilePath();
    ASSERT_EQ(S_OK, RegisterChangedServerLibraries({server_}));
    ASSERT_EQ(server_, RegGetString(HKEY_CLASSES_ROOT, GreeterServerKey(), {}).value_or(QString()));
    ASSERT_TRUE(ServerRegistrationRecord().Stands(server_));
  }

  QString server_;
};

TEST_F(RegistrationRecordTest, OnlyAServerThatChangedOrLostItsRegistrationIsRegisteredAgain) {
  const struct {
    const char* name;
    std::function<void(const QString& server)> change;
    bool stands;
  } cases[] = {
      {"nothing changed", [](const QString&) {}, true},
      {"the file rebuilt (a new modification time)",
       [](const QString& server) {
         QFile file(server);
         ASSERT_TRUE(file.open(QIODevice::ReadWrite));
         ASSERT_TRUE(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(60),
                                      QFileDevice::FileModificationTime));
       },
       false},
      {"its class key removed",
       [](const QString&) {
         ASSERT_EQ(ERROR_SUCCESS, RegDeleteTree(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\") + GuidToString(CLSID_TestGreeter)));
       },
       false},
      {"another hive changed",
       [](const QString&) {
         HKEY key = nullptr;
         ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\VyComTest\\Record"), &key));
         static DWORD count = 0;
         ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, QStringLiteral("Count"), ++count));
         RegCloseKey(key);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Prepare());
    c.change(server_);
    EXPECT_EQ(c.stands, ServerRegistrationRecord().Stands(server_));
    ASSERT_EQ(S_OK, RegisterChangedServerLibraries({server_}));
    // Whatever was changed, the registration is whole again and stands.
    EXPECT_EQ(server_, RegGetString(HKEY_CLASSES_ROOT, GreeterServerKey(), {}).value_or(QString()));
    EXPECT_TRUE(ServerRegistrationRecord().Stands(server_));
  }
}

// A file replaced by another build is loaded and asked again: this one has
// no registration entry, so the answer is its failure, not the record's.
TEST_F(RegistrationRecordTest, AReplacedFileIsLoadedAndRegisteredAgain) {
  ASSERT_TRUE(QFile::remove(server_));
  ASSERT_TRUE(QFile::copy(BuiltServer("vycom_testserver2"), server_));
  EXPECT_FALSE(ServerRegistrationRecord().Stands(server_));
  EXPECT_EQ(CO_E_ERRORINDLL, RegisterChangedServerLibraries({server_}));
  EXPECT_FALSE(ServerRegistrationRecord().Stands(server_));
}

}  // namespace

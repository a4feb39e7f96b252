#include "suitetest.h"

#include "com/runtime.h"
#include "suite/datafolder.h"
#include "suite/registration.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"

// The test program's own objects (test doubles) count on this module.
CComModule theModule;

namespace suitetest {

void SuiteTest::SetUp() {
  ASSERT_EQ(S_OK, CoInitialize(nullptr));
  ASSERT_EQ(S_OK, vysuite::RegisterSuiteServers());
  folder_ = MakeDataFolder(QStringLiteral("data"));
  vyPath::SetDataFolder(folder_);
}

void SuiteTest::TearDown() {
  vyPath::SetDataFolder(QString());  // the next test in this process starts from the default again
  CoFreeUnusedLibraries();
  CoUninitialize();
}

QString SuiteTest::MakeDataFolder(const QString& name) const {
  const QString folder = vytest::MakeTestFolder(name);
  QString error;
  EXPECT_TRUE(vysuite::InitializeDataFolder(folder, &error)) << error.toStdString();
  return folder;
}

}  // namespace suitetest

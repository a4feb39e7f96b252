#include "suitetest.h"

#include "com/runtime.h"
#include "suite/datafolder.h"
#include "suite/registration.h"
#include "suite/vyComUtils.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"

// The test program's own objects (test doubles) count on this module.
CComModule theModule;

namespace suitetest {

void SuiteTest::SetUp() {
  ASSERT_EQ(S_OK, CoInitialize(nullptr));
  ASSERT_EQ(S_OK, vysuite::RegisterSuiteServers());
  previousFolder_ = vyPath::DataFolder();
  // A folder of the test's own, so that tests run in one process see none
  // of each other's data.
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  folder_ = MakeDataFolder(test ? QStringLiteral("data-%1-%2").arg(QString::fromUtf8(test->test_suite_name()),
                                                                   QString::fromUtf8(test->name()))
                                : QStringLiteral("data"));
  vyPath::SetDataFolder(folder_);
}

void SuiteTest::TearDown() {
  // The next test of the process starts in the data folder it would have
  // had without this one.
  vyPath::SetDataFolder(previousFolder_);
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

namespace suitetest {

CComVariant Pairs(std::initializer_list<std::pair<const char*, CComVariant>> pairs) {
  auto collection = Create<vyComUtils::IPairCollection>(vyComUtils::CLSID_PairCollection);
  for (const auto& [key, value] : pairs) {
    auto pair = Create<vyComUtils::IPair>(vyComUtils::CLSID_Pair);
    pair->put_Key(Text(key));
    pair->put_Value(value);
    long index = -1;
    EXPECT_EQ(S_OK, collection->Add(pair, &index));
  }
  return CComVariant(static_cast<IDispatch*>(collection.p));
}

}  // namespace suitetest

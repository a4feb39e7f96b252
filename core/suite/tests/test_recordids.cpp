// Record ids from the key factory: per table, increasing, never handed out
// twice, also when two processes ask at once.

#include "core/records/sectionrecords.h"
#include "core/suite/qzrecordids.h"
#include "platform/suite/tests/suitetest.h"
#include "suite/comerror.h"
#include "suite/registration.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <functional>
#include <set>

namespace {

using namespace suitetest;

class RecordIds : public SuiteTest {
 protected:
  void TearDown() override {
    qzRecordIds::DeleteKeyFactory();
    SuiteTest::TearDown();
  }

  static long next(const char* name, short table = 0) {
    vyNum<long> id;
    EXPECT_EQ(S_OK, qzRecordIds::GenerateRecordIDWithoutUI(id, QString::fromLatin1(name), table));
    return id.Value();
  }
};

TEST_F(RecordIds, EachTableCountsUpFromOne) {
  EXPECT_EQ(next("QZ Document"), 1);
  EXPECT_EQ(next("QZ Document"), 2);
  EXPECT_EQ(next("QZ Custom Log"), 1);
  // Through the key-factory cursor's names, as the record classes call them.
  vyNum<long> id;
  EXPECT_EQ(S_OK, qzKeyFactory::GenerateRecordID(0, id, QStringLiteral("QZ Document")));
  EXPECT_EQ(id.Value(), 3);
}

TEST_F(RecordIds, TheKeyFactoryIsMadeOnceAndMadeAgainAfterItWasLetGo) {
  EXPECT_FALSE(qzRecordIds::m_KeyFactory);
  EXPECT_EQ(S_OK, qzRecordIds::CreateKeyFactory());
  CComPtr<IKeyFactory> first = qzRecordIds::m_KeyFactory;
  EXPECT_EQ(S_OK, qzRecordIds::CreateKeyFactory());
  EXPECT_TRUE(qzRecordIds::m_KeyFactory.IsEqualObject(first));

  qzRecordIds::DeleteKeyFactory();
  qzRecordIds::DeleteKeyFactory();  // none: nothing happens
  EXPECT_FALSE(qzRecordIds::m_KeyFactory);
  EXPECT_EQ(next("QZ Document"), 1);
  EXPECT_FALSE(qzRecordIds::m_KeyFactory.IsEqualObject(first));
}

TEST_F(RecordIds, AFailedIdLeavesTheCallersIdAsItWas) {
  const QString broken = vytest::MakeTestFolder(QStringLiteral("broken"));
  QFile file(QDir(broken).filePath("master.qzm"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a data file");
  file.close();
  vyPath::SetDataFolder(broken);
  vyNum<long> id(41);
  EXPECT_TRUE(FAILED(qzRecordIds::GenerateRecordIDWithoutUI(id, QStringLiteral("QZ Document"), 0)));
  EXPECT_EQ(id.Value(), 41);
}

// A new id that fails before the key factory could say why (it cannot be
// made) leaves no words of an earlier failure as its cause: a caller that
// tells its failure with the thread's error info ("Failed to create key",
// "Cannot save ... because a record ID could not be generated.") tells no
// reason that is not this failure's.
TEST_F(RecordIds, AFailedIdTellsNoEarlierFailuresReason) {
  qzRecordIds::DeleteKeyFactory();
  ASSERT_EQ(S_OK, vysuite::UnregisterSuiteServers());
  const std::function<long(vyNum<long>&)> generates[] = {
      [](vyNum<long>& id) { return qzRecordIds::GenerateRecordID(0, id, QStringLiteral("QZ Document")); },
      [](vyNum<long>& id) { return qzRecordIds::GenerateRecordIDWithoutUI(id, QStringLiteral("QZ Document"), 0); }};
  for (const auto& generate : generates) {
    (void)vysuite::ReportError(E_FAIL, QStringLiteral("Earlier"), QStringLiteral("an earlier failure, never told"));
    vyNum<long> id;
    EXPECT_TRUE(FAILED(generate(id)));
    EXPECT_EQ(vysuite::TakeErrorDescription(), QString());
  }
}

// A program that never lets the key factory go ends cleanly, whether its
// servers are still loaded at exit or COM has already unloaded them.
TEST_F(RecordIds, AProgramEndingWithTheKeyFactoryHeldExitsCleanly) {
  for (const char* ending : {"held", "ended"}) {
    QProcess client;
    client.start(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("fieldcore_idclient")),
                 {Folder(), QStringLiteral("QZ Document"), QStringLiteral("1"), QString::fromLatin1(ending)});
    ASSERT_TRUE(client.waitForFinished(120000)) << ending;
    EXPECT_EQ(QProcess::NormalExit, client.exitStatus()) << ending;
    EXPECT_EQ(0, client.exitCode()) << ending << ": " << client.readAllStandardError().toStdString();
  }
}

TEST_F(RecordIds, TwoProcessesAskingAtOnceNeverGetTheSameId) {
  constexpr int kPerProcess = 40;
  QProcess other;
  other.start(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("fieldcore_idclient")),
              {Folder(), QStringLiteral("QZ Document"), QString::number(kPerProcess)});
  std::vector<long> own;
  for (int i = 0; i < kPerProcess; ++i) own.push_back(next("QZ Document"));
  ASSERT_TRUE(other.waitForFinished(120000));
  ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
  std::vector<long> theirs;
  for (const QByteArray& line : other.readAllStandardOutput().split('\n'))
    if (!line.isEmpty()) theirs.push_back(line.toLong());

  EXPECT_TRUE(std::is_sorted(own.begin(), own.end()));
  EXPECT_TRUE(std::is_sorted(theirs.begin(), theirs.end()));
  std::set<long> all(own.begin(), own.end());
  all.insert(theirs.begin(), theirs.end());
  EXPECT_EQ(all.size(), std::size_t{2 * kPerProcess});
  EXPECT_EQ(*all.rbegin(), 2 * kPerProcess);
}

}  // namespace

// The host's run: its data folder (the per-user default made when none is
// named) and the bracket of the suite's objects.

#include "core/contacts/qzaddressbook.h"
#include "core/estimating/qzestimatinginterface.h"
#include "core/suite/qzhostsession.h"
#include "core/suite/qzjcapcontrols.h"
#include "core/suite/qzrecordids.h"
#include "core/suite/qzsuitemanager.h"
#include "platform/suite/tests/suitetest.h"
#include "suite/options.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QTimer>

#include <functional>
#include <map>

namespace {

class HostSession : public ::testing::Test {
 protected:
  // A data folder that the tests before chose is let go, so that no folder
  // is named unless a test names one.
  void SetUp() override {
    vyPath::SetDataFolder(QString());
    ASSERT_EQ(S_OK, CoInitialize(nullptr));
  }
  void TearDown() override {
    CoFreeUnusedLibraries();
    CoUninitialize();
    vyPath::SetDataFolder(QString());
  }
};

TEST_F(HostSession, WithoutANamedFolderTheDefaultIsMadeWithItsDataFilesAndSettings) {
  const QString folder = QDir(vytest::TestRoot()).filePath(QStringLiteral("data"));  // VY_DATA_ROOT
  {
    qzHostSession session;
    ASSERT_TRUE(session.Started()) << session.Error().toStdString();
    EXPECT_EQ(session.DataFolder(), folder);
    EXPECT_EQ(vyPath::DataFolder(), folder);
    for (const char* file : {"master.qzm", "document.qzd", "jobcost.jcm", "vysuite.ini", "vyrights.ini"})
      EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(file)))) << file;
    EXPECT_EQ(xa_appl_installed("JC"), 1);
    EXPECT_EQ(qzVYOrmoSuiteManager::m_refCount, 1);
    CComPtr<IDataConnection> connection;
    ASSERT_EQ(S_OK, qzVYOrmoSuiteManager::GetDataConnection(connection));
    CComBSTR connected;
    connection->get_DataFolder(&connected);
    EXPECT_EQ(connected.ToQString(), folder);
  }
  EXPECT_EQ(qzVYOrmoSuiteManager::m_refCount, 0);
  EXPECT_FALSE(qzVYOrmoSuiteManager::GetFactory());
}

TEST_F(HostSession, AnEmptyNamedFolderIsMadeADataFolderAndADataFolderUsedAsItIs) {
  const QString folder = vytest::MakeTestFolder(QStringLiteral("company"));
  {
    qzHostSession session(folder);
    ASSERT_TRUE(session.Started()) << session.Error().toStdString();
    EXPECT_EQ(vyPath::DataFolder(), folder);
    for (const char* file : {"master.qzm", "document.qzd", "vysuite.ini", "vyrights.ini"})
      EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QString::fromLatin1(file)))) << file;
  }
  ASSERT_TRUE(QFile::remove(QDir(folder).filePath(QStringLiteral("master.qzm"))));
  {
    qzHostSession session(folder);
    ASSERT_TRUE(session.Started()) << session.Error().toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("master.qzm"))));
  }
  qzHostSession missing(folder + QStringLiteral("/not here"));
  EXPECT_FALSE(missing.Started());
  EXPECT_TRUE(missing.FolderRefused());
  EXPECT_TRUE(missing.Error().contains(QStringLiteral("does not exist")));
  EXPECT_EQ(qzVYOrmoSuiteManager::m_refCount, 0);
}

// Ways of a program to make the library keep one of the suite's objects for
// the rest of its run, by name.
const std::map<QString, std::function<void()>>& WaysToKeep() {
  static const std::map<QString, std::function<void()>> ways{
      {QStringLiteral("the key factory, a record id made"),
       [] {
         vyNum<long> id;
         EXPECT_EQ(S_OK, qzRecordIds::GenerateRecordIDWithoutUI(id, QStringLiteral("Permits"), 0));
       }},
      {QStringLiteral("the job-cost controls, asked about closed jobs"),
       [] {
         bool prohibited = false;
         EXPECT_EQ(S_OK, qzJCControls::ProhibitClosedJobs(&prohibited));
       }},
      {QStringLiteral("the address book's contacts, a name read"),
       [] { (void)qzAddressBookInterface::Instance()->GetName(QStringLiteral("C-1")); }},
      {QStringLiteral("the estimating interface, an estimate picked in its chooser"),
       [] {
         ASSERT_TRUE(vysuite::SetApplicationInstalled(vyPath::DataFolder(), QStringLiteral("ES"), true));
         qzEstimatingInterface estimating;
         ASSERT_EQ(estimating.CreateEstimate("Deck", "J-100", "Bridge deck"), "Deck");
         QTimer::singleShot(0, [] {
           auto* chooser = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
           ASSERT_NE(chooser, nullptr);
           chooser->setTextValue("Deck");
           chooser->accept();
         });
         QString name;
         EXPECT_TRUE(estimating.SelectEstimate(&name));
       }},
  };
  return ways;
}

// A program run as the host runs, which kept the object named in
// VY_KEPT_OBJECT: its session, then COM (which unloads the servers), then
// its end.
TEST(HostSessionToTheEnd, DISABLED_KeepsOneOfTheSuitesObjectsAndEnds) {
  const auto way = WaysToKeep().find(qEnvironmentVariable("VY_KEPT_OBJECT"));
  ASSERT_NE(way, WaysToKeep().end());
  ASSERT_EQ(S_OK, CoInitialize(nullptr));
  {
    qzHostSession session;
    ASSERT_TRUE(session.Started()) << session.Error().toStdString();
    way->second();
  }
  CoUninitialize();
}

// What the library keeps of the suite's objects goes with the session,
// while COM has their servers: never in the program's exit handlers, after
// the servers are unloaded, where a release would run code that is gone.
TEST_F(HostSession, AProgramEndsCleanlyWhateverOfTheSuiteItKept) {
  for (const auto& [way, keep] : WaysToKeep()) {
    SCOPED_TRACE(way.toStdString());
    const vytest::OwnProcessRun run =
        vytest::RunOwnCases(QStringLiteral("HostSessionToTheEnd.*"), QStringLiteral("VY_KEPT_OBJECT"), way);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << run.output.toStdString();
  }
}

}  // namespace

// The host's run: its data folder (the per-user default made when none is
// named) and the bracket of the suite's objects.

#include "core/suite/qzhostsession.h"
#include "core/suite/qzsuitemanager.h"
#include "platform/suite/tests/suitetest.h"
#include "suite/options.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

}  // namespace

// The correspondence log as a user reaches it from the host's task desktop,
// over a data folder of the test's own: the suite's security holds the
// user's rights to run the log and delete entries, job 100007 (Harbour) has
// three entries and job 100008 (Tunnel) one, and every message is a box the
// user answers.
#pragma once

#include "logfolder.h"
#include "logwindowuser.h"

#include "platform/host/tests/desktopsession.h"

#include "com/bstr.h"
#include "com/runtime.h"
#include "host/taskdesktop.h"
#include "suite/datafolder.h"
#include "suite/rightsstore.h"
#include "suite/vyAuthInterfaces.h"
#include "suite/vyDataConnection.h"
#include "suite/vyOrmoSuiteManager.h"
#include "testsupport/testenv.h"
#include "testsupport/unansweredboxes.h"
#include "testsupport/useractions.h"

#include <QCoreApplication>
#include <QDir>
#include <QMainWindow>

#include <sqlite3.h>

#include <vector>

namespace logtest {

inline QString TaskComponent(const char* name) {
  return QDir(vytest::ComponentFolder()).filePath(QString::fromLatin1(name) + QStringLiteral(".so"));
}

class LogWindowTask : public LogFolder {
 protected:
  void SetUp() override {
    LogFolder::SetUp();
    if (HasFatalFailure()) return;
    ShowMessages();
    GiveTheSuiteSecurity();
    roof = SavedEntry(kHarbour, "Roof samples", 46000.0);
    bricks = SavedEntry(kHarbour, "Bricks delivered", 46001.0);
    windows = SavedEntry(kHarbour, "Window schedule", 46002.0);
    (void)SavedEntry(kTunnel, "Tunnel lining", 46000.0);
    ASSERT_TRUE(desktop.LoadFrame(1));
    ASSERT_GE(desktop.LoadTaskComponents({TaskComponent("Letterview"), TaskComponent("Phrasebank")}), 1);
  }
  void TearDown() override {
    EXPECT_TRUE(unexpected.Texts().isEmpty()) << unexpected.Texts().join(u'\n').toStdString();
    // A row a failed case left changed is dropped.
    vytest::ScriptedSink dropChanges;
    dropChanges.answers = {hqmAnswerNo};
    const hqmScopedMessageSink scoped(dropChanges);
    for (QMainWindow* frame : LogFrames()) frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LogFolder::TearDown();
  }

  // Chooses the log in the desktop's task list with a double click, as a
  // user does, and answers its frame once it is the active window.
  QMainWindow* OpenFromDesktop() {
    EXPECT_TRUE(vytest::user::ShowActive(desktop.GetSafeHwnd()));
    EXPECT_TRUE(vytest::SaveScreenshot(desktop.GetSafeHwnd(), QStringLiteral("logwindow-desktop.png")));
    if (!vytest::ChooseTask(desktop, QStringLiteral("Correspondence Log"))) return nullptr;
    log = LogWindowUser(LogWindowUser::WaitForFrame());
    return log.Frame();
  }

  // The suite's object services hold the user's security object, as the
  // host's do: the log window asks it for the user's right to delete entries.
  void GiveTheSuiteSecurity() {
    CComPtr<IDataConnection> connection;
    ASSERT_EQ(S_OK, CoCreateInstance(vyDataConnection::CLSID_DataConnection, nullptr, CLSCTX_ALL, &connection));
    ASSERT_EQ(S_OK, connection->Connect(CComBSTR(Folder())));
    CComPtr<ISecurity> security;
    ASSERT_EQ(S_OK, CoCreateInstance(vyAuthInterfaces::CLSID_Security, nullptr, CLSCTX_ALL, &security));
    ASSERT_EQ(S_OK, CComQIPtr<vyDataConnection::IRequireDataConnection>(security.p)->put_DataConnection(connection));
    CComPtr<IObjectInitializer> services;
    ASSERT_EQ(S_OK, FactoryManager()->GetInitializer(
                        CComBSTR(QString::fromLatin1(vyOrmoObjInitializer::kObjInitializerProgId)), &services));
    ASSERT_EQ(S_OK, CComQIPtr<vyAuthInterfaces::IRequireSecurity>(services.p)->SetSecurityManager(security));
    // The user holds the rights to run the log and to delete entries.
    for (const char* right : {"QZ:3111", "QZ:3077"}) {
      ASSERT_TRUE(vysuite::RightsStore(Folder()).Grant(vysuite::CurrentUserName(),
                                                       QString::fromLatin1(vyAuthInterfaces::kTaskRight),
                                                       QString::fromLatin1(right)));
    }
  }

  // The ids of the log's stored entries.
  std::vector<long> StoredIds() const {
    std::vector<long> ids;
    const QStringList files = QDir(Folder()).entryList({QStringLiteral("*.qzd")}, QDir::Files);
    if (files.size() != 1) return ids;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QDir(Folder()).filePath(files.first()).toUtf8().constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) == SQLITE_OK) {
      sqlite3_stmt* rows = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT CLID FROM CORRLOG ORDER BY CLID", -1, &rows, nullptr) == SQLITE_OK) {
        while (sqlite3_step(rows) == SQLITE_ROW) ids.push_back(static_cast<long>(sqlite3_column_int64(rows, 0)));
      }
      sqlite3_finalize(rows);
    }
    sqlite3_close(db);
    return ids;
  }
  void ExpectStored(long id, const QStringList& lines) {
    const QStringList stored = PeerReads(id);
    for (const QString& line : lines)
      EXPECT_TRUE(stored.contains(line)) << line.toStdString() << "\n" << stored.join(u'\n').toStdString();
  }

  vytest::user::UnansweredBoxes unexpected;
  vyTaskDesktop desktop;
  LogWindowUser log{nullptr};
  long roof = 0;
  long bricks = 0;
  long windows = 0;
};

}  // namespace logtest

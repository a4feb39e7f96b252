// The correspondence-log window over a real data folder: start-up with and
// without a preferred job, the job that is already shown, a job change the
// grid refuses, the search panel shown and hidden, closing with a changed
// row, the entry right and Delete, and a start-up that fails.
#include "logfolder.h"

#include "com/bstr.h"
#include "com/registrar.h"
#include "com/runtime.h"
#include "core/lookups/qzjobdbcombo.h"
#include "core/suite/qzpreferredjob.h"
#include "corrlog/view/CLDataSource.h"
#include "corrlog/view/EntryGrid.h"
#include "corrlog/view/LogWindow.h"
#include "corrlog/view/SearchPanel.h"
#include "suite/dataaccess/vyPropertyTypeInfo.h"
#include "suite/datafolder.h"
#include "suite/folderfile.h"
#include "suite/rightsstore.h"
#include "suite/vyAuthInterfaces.h"
#include "suite/vyDataConnection.h"
#include "vycommon/header.h"
#include "vycommon/status.h"
#include "vycommon/values.h"
#include "vydm/controls.h"
#include "vydm/dropdownlist.h"
#include "vydm/grid.h"
#include "testsupport/testenv.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QWidget>

// The last case hands this module to the class factory it registers.
extern CComModule theModule;

namespace {

using namespace logtest;
using sharedtest::ErrorText;

// The window as its hosting control gives it the suite's services; a
// close asked by the window is recorded.
class HostedLogWindow : public CCorrespondenceLogEntryDlgBase {
 public:
  // The services are kept as plain pointers without a reference, so whoever makes the window must
  // keep them alive longer than it. The fixture does so with its own smart pointers.
  HostedLogWindow(CWnd* parent, vyTask& task, IFactoryManager* manager, IDataConnection* connection,
                  ISecurity* security)
      : CCorrespondenceLogEntryDlgBase(parent, task), manager_(manager), connection_(connection), security_(security) {}
  IFactoryManager* GetFactoryManager() override { return manager_; }
  IDataConnection* GetDataConnection() override { return connection_; }
  ISecurity* GetSecurity() override { return security_; }
  // A close counts only when CanClose agrees, and the window is not destroyed by it. A case can
  // therefore go on using the same window, reading from the count whether a close went through.
  void OnClose() override {
    if (CanClose()) ++closes;
  }
  int closes = 0;

 private:
  IFactoryManager* manager_;
  IDataConnection* connection_;
  ISecurity* security_;
};

// Set-up prepares the connection, the security object and a visible host widget, but no log
// window. Each case first saves its entries and sets rights or preferences, then calls Open,
// because the start-up itself is what many of the checks look at.
class LogWindow : public LogFolder {
 protected:
  void SetUp() override {
    LogFolder::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(S_OK, CoCreateInstance(vyDataConnection::CLSID_DataConnection, nullptr, CLSCTX_ALL, &connection));
    ASSERT_EQ(S_OK, connection->Connect(CComBSTR(Folder())));
    ASSERT_EQ(S_OK, CoCreateInstance(vyAuthInterfaces::CLSID_Security, nullptr, CLSCTX_ALL, &security));
    ASSERT_EQ(S_OK, CComQIPtr<vyDataConnection::IRequireDataConnection>(security.p)->put_DataConnection(connection));
    // The right is held unless a case takes it away.
    SetEntryRight(true);
    host.resize(900, 600);
    host.show();
    hostWnd.Attach(&host);
  }
  void TearDown() override {
    // The order matters: the window is a child of the host and uses the services through plain
    // pointers, so it goes first. Then the host widget is detached from its wrapper, and only then
    // is the folder taken down.
    window.reset();
    hostWnd.Detach();
    LogFolder::TearDown();
  }

  // Writes the right for the current user into the folder's rights store, not into the security
  // object. The case that changes it does so before Open, so that the window starts with it.
  void SetEntryRight(bool held) {
    const vysuite::RightsStore rights(Folder());
    const QString kind = QString::fromLatin1(vyAuthInterfaces::kTaskRight);
    const QString task = QStringLiteral("QZ:3077");
    ASSERT_TRUE(held ? rights.Grant(vysuite::CurrentUserName(), kind, task)
                     : rights.Deny(vysuite::CurrentUserName(), kind, task));
  }
  void Open() {
    window = std::make_unique<HostedLogWindow>(&hostWnd, task, FactoryManager(), connection, security);
    ASSERT_TRUE(window->Create(CCorrespondenceLogEntryDlgBase::kTemplate, &hostWnd));
    window->MoveWindow(0, 0, 880, 580);
    window->ShowWindow(SW_SHOW);
  }
  // Chooses a job in the job field as the user would.
  bool Choose(long job) {
    // The field takes the job's id, not its number: for the tunnel it is "8", not "100008".
    // Setting the value is followed by an explicit OnJobChanged, whose result tells whether the
    // change was accepted.
    window->JobCombo()->SetComboValue(QString::number(job));
    return window->OnJobChanged();
  }
  bool Enabled(UINT id) const { return window->GetDlgItem(id)->IsWindowEnabled(); }
  CCLDataSource& Source() const { return *window->Grid()->DataSource(); }
  int Column(const char* id) const { return Source().IndexForColumn(QString::fromLatin1(id)); }

  CComPtr<IDataConnection> connection;
  CComPtr<ISecurity> security;
  QWidget host;
  CWnd hostWnd;
  std::unique_ptr<HostedLogWindow> window;
};

TEST_F(LogWindow, StartsWithoutAJobWithEverythingButTheJobFieldDisabled) {
  (void)SavedEntry(kHarbour, "Roof samples");
  Open();
  EXPECT_FALSE(window->IsClosing());
  EXPECT_TRUE(window->JobCombo()->GetQZDBCombo()->CtrlValue().isEmpty());
  EXPECT_TRUE(window->GetCurrentJobId().isEmpty());
  for (UINT id : {CCorrespondenceLogEntryDlgBase::kNew, CCorrespondenceLogEntryDlgBase::kDelete,
                  CCorrespondenceLogEntryDlgBase::kSearch}) {
    EXPECT_FALSE(Enabled(id)) << id;
  }
  EXPECT_FALSE(window->Grid()->GetWindow()->IsWindowEnabled());
  EXPECT_FALSE(window->IsSearchShown());
  // With no job to show, the keys wait in the job field. Once a job is chosen they are expected in
  // the grid, as the end of this case checks.
  EXPECT_EQ(window->JobCombo()->GetQZDBCombo(), window->GetFocusControl());

  ASSERT_TRUE(Choose(kHarbour));
  EXPECT_EQ(QString::number(kHarbour), window->CurrentJobId());
  EXPECT_TRUE(Enabled(CCorrespondenceLogEntryDlgBase::kNew));
  EXPECT_TRUE(Enabled(CCorrespondenceLogEntryDlgBase::kSearch));
  EXPECT_TRUE(window->Grid()->GetWindow()->IsWindowEnabled());
  EXPECT_EQ(kHarbour, window->Grid()->CurrentJob());
  // The same job again does not load the grid again: its sort stays.
  window->Grid()->GetWindow()->ClickHeading(7);
  // This makes sure the sort took effect; otherwise the check after the second Choose would prove
  // nothing.
  ASSERT_FALSE(window->Grid()->IsPlainListing());
  EXPECT_TRUE(Choose(kHarbour));
  EXPECT_FALSE(window->Grid()->IsPlainListing());
  EXPECT_EQ(window->Grid()->GetWindow(), window->GetFocusControl());
}

TEST_F(LogWindow, StartsOnThePreferredJobWithItsEntries) {
  (void)SavedEntry(kTunnel, "Tunnel lining", 46000.0);
  (void)SavedEntry(kTunnel, "Ventilation shafts", 46001.0);
  // The company prefills job fields with the last job used.
  {
    // The inner scope ends the file and its header before anything reads the setting back.
    vysuite::FolderDataFile file;
    ASSERT_EQ(vyioStatus::Success, file.OpenIn(Folder(), QStringLiteral("QZM"), true));
    vyioHeader header(file, 1);
    vyBool use(true);
    header.AttachColumn(QStringLiteral("SPREJOB"), use);
    ASSERT_EQ(vyioStatus::Success, header.Update());
  }
  ASSERT_EQ(S_OK, RegisterServerLibrary(QDir(vytest::ComponentFolder()).filePath(QStringLiteral("QZSettings.so"))));
  // Drops a preferred-job object that may be left from before, so that the one asked next is made
  // after the setting was written and its library registered.
  qzPreferredJob::DeleteInstance();
  ASSERT_TRUE(qzPreferredJob::Instance()->UsePrefill());
  qzPreferredJob::Instance()->UpdatePreferredJob(kTunnel, QStringLiteral("Harbour Tunnel"), QStringLiteral("100008"));
  Open();
  EXPECT_EQ(QString::number(kTunnel), window->CurrentJobId());
  // The row count includes the empty new row when the grid has one, so it is taken off: 3 - 1 or 2
  // - 0, the two saved entries either way.
  EXPECT_EQ(2, Source().NumRows() - (Source().IsNewRow() ? 1 : 0));
  EXPECT_TRUE(Enabled(CCorrespondenceLogEntryDlgBase::kNew));
  EXPECT_TRUE(vytest::SaveScreenshot(&host, QStringLiteral("LogWindow.png")));
  window->ToggleSearch();
  EXPECT_TRUE(window->IsSearchShown());
  EXPECT_TRUE(window->SearchButton().IsToggled());
  EXPECT_TRUE(window->SearchPanel()->IsWindowVisible());
  EXPECT_TRUE(vytest::SaveScreenshot(&host, QStringLiteral("LogWindowSearch.png")));
}

TEST_F(LogWindow, AJobChangeTheGridRefusesPutsTheOldJobBack) {
  (void)SavedEntry(kHarbour, "Roof samples");
  Open();
  ASSERT_TRUE(Choose(kHarbour));
  window->NewEntry();
  ASSERT_TRUE(window->Grid()->IsNewRow());
  // A contact another user deleted: the row cannot be written.
  Source().SetNewValue(Column("Subject"), QStringLiteral("Kept"));
  Source().SetNewValue(Column("FromXML"), QString::fromLatin1(kGhost));
  // The field already says "8" when the grid fails to write the row. The change must then be
  // undone everywhere: field, window and grid all answer 7 again.
  EXPECT_FALSE(Choose(kTunnel));
  EXPECT_EQ(QString::number(kHarbour), window->CurrentJobId());
  EXPECT_EQ(QString::number(kHarbour), window->GetCurrentJobId());
  EXPECT_EQ(kHarbour, window->Grid()->CurrentJob());
  // The refused row stays as the user typed it, still changed, so nothing is lost.
  EXPECT_TRUE(window->Grid()->IsRowChanged());
  // Comparing the whole list also proves that the user is told once, not once for each step that
  // failed.
  EXPECT_EQ(QList<UINT>{8001}, sink.Ids());
}

TEST_F(LogWindow, TheSearchButtonAndThePanelsCloseButtonShowAndHideThePanel) {
  (void)SavedEntry(kHarbour, "Roof samples");
  (void)SavedEntry(kHarbour, "Bricks");
  Open();
  ASSERT_TRUE(Choose(kHarbour));
  window->ToggleSearch();
  ASSERT_TRUE(window->IsSearchShown());
  // Laid out while hidden, the panel's column list is still there once shown.
  EXPECT_GT(window->SearchPanel()->ColumnList()->GetSafeHwnd()->height(), 0);
  ASSERT_TRUE(window->SearchPanel()->ColumnList()->Choose(QStringLiteral("Subject")));
  window->SearchPanel()->EditorWindow()->SetWindowText(QStringLiteral("roof"));
  // SendMessage returns only after the command has been handled, so the grid can be checked on the
  // next line without waiting.
  window->SearchPanel()->SendMessage(WM_COMMAND, searchpanel::kSearchNow);
  // A search, like a sort, makes the listing no longer plain. That is how the case sees that it
  // was applied, and later that it was cleared.
  EXPECT_FALSE(window->Grid()->IsPlainListing());
  // Pressing Search again clears the panel and lists the job's entries.
  window->ToggleSearch();
  EXPECT_FALSE(window->IsSearchShown());
  EXPECT_FALSE(window->SearchButton().IsToggled());
  EXPECT_TRUE(window->Grid()->IsPlainListing());
  EXPECT_TRUE(window->SearchPanel()->GetColumn().isEmpty());
  // The panel's own close button does the same and releases the button.
  window->ToggleSearch();
  // The button must be down first, or finding it released after the panel's close would say
  // nothing.
  ASSERT_TRUE(window->SearchButton().IsToggled());
  window->SearchPanel()->SendMessage(WM_COMMAND, searchpanel::kClose);
  EXPECT_FALSE(window->IsSearchShown());
  EXPECT_FALSE(window->SearchButton().IsToggled());
}

TEST_F(LogWindow, ClosingWithAChangedRowAsksWhatToDoWithIt) {
  Open();
  ASSERT_TRUE(Choose(kHarbour));
  window->SendMessage(WM_CLOSE);
  EXPECT_EQ(1, window->closes) << "nothing changed: no question";
  EXPECT_TRUE(sink.Ids().isEmpty());

  // One answer to the question, with what must follow: whether the window closes and whether the
  // changed row gets written.
  struct Answer {
    int answer;
    bool closes;
    bool saved;
  };
  // Cancel keeps the window open and the row changed. No closes but leaves the row unsaved in the
  // grid. Yes writes the row and then closes.
  const Answer answers[] = {{hqmAnswerCancel, false, false}, {hqmAnswerNo, true, false}, {hqmAnswerYes, true, true}};
  for (const Answer& answer : answers) {
    // The one window serves all three rounds, so the count and the recorded messages are cleared
    // before each.
    window->closes = 0;
    sink.messages.clear();
    window->NewEntry();
    Source().SetNewValue(Column("Subject"), QStringLiteral("Site visit"));
    sink.answers = {answer.answer};
    // The Close command is used here and WM_CLOSE above, so both ways of closing are covered.
    window->SendMessage(WM_COMMAND, CCorrespondenceLogEntryDlgBase::kClose);
    EXPECT_EQ(QList<UINT>{1721}, sink.Ids()) << answer.answer;
    EXPECT_EQ(answer.closes ? 1 : 0, window->closes) << answer.answer;
    // A saved row no longer counts as changed. After No the window has closed once, yet the row is
    // still changed, because this host does not destroy the window.
    EXPECT_EQ(!answer.saved, window->Grid()->IsRowChanged()) << answer.answer;
    // After Cancel and No the changed row is still there. It is dropped so that the next round
    // begins with a fresh entry and gets its own question.
    if (window->Grid()->IsRowChanged()) (void)Source().RevertRow(0, true);
  }
}

TEST_F(LogWindow, WithoutTheEntryRightNothingCanBeDeleted) {
  (void)SavedEntry(kHarbour, "Roof samples");
  for (bool held : {true, false}) {
    SetEntryRight(held);
    Open();
    ASSERT_TRUE(Choose(kHarbour));
    (void)Source().MoveToTop();
    // The row was moved through the data source directly, so the buttons are brought up to date by
    // hand before they are read.
    window->UpdateButtons();
    EXPECT_EQ(held, window->HasEntryRight());
    EXPECT_EQ(held, Enabled(CCorrespondenceLogEntryDlgBase::kDelete));
    EXPECT_EQ(held, window->Grid()->GetWindow()->AllowsRowDelete());
    // Only deleting hangs on the right; New is offered in both rounds.
    EXPECT_TRUE(Enabled(CCorrespondenceLogEntryDlgBase::kNew));
    // The window goes before the right is changed, so the second round starts a new one that reads
    // the right afresh.
    window.reset();
  }
}

// A class factory's creator that makes nothing. It clears the out pointer, as COM asks of a failed
// creation, so no caller is left with a stray one.
HRESULT RefuseToMake(IUnknown*, REFIID, void** out) {
  if (out) *out = nullptr;
  return E_FAIL;
}

TEST_F(LogWindow, AStartUpThatFailsSaysSoAndClosesAtOnce) {
  // Without the suite's list service the search panel cannot be made.
  CComObjectNoLock<CComClassFactory>* refusing = nullptr;
  ASSERT_EQ(S_OK, CComObjectNoLock<CComClassFactory>::CreateInstance(&refusing));
  // The case keeps a reference of its own, so the factory outlives its registration whatever the
  // class table does with it.
  CComPtr<IUnknown> held(refusing->GetUnknown());
  refusing->SetCreator(&RefuseToMake, &theModule);
  DWORD cookie = 0;
  // From here until the cookie is revoked, asking for the list service reaches the refusing
  // factory. Revoking it matters to later cases, which need the real service.
  ASSERT_EQ(S_OK, CoRegisterClassObject(vyMiddleLayer::CLSID_LookupListService, held, CLSCTX_ALL, 0, &cookie));
  const QStringList boxes = BoxesDuring([&] {
    Open();
    // Events posted during start-up are handled inside the recorded stretch, so a box they raise
    // is counted too.
    QApplication::processEvents();
  });
  (void)CoRevokeClassObject(cookie);
  // The message is Letterview's string 111, which the library's own
  // module carries (this program's has no string table).
  EXPECT_EQ(1, boxes.size());
  // Open has asserted that Create succeeds, so a failed start-up still leaves a window. It marks
  // itself as closing, does not object to being closed, and asks its host for that exactly once.
  EXPECT_TRUE(window->IsClosing());
  EXPECT_TRUE(window->CanClose());
  EXPECT_EQ(1, window->closes);
}

}  // namespace

// The document dialog base in a task frame over a real record of the
// document file: the bar's buttons and their enabled rules, the keys the
// dialog handles, the messages it asks, saving through the file (seen by a
// second process) and the question whether the frame may close.

#include "core/dialogs/qzframedwindow.h"
#include "core/dialogs/qztaskframe.h"
#include "testdocumentdlg.h"
#include "testsupport/scriptedsink.h"
#include "testsupport/testenv.h"
#include "vycommon/attachments.h"
#include "vycommon/cursor.h"
#include "vycommon/paths.h"
#include "vycommon/settingsfiles.h"
#include "vycommon/textvalues.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QDialog>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QUuid>

using namespace qzdlgtest;

namespace {

// Message ids as the sink records them, written as numbers so that a changed id in the dialog
// fails the tests.
constexpr UINT kCancelChanges = 602;
constexpr UINT kDeleteThis = 603;
constexpr UINT kNumberRequired = 611;

// Gives 0 when no window has the focus, so a comparison with a control id fails instead of reading
// through a null pointer.
UINT FocusId() {
  CWnd* focus = CWnd::GetFocus();
  return focus ? focus->GetDlgCtrlID() : 0;
}

// Inserts one row for each number through a file and cursor that close on return. An ASSERT here
// leaves only this function: the test is marked failed, but the calling SetUp goes on to its next
// line.
void AddDocuments(const QStringList& numbers) {
  DeclareTestDocuments();
  vyioDataFile file;
  ASSERT_EQ(file.OpenOrCreatePrenamed("QZD"), vyioStatus::Success);
  vyAlpha number;
  vyAlpha title;
  vyAlpha job;
  vyioCursor cursor(file, kDocumentTable, 0);
  // The cursor works on these three variables directly: Insert stores what they hold at that
  // moment. They are declared before the cursor so that they outlive it.
  cursor.AttachColumn("DOCNUM", number);
  cursor.AttachColumn("TITLE", title);
  cursor.AttachColumn("JOB", job);
  for (const QString& text : numbers) {
    cursor.Initialize();
    number = text;
    title = "Title of " + text;
    job = "J-100";
    ASSERT_EQ(cursor.Insert(), vyioStatus::Success);
  }
}

// Another process can see only what has reached the file, not what this one still holds in memory,
// so it proves a save. The reader's output is the title, or <missing> for a number it can't find;
// <no answer> means it did not start or finish within 30 seconds.
QString ReadTitleInAnotherProcess(const QString& number) {
  QProcess reader;
  reader.start(QDir(vytest::ComponentFolder()).filePath("fieldcore_docreader"), {vyPath::DataFolder(), number});
  if (!reader.waitForFinished(30000)) return "<no answer>";
  return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
}

// Each test gets a data folder of its own with three records and a shown, active frame on the
// first. The frame, dialog and client pointers own nothing; the objects belong to the window.
class DocumentDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named after the running test, so records changed or deleted by one test don't
    // turn up in another.
    vyPath::SetDataFolder(vytest::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    AddDocuments({"S-001", "S-002", "S-003"});
    frame = qzCreateNewFrame();
    ASSERT_NE(frame, nullptr);
    auto content = std::make_unique<TestDocumentDlg>();
    // The plain pointer is taken before the move: after Build the unique_ptr is empty, and this is
    // how the tests reach the dialog.
    dialog = content.get();
    client = qzFramedWindow::Build(frame, qzCommonFramedData(qzCommonFramedData::Test, nullptr, 0,
                                                             qzCommonFramedData::Normal, 0),
                                   std::move(content), kDocumentTemplate);
    ASSERT_NE(client, nullptr);
    frame->GetSafeHwnd()->resize(700, 420);
    frame->ShowWindow(SW_SHOW);
    frame->GetSafeHwnd()->activateWindow();
    // Focus checks need an active window: QApplication::focusWidget() is null while no window of
    // the program has the keyboard focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->GetSafeHwnd()));
  }
  void TearDown() override {
    // The frame is null here if SetUp stopped early or the test has already closed it.
    if (frame && frame->GetSafeHwnd()) {
      // Takes away the frame's close question first, so that unsaved changes left by a test can't
      // raise it during teardown.
      frame->SetCanClose({});
      delete frame->GetSafeHwnd();  // the frame object goes with its window
    }
  }
  CWnd* Button(PGButtonType type) { return dialog->ButtonBar()->ButtonOfType(type); }
  QLineEdit* Edit(UINT id) { return qobject_cast<QLineEdit*>(dialog->GetDlgItem(id)->GetSafeHwnd()); }
  void Click(PGButtonType type) { QTest::mouseClick(Button(type)->GetSafeHwnd(), Qt::LeftButton); }
  // Selecting all first makes the keys replace the old text rather than add to it. Real key events
  // are used because QLineEdit::setText does not send textEdited, the signal for a user's edit.
  void Type(UINT id, const QString& text) {
    dialog->GetDlgItem(id)->SetFocus();
    Edit(id)->selectAll();
    QTest::keyClicks(Edit(id), text);
  }

  // The sink is declared before the scope that refers to it, so the scope ends first on
  // destruction and never refers to a dead sink.
  vytest::ScriptedSink sink;
  hqmScopedMessageSink scoped{sink};
  CMDIFrameWndEx* frame = nullptr;
  TestDocumentDlg* dialog = nullptr;
  qzFramedWindow* client = nullptr;
};

TEST_F(DocumentDialogTest, OpensOnTheFirstRecordWithTheBarsEnabledRules) {
  EXPECT_EQ(frame->GetWindowText(), "Test");
  EXPECT_EQ(Edit(kNumberEdit)->text(), "S-001");
  EXPECT_EQ(Edit(kTitleEdit)->text(), "Title of S-001");
  EXPECT_EQ(dialog->GetDlgItem(kNumberLabel)->GetWindowText(), "Number:");
  ASSERT_NE(dialog->ButtonBar(), nullptr);
  EXPECT_TRUE(Button(pgDelete)->IsWindowEnabled());
  EXPECT_FALSE(Button(pgCancel)->IsWindowEnabled());
  EXPECT_FALSE(Button(pgPrevious)->IsWindowEnabled());
  EXPECT_TRUE(Button(pgNext)->IsWindowEnabled());
  // A change enables Cancel.
  Type(kTitleEdit, "Changed");
  EXPECT_TRUE(Button(pgCancel)->IsWindowEnabled());
}

TEST_F(DocumentDialogTest, SaveWritesThroughTheFileAndAnotherProcessSeesIt) {
  Type(kTitleEdit, "Revised title");
  Click(pgSave);
  EXPECT_EQ(dialog->lastSaveStatus, 0);
  // Saving leaves nothing to cancel, so the button an edit had enabled is disabled again.
  EXPECT_FALSE(Button(pgCancel)->IsWindowEnabled());
  EXPECT_EQ(ReadTitleInAnotherProcess("S-001"), "Revised title");
}

TEST_F(DocumentDialogTest, NewRecordIsSavedAndDeleteIsDisabledUntilThen) {
  // The focus starts on Delete, which New is about to disable, so the focus check below can't pass
  // merely because nothing moved.
  Button(pgDelete)->SetFocus();
  Click(pgNew);
  EXPECT_TRUE(dialog->GetDataSource()->IsNewRow());
  EXPECT_FALSE(Button(pgDelete)->IsWindowEnabled());
  EXPECT_EQ(FocusId(), kNumberEdit);  // New focuses the focus control
  EXPECT_EQ(Edit(kNumberEdit)->text(), "");
  // Saving without a number is refused with message 611.
  Type(kTitleEdit, "No number");
  Click(pgSave);
  EXPECT_EQ(sink.Ids(), QList<UINT>{kNumberRequired});
  EXPECT_TRUE(sink.messages.last().body.contains("test document"));
  Type(kNumberEdit, "S-900");
  Click(pgSave);
  // The refused save kept both the new row and the typed title, so adding the number is enough:
  // the record is stored as S-900 with the title "No number".
  EXPECT_FALSE(dialog->GetDataSource()->IsNewRow());
  EXPECT_TRUE(Button(pgDelete)->IsWindowEnabled());
  EXPECT_EQ(ReadTitleInAnotherProcess("S-900"), "No number");
}

TEST_F(DocumentDialogTest, EscapeAsksToCancelTheChangesAndNoKeepsThem) {
  Type(kTitleEdit, "Unsaved");
  // One answer is scripted for each question: No leaves the typed text in place, and the Yes given
  // later brings back the stored title.
  sink.answers = {hqmAnswerNo};
  QTest::keyClick(Edit(kTitleEdit), Qt::Key_Escape);
  ASSERT_EQ(sink.Ids(), QList<UINT>{kCancelChanges});
  EXPECT_TRUE(sink.messages.last().body.contains("test document S-001")) << sink.messages.last().body.toStdString();
  EXPECT_EQ(Edit(kTitleEdit)->text(), "Unsaved");
  EXPECT_TRUE(dialog->GetSafeHwnd()->isVisible());  // Esc never closes the content
  sink.answers = {hqmAnswerYes};
  QTest::keyClick(Edit(kTitleEdit), Qt::Key_Escape);
  EXPECT_EQ(Edit(kTitleEdit)->text(), "Title of S-001");
  EXPECT_EQ(FocusId(), kNumberEdit);
  // Nothing to cancel: Esc is an ordinary key, no message.
  QTest::keyClick(Edit(kNumberEdit), Qt::Key_Escape);
  // Still the two messages from before: the third Esc found no changes and asked nothing.
  EXPECT_EQ(sink.messages.size(), 2);
}

TEST_F(DocumentDialogTest, DeleteAsksWithInitialCapitalsAndYesDeletes) {
  // The answers are used in order, one for each click on Delete: the first leaves S-001 in the
  // file, the second removes it and the dialog goes on to S-002.
  sink.answers = {hqmAnswerNo, hqmAnswerYes};
  Click(pgDelete);
  ASSERT_EQ(sink.Ids(), QList<UINT>{kDeleteThis});
  // QString::contains minds case, so this tells the capitalised type name in the text from the
  // lower-case one in the message bodies.
  EXPECT_TRUE(sink.messages.last().text.contains("Test Document")) << sink.messages.last().text.toStdString();
  EXPECT_EQ(ReadTitleInAnotherProcess("S-001"), "Title of S-001");
  Click(pgDelete);
  EXPECT_EQ(ReadTitleInAnotherProcess("S-001"), "<missing>");
  EXPECT_EQ(Edit(kNumberEdit)->text(), "S-002");
}

TEST_F(DocumentDialogTest, AltArrowsMoveBetweenRecordsAndFocusLeavesADisabledButton) {
  QTest::keyClick(Edit(kNumberEdit), Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(Edit(kNumberEdit)->text(), "S-002");
  // The keys now go to whatever has the focus, since moving to another record may have taken it
  // from the edit.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(Edit(kNumberEdit)->text(), "S-003");
  // Previous takes the focus; at the first record it hands it to Next.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(Edit(kNumberEdit)->text(), "S-002");
  EXPECT_EQ(QApplication::focusWidget(), Button(pgPrevious)->GetSafeHwnd());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(Edit(kNumberEdit)->text(), "S-001");
  EXPECT_FALSE(Button(pgPrevious)->IsWindowEnabled());
  // Reaching S-001 disables Previous while it has the focus; without the hand-over the next
  // Alt+arrow would have no useful widget to go to.
  EXPECT_EQ(QApplication::focusWidget(), Button(pgNext)->GetSafeHwnd());
}

TEST_F(DocumentDialogTest, EnterMovesLikeTab) {
  dialog->GetDlgItem(kNumberEdit)->SetFocus();
  QTest::keyClick(Edit(kNumberEdit), Qt::Key_Return);
  EXPECT_EQ(FocusId(), kTitleEdit);
}

TEST_F(DocumentDialogTest, MovingWithUnsavedChangesAsksAndCancelStays) {
  Type(kTitleEdit, "Pending");
  // Cancel stops the move itself, not just the save: the dialog stays on S-001 with the edit
  // pending, so the second click has to ask again.
  sink.answers = {hqmAnswerCancel};
  Click(pgNext);
  EXPECT_EQ(Edit(kNumberEdit)->text(), "S-001");
  ASSERT_FALSE(dialog->saveCalls.empty());
  EXPECT_TRUE(dialog->saveCalls.back().ask);
  sink.answers = {hqmAnswerYes};
  Click(pgNext);
  EXPECT_EQ(Edit(kNumberEdit)->text(), "S-002");
  // Yes saves before moving: the dialog already shows S-002, and the new title is stored under
  // S-001.
  EXPECT_EQ(ReadTitleInAnotherProcess("S-001"), "Pending");
}

TEST_F(DocumentDialogTest, CloseAsksTheContentFirst) {
  Type(kTitleEdit, "Keep me open");
  sink.answers = {hqmAnswerCancel};
  Click(pgClose);
  // Lets a close that was merely posted run now, so the visibility check can't pass too early.
  QCoreApplication::processEvents();
  ASSERT_NE(frame->GetSafeHwnd(), nullptr);
  EXPECT_TRUE(frame->GetSafeHwnd()->isVisible());
  // A QPointer turns null when its widget is deleted, so it can be tested after the frame is gone.
  QPointer<QWidget> window = frame->GetSafeHwnd();
  sink.answers = {hqmAnswerYes};
  Click(pgClose);
  QCoreApplication::processEvents();
  // processEvents() need not carry out deleteLater() requests made outside an event loop, so the
  // deferred deletes are sent explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull() || !window->isVisible());
  // TearDown would otherwise use the deleted frame.
  frame = nullptr;  // it deleted itself
  EXPECT_EQ(ReadTitleInAnotherProcess("S-001"), "Keep me open");
}

TEST_F(DocumentDialogTest, AttachmentsAreTheFileLinksOfTheDocument) {
  {
    vyioDataFile file;
    ASSERT_EQ(file.OpenPrenamed("QZD"), vyioStatus::Success);
    vyAlpha number;
    vyioCursor cursor(file, kDocumentTable, 0);
    cursor.AttachColumn("DOCNUM", number);
    number = "S-001";
    // The links belong to the cursor's current row, so the fetch has to come before vyioFileLinks
    // is built on it.
    ASSERT_EQ(cursor.FetchEQ(), vyioStatus::Success);
    vyioFileLinks links(cursor);
    ASSERT_EQ(links.Append("/plans/level1.pdf", ""), vyioStatus::Success);
    ASSERT_EQ(links.Append("/plans/level2.pdf", ""), vyioStatus::Success);
    ASSERT_EQ(links.Write(), vyioStatus::Success);
  }
  // The dialog was open on S-001 before the links were written, so this list can't be one kept
  // from opening. The order is that of the appends.
  EXPECT_EQ(dialog->GetAttachments(), (std::vector<CString>{"/plans/level1.pdf", "/plans/level2.pdf"}));
  Click(pgNext);
  EXPECT_TRUE(dialog->GetAttachments().empty());
  Click(pgNew);
  EXPECT_TRUE(dialog->GetAttachments().empty());  // a new row has none
}

TEST_F(DocumentDialogTest, TheAttachmentsButtonEditsTheRowsAttachmentsAndMarksTheBar) {
  EXPECT_FALSE(dialog->ButtonBar()->AttachmentsExist());
  QString title;
  // OnAttachmentsButton doesn't return until its modal window closes, so the typing and clicks are
  // queued beforehand and run inside that window's own event loop.
  QTimer::singleShot(0, [&title] {
    auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    title = window->windowTitle();
    window->findChild<QLineEdit*>()->setText("/plans/level3.pdf");
    // Add and OK are clicked in two separate passes because the path must be in the list before
    // OK, whatever order findChildren gives. The access-key mark is removed from a copy of the
    // text before comparing.
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
      if (button->text().remove(u'&') == "Add") button->click();
    }
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
      if (button->text().remove(u'&') == "OK") button->click();
    }
  });
  dialog->OnAttachmentsButton();
  EXPECT_EQ(title, "Test Document Attachments");  // the type name with initial capitals
  EXPECT_EQ(dialog->GetAttachments(), std::vector<CString>{"/plans/level3.pdf"});
  EXPECT_TRUE(dialog->ButtonBar()->AttachmentsExist());
  ASSERT_FALSE(dialog->saveCalls.empty());
  EXPECT_FALSE(dialog->saveCalls.back().ask);  // nothing changed: no question
  // The attachments window is preceded by a save call even with nothing edited; the flag tells it
  // from an ordinary save.
  EXPECT_TRUE(dialog->saveCalls.back().forAttachments);
  // The mark belongs to the record, not the bar: S-002 has no attachments, so moving there clears
  // it.
  Click(pgNext);
  EXPECT_FALSE(dialog->ButtonBar()->AttachmentsExist());
}

TEST_F(DocumentDialogTest, DataFolderCompanyAndIdentityAreReadAfreshEachTime) {
  const QString control = QDir(vyPath::DataFolder()).filePath("control.xcf");
  // Another program names the company, through the settings files' own
  // lock (a plain QSettings would wait out the lock file the settings files
  // keep beside the file, half a minute, before it takes it as stale).
  const auto nameTheCompany = [&control](const QString& name) {
    const auto file = vyioSettingsFiles::Open(control, vyioSettingsFiles::Use::Write);
    ASSERT_TRUE(file);
    file->setValue(QStringLiteral("control/companyname"), name);
    ASSERT_TRUE(file->Save()) << file->Failure().toStdString();
  };
  nameTheCompany(QStringLiteral("Harbour Builders"));
  EXPECT_EQ(dialog->GetDataFolderCompanyName(), "Harbour Builders");
  const CString guid = dialog->GetDataFolderGUID();
  // QUuid::fromString gives a null id for text it can't parse, so this checks the form as well as
  // the presence.
  EXPECT_FALSE(QUuid::fromString(guid).isNull()) << guid.toStdString();
  EXPECT_EQ(dialog->GetDataFolderGUID(), guid);  // the folder keeps its identity
  nameTheCompany(QStringLiteral("Harbour Builders Ltd"));
  EXPECT_EQ(dialog->GetDataFolderCompanyName(), "Harbour Builders Ltd");
}

TEST(FramedDataTest, TaskTypesGiveTheirBarsAndTitles) {
  const qzCommonFramedData none;
  EXPECT_EQ(none.GetTaskType(), qzCommonFramedData::None);
  EXPECT_EQ(none.GetMode(), qzCommonFramedData::Normal);
  EXPECT_EQ(none.GetDocID(), 0);
  // Data without a task has NoBar, which is a different kind from the Empty bar of the drawing log
  // below.
  EXPECT_EQ(none.ButtonBar(), qzCommonFramedData::BarKind::NoBar);
  struct Case {
    qzCommonFramedData::TaskType type;
    qzCommonFramedData::BarKind bar;
    const char* title;
  };
  const std::vector<Case> cases = {
      {qzCommonFramedData::RequestForInformation, qzCommonFramedData::BarKind::Document, "Request for Information"},
      {qzCommonFramedData::Submittal, qzCommonFramedData::BarKind::Document, "Submittal"},
      {qzCommonFramedData::Transmittal, qzCommonFramedData::BarKind::Document, "Transmittal"},
      {qzCommonFramedData::DrawingLog, qzCommonFramedData::BarKind::Empty, "Drawing Log"},
      {qzCommonFramedData::JobSetup, qzCommonFramedData::BarKind::Setup, "Job Setup"},
      {qzCommonFramedData::SpecificationSections, qzCommonFramedData::BarKind::Common, "Specification Section"},
      {qzCommonFramedData::MeetingMinutes, qzCommonFramedData::BarKind::Document, "Meeting Minutes"},
      {qzCommonFramedData::Test, qzCommonFramedData::BarKind::Document, "Test"},
  };
  for (const Case& c : cases) {
    // The document id 7 and the help id 12 differ, so a copy that mixed up the two fields would be
    // noticed.
    const qzCommonFramedData data(c.type, nullptr, 7, qzCommonFramedData::Restricted, 12);
    EXPECT_EQ(data.ButtonBar(), c.bar) << c.title;
    EXPECT_EQ(data.FrameTitle(), c.title);
    EXPECT_TRUE(data.IsRestricted());
    qzCommonFramedData copy;
    copy = data;
    EXPECT_EQ(copy.GetDocID(), 7);
    EXPECT_EQ(copy.GetHelpID(), 12);
  }
}

}  // namespace

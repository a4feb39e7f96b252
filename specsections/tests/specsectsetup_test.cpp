// The standard specification-section set-up window: a value on file is
// refused, Save on a new row leaves a fresh new row, Delete, Revert and
// closing ask first, and a missing master file opens no window.
#include "specsections/specsectsetup.h"

#include "specsections/specsectfinddlg.h"
#include "specsections/tests/sectionfolder.h"
#include "testsupport/scriptedsink.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "core/suite/qzlocks.h"
#include "mfc/vygetapp.h"
#include "win/module.h"
#include "win/registry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QPushButton>
#include <QTimer>
#include <QTableView>
#include <gtest/gtest.h>

// Declared by hand with C linkage, which does not carry parameter types, so this line must be kept
// in step with the definition: the linker would not notice a difference.
extern "C" void alloc_spec_sect_setup(vyTask* task, HMODULE* resources);

namespace {

using sectiontest::Sections;

// Kept in ascending value order, because ReadSections returns that order and the tests compare the
// two lists directly.
const Sections kSections{{"01000", "General Requirements"}, {"03300", "Concrete"}, {"09900", "Painting"}};

// Acts on the find dialog once it is up, then presses one of its buttons.
void WhenFindShown(std::function<void(SpecSectFindDlg&)> act, UINT button) {
  // Call this before OnFind: the act is only registered here and runs when the next modal box
  // comes up. The button click at its end closes the box and lets OnFind go on.
  vytest::user::OnNextModal([act = std::move(act), button](QWidget* box) {
    auto* find = dynamic_cast<SpecSectFindDlg*>(CWnd::FromHandlePermanent(box));
    ASSERT_NE(find, nullptr);
    act(*find);
    qobject_cast<QPushButton*>(find->GetDlgItem(button)->GetSafeHwnd())->click();
  });
}

// The sections on file, "value|description" a line, as a fresh process of
// this program reads them from the current data folder.
QString ReadByAnotherProcess() {
  // A second process shares no memory or open files with this one, so it sees only what has really
  // reached the data folder. It runs the disabled case below and is told the folder through the
  // environment variable.
  const vytest::OwnProcessRun reader = vytest::RunOwnCases(QStringLiteral("SpecSectReadBack.*"),
                                                           QStringLiteral("VY_READBACK_FOLDER"), vyPath::DataFolder());
  // This text equals no expected list, so a failed reader shows up in the caller's comparison
  // instead of passing as an empty file.
  if (!reader.finished || reader.exitCode != 0) return QStringLiteral("reader failed");
  QString read;
  for (const QString& line : reader.output.split(QLatin1Char('\n'))) {
    // The output also holds the test runner's own lines, so only marked ones count. The mark is 8
    // characters long with its blank: "section 01000|General" becomes "01000|General".
    if (line.startsWith(QLatin1String("section "))) read += line.mid(8) + QLatin1Char('\n');
  }
  return read;
}

// The read-back, in a process of its own.
TEST(SpecSectReadBack, DISABLED_PrintsTheSectionsOnFile) {
  // The DISABLED_ prefix keeps this case out of ordinary runs, where the variable would not be
  // set.
  vyPath::SetDataFolder(qEnvironmentVariable("VY_READBACK_FOLDER"));
  for (const auto& [value, description] : sectiontest::ReadSections())
    printf("section %s|%s\n", qPrintable(value), qPrintable(description));
}

class SpecSectSetupTest : public ::testing::Test {
 protected:
  // The sink is declared before scope_, so it exists before the scope starts using it and outlives
  // it at the end. Each test starts from a new folder holding kSections.
  SpecSectSetupTest() : scope_(sink) { sectiontest::MakeSectionFolder(kSections); }
  ~SpecSectSetupTest() override {
    // A test may end with its window open and a row changed. The window is destroyed here rather
    // than closed, since closing can be refused, and it goes while the task and the sink still
    // exist.
    if (frame_ && frame_->GetSafeHwnd()) frame_->DestroyWindow();
    FlushDeletedWindows();
  }
  // Qt does not deliver deferred deletes from a plain processEvents call, so they are sent
  // explicitly. Without this a closed window could still be found among the top-level widgets.
  static void FlushDeletedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // Runs the task's entry as the host does; the window it opened, if any.
  qzSpecSectFrame* Open() {
    // The module is looked up from the entry's own address, so the entry is handed the module it
    // lives in.
    HMODULE module = GetModuleHandleFromAddress(reinterpret_cast<const void*>(&alloc_spec_sect_setup));
    alloc_spec_sect_setup(&task, &module);
    FlushDeletedWindows();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      // When no window is found frame_ keeps its value, which is null at the start and after
      // CloseWindow, so a refused opening returns null.
      if (auto* frame = dynamic_cast<qzSpecSectFrame*>(CWnd::FromHandlePermanent(widget))) frame_ = frame;
    }
    if (frame_) QApplication::processEvents();
    return frame_;
  }
  // Closes the window as its close box does: false when it stays open.
  bool CloseWindow() {
    if (!frame_->Close(true)) return false;
    frame_ = nullptr;  // the frame deletes itself
    return true;
  }
  // Valid only while the window is open: frame_ is not checked here, so a test has to assert that
  // Open succeeded first.
  qzSpecSectDlg& Content() { return *frame_->FramedDialog().Content(); }
  vydmBufferedFileDataSource& Source() { return *Content().Data()->GetDataSource(); }
  // Types a value into a column of the focus row.
  void Type(const char* column, const QString& text) { Source().SetNewValue(Source().IndexForColumn(column), text); }
  bool Enabled(PGButtonType type) { return Content().Bar()->ButtonOfType(type)->IsWindowEnabled(); }
  // Stands on a row on file by its value.
  void GoTo(const QString& value) {
    // Earlier find values are cleared so that SSVALUE is the only one searched by. FindGE also
    // accepts a later value, so callers should pass one that is on file. The ASSERT below leaves
    // only this helper, not the calling test.
    Source().ClearFindValues();
    Source().SetFindValue(Source().IndexForColumn("SSVALUE"), value);
    ASSERT_TRUE(Source().FindGE());
  }

  vytest::ScriptedSink sink;
  vyTask task{3550, QStringLiteral("Standard Specification Section Setup")};

 private:
  hqmScopedMessageSink scope_;
  qzSpecSectFrame* frame_ = nullptr;
};

TEST_F(SpecSectSetupTest, TheWindowShowsTheSectionsBesideItsBarWithSaveAndRevertOff) {
  qzSpecSectFrame* frame = Open();
  ASSERT_NE(frame, nullptr);
  frame->GetSafeHwnd()->resize(760, 420);
  QApplication::processEvents();
  EXPECT_EQ(frame->GetSafeHwnd()->windowTitle(), "Standard Specification Section Setup");  // no blank at its end
  vydmGridWnd* grid = Content().Grid();
  ASSERT_EQ(grid->NumColumns(), 2);
  EXPECT_EQ(grid->CellText(1, 0), "03300");
  EXPECT_EQ(grid->CellText(1, 1), "Concrete");
  EXPECT_FALSE(Enabled(pgSave));
  EXPECT_FALSE(Enabled(pgCancel));
  EXPECT_TRUE(Enabled(pgNew));
  // A changed value alone has to switch both buttons on, with no save, row change or event
  // processing in between. pgCancel is the type of the bar's Revert button.
  Type("SSDESC", "Concrete Work");
  EXPECT_TRUE(Enabled(pgSave));
  EXPECT_TRUE(Enabled(pgCancel));
  EXPECT_TRUE(vytest::SaveScreenshot(frame->GetSafeHwnd(), "spec-section-setup.png"));
  frame->GetSafeHwnd()->resize(10, 10);
  // The smallest size is given in dialog units, which depend on the font, so it is converted to
  // pixels before comparing.
  const QSize smallest = vyDialogUnit{385, 200}.Pixels();
  EXPECT_GE(frame->GetSafeHwnd()->width(), smallest.width());
}

// The window opens in the middle of the screen (no desktop here to open
// over); a place left partly below the screen is not kept.
TEST_F(SpecSectSetupTest, TheWindowOpensCentredAndAPlaceOffTheScreenIsNotKept) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  qzSpecSectFrame* frame = Open();
  ASSERT_NE(frame, nullptr);
  // The distance is the horizontal and vertical offsets added together, so 16 pixels allows for
  // rounding and small frame differences.
  EXPECT_LE((frame->GetSafeHwnd()->geometry().center() - screen.center()).manhattanLength(), 16);
  // The top edge stays 100 pixels above the lower end of the screen, so the window's lower part
  // hangs over it when the place is left.
  frame->GetSafeHwnd()->move(2, screen.bottom() - 100);
  ASSERT_TRUE(CloseWindow());
  FlushDeletedWindows();
  frame = Open();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(screen.contains(frame->GetSafeHwnd()->geometry()))
      << frame->GetSafeHwnd()->x() << "," << frame->GetSafeHwnd()->y();
}

TEST_F(SpecSectSetupTest, AValueOnFileIsRefusedWith900InTheValueCellForNewAndChangedRows) {
  ASSERT_NE(Open(), nullptr);
  Content().OnNew();
  ASSERT_TRUE(Source().IsNewRow());
  // First case: a new row takes a value that another row already has.
  Type("SSVALUE", "03300");
  Type("SSDESC", "Again");
  Content().OnSave();
  ASSERT_EQ(sink.Ids(), QList<UINT>{900});
  EXPECT_TRUE(sink.messages[0].body.contains("03300 already exists"));
  EXPECT_TRUE(Source().IsNewRow());  // still unsaved, in the value cell
  EXPECT_EQ(Content().Grid()->ActiveColumnId(), "SSVALUE");

  // Answers are scripted before the call that asks, because the sink replies during the call.
  sink.answers = {hqmAnswerYes};
  Content().OnRevert();  // 602 Yes: the new row goes
  GoTo("09900");
  // Second case: an existing row is changed to the value of another one, which has to be refused
  // in the same way.
  Type("SSVALUE", "01000");
  Content().OnSave();
  // The sink collects ids over the whole test, with the 602 of the revert in between, so only the
  // last one is compared.
  EXPECT_EQ(sink.Ids().last(), 900u);
  sink.answers = {hqmAnswerYes};
  Content().OnRevert();
  EXPECT_EQ(sectiontest::ReadSections(), kSections);
}

TEST_F(SpecSectSetupTest, SaveOnANewRowWritesItAndStandsOnAFreshNewRow) {
  ASSERT_NE(Open(), nullptr);
  Content().OnNew();
  Type("SSVALUE", "05120");
  Type("SSDESC", "Structural Steel");
  Content().OnSave();
  EXPECT_TRUE(sink.Ids().isEmpty());
  // Still being on a new row is not enough, since the unsaved row was one too. The row must also
  // be unchanged and Save off again.
  EXPECT_TRUE(Source().IsNewRow());
  EXPECT_FALSE(Source().IsRowChanged());
  EXPECT_FALSE(Enabled(pgSave));

  GoTo("01000");
  Type("SSDESC", "General");
  Content().OnSave();  // an existing row moves one down
  EXPECT_EQ(Source().ColValue(Source().IndexForColumn("SSVALUE")), "03300");
  ASSERT_TRUE(CloseWindow());
  // The new 05120 appears between 03300 and 09900 although it was added last, because sections are
  // read back in value order.
  EXPECT_EQ(ReadByAnotherProcess(), "01000|General\n03300|Concrete\n05120|Structural Steel\n09900|Painting\n");
}

TEST_F(SpecSectSetupTest, FindPreselectsTheRowOnFileAndGoesToTheChosenSection) {
  ASSERT_NE(Open(), nullptr);
  GoTo("03300");
  QString preselected;
  // The lambda writes to a local variable by reference, which works because OnFind does not return
  // before the find dialog has closed.
  WhenFindShown(
      [&preselected](SpecSectFindDlg& find) {
        vydmDataSource* rows = find.DataSource();
        if (rows->HasFocusRow()) preselected = rows->ColValue(rows->IndexForColumn("SSVALUE"));
        // The row is searched by its text, so the test does not depend on where 09900 stands in
        // the find grid.
        for (int row = 0; row < find.Grid()->VisibleRows(); ++row) {
          if (find.Grid()->CellText(row, 0) == "09900") find.Grid()->ImplWindow()->selectRow(row);
        }
      },
      IDOK);
  Content().OnFind();
  EXPECT_EQ(preselected, "03300");
  EXPECT_EQ(Source().ColValue(Source().IndexForColumn("SSVALUE")), "09900");

  Content().OnNew();  // a new row preselects nothing, and Cancel moves nowhere
  // Starts as true, so the check below also fails when the find dialog never comes up and the
  // lambda does not run.
  bool anyPreselected = true;
  WhenFindShown([&anyPreselected](SpecSectFindDlg& find) { anyPreselected = find.DataSource()->HasFocusRow(); },
                IDCANCEL);
  Content().OnFind();
  EXPECT_FALSE(anyPreselected);
  EXPECT_TRUE(Source().IsNewRow());
}

TEST_F(SpecSectSetupTest, DeleteAsks901WithHelpAndOnlyYesDeletes) {
  ASSERT_NE(Open(), nullptr);
  GoTo("03300");
  sink.answers = {hqmAnswerNo};
  Content().OnDelete();
  // The file itself is read again, not the grid, so a row that only looked kept would be noticed.
  EXPECT_EQ(sectiontest::ReadSections(), kSections);
  ASSERT_EQ(sink.Ids(), QList<UINT>{901});
  EXPECT_EQ(sink.messages[0].style, hqmStyleYesNo);
  EXPECT_EQ(sink.messages[0].majorHelpId, 605);
  EXPECT_EQ(sink.messages[0].minorHelpId, 901);
  // The blank before and the question mark after make sure that the question ends in exactly this
  // value.
  EXPECT_TRUE(sink.messages[0].body.contains(" 03300?"));

  // The row is found again, so the second delete does not depend on where the refused one left the
  // focus.
  GoTo("03300");
  sink.answers = {hqmAnswerYes};
  Content().OnDelete();
  EXPECT_EQ(sectiontest::ReadSections(), (Sections{kSections[0], kSections[2]}));
}

TEST_F(SpecSectSetupTest, RevertAndEscapeAsk602AndNoKeepsTheChanges) {
  ASSERT_NE(Open(), nullptr);
  GoTo("09900");
  Type("SSDESC", "Coatings");
  sink.answers = {hqmAnswerNo};
  Content().OnRevert();
  EXPECT_TRUE(Source().IsRowChanged());
  ASSERT_EQ(sink.Ids(), QList<UINT>{602});
  EXPECT_TRUE(sink.messages[0].body.contains(" 09900?"));
  sink.answers = {hqmAnswerYes};
  // OnCancel, which Escape reaches, calls this same method, so the Escape path is tested without
  // sending a key.
  Content().RevertIfDirty();
  EXPECT_FALSE(Source().IsRowChanged());
  EXPECT_EQ(sink.Ids(), (QList<UINT>{602, 602}));
  // The pending value is read, and it must be back to the text on file, not merely flagged as
  // unchanged.
  EXPECT_EQ(Source().NewValueAsString(Source().IndexForColumn("SSDESC")), "Painting");
}

TEST_F(SpecSectSetupTest, ClosingWithChangesAsks601CancelStaysNoDropsWithoutAskingYesSaves) {
  qzSpecSectFrame* frame = Open();
  ASSERT_NE(frame, nullptr);
  GoTo("01000");
  Type("SSDESC", "Changed once");
  // With Cancel the close is refused and frame_ stays set, so the test can go on with the same
  // window and its changed row.
  sink.answers = {hqmAnswerCancel};
  EXPECT_FALSE(CloseWindow());
  EXPECT_TRUE(frame->GetSafeHwnd()->isVisible());
  sink.answers = {hqmAnswerNo};
  // CanClose is asked directly, so the No answer is tested while the window stays open for the Yes
  // case. Two ids of 601 and no 602 show that dropping the changes does not raise the revert
  // question as well.
  EXPECT_TRUE(Content().CanClose());
  EXPECT_EQ(sink.Ids(), (QList<UINT>{601, 601}));  // no 602
  EXPECT_EQ(sectiontest::ReadSections(), kSections);

  GoTo("01000");
  Type("SSDESC", "Changed twice");
  sink.answers = {hqmAnswerYes};
  // The frame is gone after this, so only the task and the file are looked at from here on.
  EXPECT_TRUE(CloseWindow());
  EXPECT_TRUE(task.Ended());
  EXPECT_EQ(sectiontest::ReadSections()[0].second, "Changed twice");
}

TEST_F(SpecSectSetupTest, WithTheFramedStrategyTheWindowGetsATaskFrameOfItsOwnRegisteredForTheTask) {
  HKEY key = nullptr;
  // The setting has to be in the registry before the entry runs, since it decides which kind of
  // window is opened.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, vyHostServices::SettingsKey(), &key), ERROR_SUCCESS);
  RegSetValueEx(key, "WindowStrategy", QStringLiteral("Framed"));
  RegCloseKey(key);
  HMODULE module = GetModuleHandleFromAddress(reinterpret_cast<const void*>(&alloc_spec_sect_setup));
  // The entry is called directly because Open searches top-level widgets only, and here the frame
  // sits inside a task frame.
  alloc_spec_sect_setup(&task, &module);
  // Removed before the first ASSERT, which could leave the test early and pass the framed setting
  // on to later tests.
  RegDeleteTree(HKEY_CURRENT_USER, vyHostServices::SettingsKey());
  HWND frameWindow = TaskWindowLookup::Instance()->FrameWindowOf(&task);
  HWND taskFrameWindow = TaskWindowLookup::Instance()->TaskFrameWindowOf(&task);
  ASSERT_NE(frameWindow, nullptr);
  ASSERT_NE(taskFrameWindow, nullptr);
  EXPECT_NE(dynamic_cast<qzSpecSectFrame*>(CWnd::FromHandlePermanent(frameWindow)), nullptr);
  EXPECT_TRUE(taskFrameWindow->isAncestorOf(frameWindow));
  QApplication::processEvents();
  // Its task frame opens in the middle of the screen (no desktop here to
  // open over), not at the corner.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE((taskFrameWindow->frameGeometry().center() - screen.center()).manhattanLength(), 16)
      << taskFrameWindow->x() << "," << taskFrameWindow->y();
  // frame_ was not set in this test, so the fixture's destructor would not remove these windows.
  // Destroying the outer one takes the frame inside it along.
  CWnd::FromHandlePermanent(taskFrameWindow)->DestroyWindow();
  FlushDeletedWindows();
}

TEST_F(SpecSectSetupTest, AMissingMasterFileSays630AndOpensNoWindow) {
  // The fixture has already created the master file, so it is deleted here to get the missing
  // case.
  QFile::remove(QDir(vyPath::DataFolder()).filePath(QStringLiteral("master.qzm")));
  EXPECT_EQ(Open(), nullptr);
  EXPECT_EQ(sink.Ids(), QList<UINT>{630});
  EXPECT_TRUE(task.Ended());
  EXPECT_EQ(task.Status(), 3);
}

TEST_F(SpecSectSetupTest, WhileAJobMoveHoldsTheMasterFileTheWindowSays404AndDoesNotOpen) {
  // Another session's job move holds the master file's program lock.
  short other = 0;
  ASSERT_EQ(0, xio_open_prenamed_file(QStringLiteral("QZM"), 1, 1301, 0, 0, true, &other));
  // 7010 is the value of kMasterFileProgramLock, the lock the set-up window respects, so holding
  // it through another open file blocks the window.
  ASSERT_EQ(0, qzUtilsLockProgram(other, 7010, QStringLiteral("Move Jobs")));
  // A task of its own takes the refused opening and ends with status 3, which leaves the fixture's
  // task unused for the successful opening below.
  vyTask blocked{3550, QStringLiteral("Standard Specification Section Setup")};
  HMODULE module = GetModuleHandleFromAddress(reinterpret_cast<const void*>(&alloc_spec_sect_setup));
  alloc_spec_sect_setup(&blocked, &module);
  FlushDeletedWindows();
  for (QWidget* widget : QApplication::topLevelWidgets())
    EXPECT_EQ(dynamic_cast<qzSpecSectFrame*>(CWnd::FromHandlePermanent(widget)), nullptr);
  ASSERT_EQ(sink.Ids(), QList<UINT>{404});
  const QString said = sink.messages.first().text;
  EXPECT_TRUE(said.contains(QStringLiteral("Move "))) << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("Standard "))) << said.toStdString();
  EXPECT_FALSE(said.contains(QLatin1Char('<'))) << "terminology codes replaced: " << said.toStdString();
  EXPECT_TRUE(blocked.Ended());
  EXPECT_EQ(blocked.Status(), 3);

  // Once the move is over the task opens.
  xio_close_file(other);
  // The 404 is cleared first, so the last check covers only the messages of the second opening.
  sink.messages.clear();
  EXPECT_NE(Open(), nullptr);
  EXPECT_TRUE(sink.messages.isEmpty());
}

}  // namespace

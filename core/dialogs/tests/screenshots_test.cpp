// Pictures of the task frame with a document dialog, of the document dialog
// alone and of a grid, drawn offscreen into the build folder
// ("screenshots/"), so that the windows can be looked at without a display.

#include "core/dialogs/qzframedwindow.h"
#include "core/dialogs/qztaskframe.h"
#include "testdocumentdlg.h"
#include "testsupport/testenv.h"
#include "vycommon/cursor.h"
#include "vycommon/paths.h"
#include "vycommon/textvalues.h"
#include "vydm/grid.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMainWindow>
#include <QTableView>
#include <QTest>

using namespace qzdlgtest;

namespace {

// A failed ASSERT returns only from this helper, which has to be void for that macro; the calling
// test still runs on.
void AddDocuments(int count) {
  DeclareTestDocuments();
  vyioDataFile file;
  ASSERT_EQ(file.OpenOrCreatePrenamed("QZD"), vyioStatus::Success);
  vyAlpha number, title, job;
  vyioCursor cursor(file, kDocumentTable, 0);
  // The three variables are bound to the cursor here, so what the loop assigns to them is what
  // Insert writes.
  cursor.AttachColumn("DOCNUM", number);
  cursor.AttachColumn("TITLE", title);
  cursor.AttachColumn("JOB", job);
  const QStringList titles = {"Structural steel shop drawings", "Curtain wall mock-up", "Roofing membrane samples",
                              "Elevator cab finishes", "Fire sprinkler layout"};
  for (int n = 1; n <= count; ++n) {
    cursor.Initialize();
    // Zero-padded to three digits, so that the text order of the DOCNUM index is also the number
    // order: 7 gives S-007, which sorts before S-040.
    number = QStringLiteral("S-%1").arg(n, 3, 10, QLatin1Char('0'));
    title = titles[(n - 1) % titles.size()];
    // The titles repeat after five records and the jobs after three: record 6 has the first title
    // again, and records 1, 2 and 3 get J-101, J-102 and J-100.
    job = QStringLiteral("J-%1").arg(100 + n % 3);
    ASSERT_EQ(cursor.Insert(), vyioStatus::Success);
  }
}

TEST(ScreenshotTest, TaskFrameDocumentDialogAndGrid) {
  vyPath::SetDataFolder(vytest::MakeTestFolder("screenshots"));
  AddDocuments(40);
  CMDIFrameWndEx* frame = qzCreateNewFrame();
  ASSERT_NE(frame, nullptr);
  // A QPointer turns null when its widget is deleted, so the last check can still ask about a
  // window that may be gone.
  QPointer<QWidget> frameWindow = frame->GetSafeHwnd();
  auto content = std::make_unique<TestDocumentDlg>();
  // Kept because Build takes the unique_ptr over; the dialog's own picture needs the pointer
  // afterwards.
  TestDocumentDlg* dialog = content.get();
  ASSERT_NE(qzFramedWindow::Build(frame, qzCommonFramedData(qzCommonFramedData::Submittal, nullptr, 0,
                                                            qzCommonFramedData::Normal, 0),
                                  std::move(content), kDocumentTemplate),
            nullptr);
  frame->GetStatusBar()->SetPaneText(16261, "Harbor Point Tower (J-101)");
  frameWindow->resize(720, 440);
  frame->ShowWindow(SW_SHOW);
  // The pictures are taken only once the window system has exposed the window.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frameWindow));
  EXPECT_EQ(frame->GetWindowText(), "Submittal");
  EXPECT_TRUE(vytest::SaveScreenshot(frameWindow, "taskframe.png"));
  EXPECT_TRUE(vytest::SaveScreenshot(dialog->GetSafeHwnd(), "documentdialog.png"));

  // A grid over the same documents.
  QWidget parent;
  parent.setWindowTitle("Submittals");
  parent.resize(520, 300);
  CWnd parentWnd;
  parentWnd.Attach(&parent);
  // Declared before the grid and so destroyed after it: the query read by the grid's source comes
  // from this manager.
  vydmObjectManager objects;
  vydmQuery* query = objects.NewQuery("Documents");
  query->SetRoot(objects.Table("QZD", kDocumentTable), vyioFileSpec("QZD", 1, 1301), 0);
  for (const char* id : {"DOCNUM", "TITLE", "JOB"}) query->Root()->AddColumn(new vydmTableColumnQueryColumn(id, 1));
  // Nothing here deletes the source; it is handed to the grid together with
  // GRID_DELETE_DATABUFFER.
  auto* source = new vydmBufferedFileDataSource(query, nullptr);
  source->SetAutoNewRow(false);
  vydmGridWnd grid(&parentWnd, 200, vydmControlAttribs(0, 0, 520, 300),
                   vydmGridAttribs(RECSELECT_GRID_STYLE | GRID_DELETE_DATABUFFER), source);
  // The last argument, 0 to 2, follows the order in which the columns were added to the query.
  grid.AddColumn(nullptr, vydmGridColAttribs("Number", 6, 8, 0));
  grid.AddColumn(nullptr, vydmGridColAttribs("Title", 10, 34, 1));
  grid.AddColumn(nullptr, vydmGridColAttribs("Job", 4, 6, 2));
  grid.Refresh();
  source->FetchNext();
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
  EXPECT_EQ(grid.CellText(0, 0), "S-001");
  EXPECT_TRUE(vytest::SaveScreenshot(&parent, "grid.png"));
  // Gone whatever its document would say to a close, so that no later test
  // finds it shown (it would own their dialogs).
  frame->DestroyWindow();
  EXPECT_TRUE(frameWindow.isNull() || !frameWindow->isVisible());
}

}  // namespace

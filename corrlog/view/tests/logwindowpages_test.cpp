// A job with more entries than the log's window shows, as a user meets it:
// however the window was last left (bigger or smaller than at first, or
// maximised) and whenever its rows are read (the log opened on the last job
// used, or the job chosen once the window shows and the window then sized
// again), the job's last entries fill the view above the new row, drawn on
// the screen wherever the window stands; and in a
// cell being edited Page Up and Page Down move through the entries by a
// page, Ctrl+Home and Ctrl+End to the first entry and to the new row,
// writing a changed entry as they leave it.  Maximised and restored, the
// window draws the new row's editor on its row.
#include "logwindowtask.h"

#include "core/contacts/windowplacement.h"
#include "core/suite/qzpreferredjob.h"
#include "core/suite/tests/uselastjob.h"
#include "suite/folderfile.h"
#include "testsupport/inview.h"
#include "vycommon/status.h"
#include "vydm/grid.h"
#include "win/registry.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>

#include <functional>
#include <optional>
#include <string>

namespace {

using namespace logtest;
namespace user = vytest::user;

constexpr int kMany = 40;
const QString kHarbourNumber = QStringLiteral("100007");
// Where the log's frame keeps its place.
const QString kPlacementKey = QStringLiteral(
    "SOFTWARE\\Brackwater\\WindowPlacement\\CCorrespondenceLogEntryDlg<class CCorrespondenceLogEntry> *");

QString EntrySubject(int n) { return QStringLiteral("Entry %1").arg(n, 2, 10, QLatin1Char('0')); }

// Harbour's three entries and forty more after them, "Entry 01" to
// "Entry 40"; the company fills job fields with the last job used.
class ManyEntriesLog : public LogWindowTask {
 protected:
  void SetUp() override {
    LogWindowTask::SetUp();
    if (HasFatalFailure()) return;
    for (int n = 1; n <= kMany; ++n) (void)SavedEntry(kHarbour, EntrySubject(n).toUtf8().constData(), 46010.0 + n);
    UseTheLastJob();
  }

 public:  // the cases of the tables act through these
  using LogWindowTask::log;

  void UseTheLastJob() {
    vysuite::FolderDataFile master;
    ASSERT_EQ(vyioStatus::Success, master.OpenIn(Folder(), QStringLiteral("QZM"), true));
    vytest::UseTheLastJob(master);
  }
  // The log's frame as the user last left it: at `normal`, maximised or not.
  static void KeepPlacement(const QRect& normal, bool maximised) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kPlacementKey, &key), ERROR_SUCCESS);
    const int values[CWindowPlacement::kValueCount] = {
        0, maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL, -1, -1, -1, -1, normal.left(), normal.right() + 1,
        normal.top(), normal.bottom() + 1};
    for (int at = 0; at < CWindowPlacement::kValueCount; ++at) {
      (void)RegSetValueEx(key, QString::fromLatin1(CWindowPlacement::ValueNames()[at]), QString::number(values[at]));
    }
    RegCloseKey(key);
  }
  // The log's frame opens where it opens at first.
  static void ForgetPlacement() { (void)RegDeleteTree(HKEY_CURRENT_USER, kPlacementKey); }
  // The log opened on Harbour, the last job used: its rows are read before
  // its window shows.
  void OpenOnTheJob() {
    qzPreferredJob::Instance()->UpdatePreferredJob(kHarbour, QStringLiteral("Harbour Offices"), kHarbourNumber);
    ASSERT_NE(OpenFromDesktop(), nullptr);
  }
  // The log opened without a job, Harbour then typed into its job field.
  void OpenAndChooseTheJob() {
    qzPreferredJob::Instance()->Clear();
    ASSERT_NE(OpenFromDesktop(), nullptr);
    ASSERT_TRUE(user::WaitFor([] { return qobject_cast<QLineEdit*>(user::FocusWidget()) != nullptr; }));
    user::Type(kHarbourNumber);
    user::Key(Qt::Key_Tab);
  }
  void Close() {
    log.Press(QStringLiteral("Close"));
    ASSERT_TRUE(user::WaitFor([] { return LogFrames().isEmpty(); }));
  }

  vydmGridWnd* Grid() const { return log.GridWindow(); }
  vydmDataSource* Source() const { return Grid()->DataSource(); }
  QString FocusSubject() const { return Source()->NewValueAsString(Source()->IndexForColumn(QStringLiteral("Subject"))); }
  // The log's rows fill its view above the new row.
  bool Filled() const { return Source()->IsNewRow() && vytest::FillsViewDownTo(log.Grid(), Source()->FocusRow()); }
  // The subjects of the rows above the new row that the view shows, whole
  // or in part.
  QStringList SubjectsInView() const {
    QStringList subjects;
    const QTableView* view = log.Grid();
    for (int row = 0; row < Source()->FocusRow(); ++row) {
      if (view->visualRect(view->model()->index(row, 0)).intersects(view->viewport()->rect())) {
        subjects << log.Shown(row, QStringLiteral("Subject"));
      }
    }
    return subjects;
  }
  // The focus row's active cell shows its editor, in view.
  bool EditorInView() const {
    const CWnd* editor = Grid()->ColumnControl(Grid()->ActiveColumn());
    return editor && editor->GetSafeHwnd()->isVisible() &&
           log.Grid()->viewport()->rect().contains(editor->GetSafeHwnd()->geometry());
  }
  // The keys go to the active cell of the entry of `subject`, in view.
  bool Edits(const QString& subject) const { return log.FocusInGrid() && FocusSubject() == subject && EditorInView(); }
};

TEST_F(ManyEntriesLog, ItOpensWithTheJobsLastEntriesFillingTheViewAboveTheNewRow) {
  const auto openSearch = [](ManyEntriesLog& test) {
    const int height = test.log.Grid()->height();
    test.log.Press(QStringLiteral("Search"));
    ASSERT_TRUE(user::WaitFor([&test, height] { return test.log.Grid()->height() < height; }));
  };
  const struct {
    const char* how;
    std::function<void(ManyEntriesLog&)> open;
  } openings[] = {
      {"on the job, its window left bigger than at first",
       [](ManyEntriesLog& test) {
         KeepPlacement(QRect(20, 20, 1000, 760), false);
         test.OpenOnTheJob();
       }},
      {"on the job, its window left smaller than at first",
       [](ManyEntriesLog& test) {
         KeepPlacement(QRect(20, 20, 500, 300), false);
         test.OpenOnTheJob();
       }},
      {"on the job, its window left maximised",
       [](ManyEntriesLog& test) {
         KeepPlacement(QRect(20, 20, 900, 600), true);
         test.OpenOnTheJob();
         ASSERT_TRUE(user::WaitFor([&test] { return test.log.Frame()->isMaximized(); }));
       }},
      {"the job chosen once the window shows, the search panel then opened",
       [&openSearch](ManyEntriesLog& test) {
         ForgetPlacement();
         test.OpenAndChooseTheJob();
         ASSERT_TRUE(user::WaitFor([&test] { return test.Filled(); }));
         openSearch(test);
       }},
      {"the job chosen once the window shows maximised, the search panel then opened",
       [&openSearch](ManyEntriesLog& test) {
         KeepPlacement(QRect(20, 20, 900, 600), true);
         test.OpenAndChooseTheJob();
         ASSERT_TRUE(user::WaitFor([&test] { return test.log.Frame()->isMaximized() && test.Filled(); }));
         openSearch(test);
       }},
      {"the job chosen once the window shows, the window then made taller",
       [](ManyEntriesLog& test) {
         ForgetPlacement();
         test.OpenAndChooseTheJob();
         ASSERT_TRUE(user::WaitFor([&test] { return test.Filled(); }));
         const int rows = test.Source()->NumRows();
         ASSERT_TRUE(user::Resize(test.log.Frame(), QSize(test.log.Frame()->width(), test.log.Frame()->height() + 300)));
         ASSERT_TRUE(user::WaitFor([&test, rows] { return test.Source()->NumRows() > rows; }));
       }},
  };
  for (const auto& opening : openings) {
    SCOPED_TRACE(opening.how);
    opening.open(*this);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(user::WaitFor([this] { return Filled() && EditorInView(); }));
    ASSERT_TRUE(Source()->IsNewRow());
    EXPECT_TRUE(vytest::FillsViewDownTo(log.Grid(), Source()->FocusRow()));
    EXPECT_TRUE(vytest::DrawsRowsDownTo(log.Grid(), Source()->FocusRow()));
    EXPECT_TRUE(EditorInView()) << "the new row's first cell is edited in view";
    const QStringList shown = SubjectsInView();
    QStringList last;
    for (int n = kMany - static_cast<int>(shown.size()) + 1; n <= kMany; ++n) last << EntrySubject(n);
    EXPECT_EQ(shown, last);
    EXPECT_GT(shown.size(), 5);
    Close();
    if (HasFatalFailure()) return;
  }
}

// Where the window stands on the screen, and its size, decide nothing: the
// job's entries are drawn above the new row whether the window opens where
// it opens at first or was left at the top of the screen, low on it or
// between, at a smaller or a bigger size, and whether the job is typed or
// picked from its list.  Some entries are dated back and forth, so that
// the log's order (by date) is not the order they were written in.
TEST_F(ManyEntriesLog, ItsEntriesAreDrawnWhereverTheWindowStandsAndWhateverItsSize) {
  for (int n = 1; n <= 20; ++n) {
    (void)SavedEntry(kHarbour, QStringLiteral("Dated %1").arg(n).toUtf8().constData(), 45500.0 + (n * 37) % 73);
  }
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Room for the window manager's frame around the window.
  const QSize frame(20, 40);
  const auto at = [&screen](int x, int y) { return screen.topLeft() + QPoint(x, y); };
  const auto lowRight = [&screen, &frame](QSize size) {
    return screen.bottomRight() - QPoint(size.width() + frame.width(), size.height() + frame.height());
  };
  const struct {
    const char* where;
    std::optional<QRect> kept;  // none: where the window opens at first
  } places[] = {
      {"where it opens at first", std::nullopt},
      {"at the top left, smaller", QRect(at(20, 20), QSize(600, 360))},
      {"a little down and across", QRect(at(300, 200), QSize(772, 484))},
      {"further down and across, smaller", QRect(at(500, 300), QSize(600, 360))},
      {"low in the middle", QRect(at(415, 400), QSize(772, 484))},
      {"low at the right, bigger", QRect(lowRight(QSize(900, 560)), QSize(900, 560))},
      {"low at the right, smaller", QRect(lowRight(QSize(600, 360)), QSize(600, 360))},
  };
  for (const bool picked : {false, true}) {
    for (const auto& place : places) {
      SCOPED_TRACE(std::string(place.where) + (place.kept ? " " + vytest::RectText(*place.kept) : std::string()) +
                   (picked ? ", the job picked from its list" : ", the job typed"));
      if (place.kept) {
        KeepPlacement(*place.kept, false);
      } else {
        ForgetPlacement();
      }
      qzPreferredJob::Instance()->Clear();
      ASSERT_NE(OpenFromDesktop(), nullptr);
      ASSERT_TRUE(user::WaitFor([] { return qobject_cast<QLineEdit*>(user::FocusWidget()) != nullptr; }));
      if (picked) {
        ASSERT_TRUE(log.PickFromList(QStringLiteral("Harbour Offices (100007)")));
      } else {
        user::Type(kHarbourNumber);
        user::Key(Qt::Key_Tab);
      }
      EXPECT_TRUE(user::WaitFor([this] { return Filled() && EditorInView(); }));
      EXPECT_TRUE(vytest::FillsViewDownTo(log.Grid(), Source()->FocusRow()));
      EXPECT_TRUE(vytest::DrawsRowsDownTo(log.Grid(), Source()->FocusRow()));
      Close();
      if (HasFatalFailure()) return;
    }
  }
}

// Maximised and restored once its entries show, the window draws them
// above the new row, whose editor stands on the new row as drawn, in its
// active cell.
TEST_F(ManyEntriesLog, MaximisedOrRestoredItDrawsTheNewRowsEditorOnItsRow) {
  ForgetPlacement();
  OpenAndChooseTheJob();
  ASSERT_TRUE(user::WaitFor([this] { return Filled() && EditorInView(); }));
  const auto editorOnItsRow = [this] {
    const CWnd* editor = Grid()->ColumnControl(Grid()->ActiveColumn());
    const QModelIndex cell = log.Grid()->model()->index(Source()->FocusRow(), Grid()->ActiveColumn());
    return editor && editor->GetSafeHwnd()->geometry() == log.Grid()->visualRect(cell);
  };
  const struct {
    const char* how;
    std::function<void(QWidget*)> size;
    std::function<bool(const QWidget*)> done;
  } sizings[] = {
      {"maximised", [](QWidget* frame) { frame->showMaximized(); },
       [](const QWidget* frame) { return frame->isMaximized(); }},
      {"restored", [](QWidget* frame) { frame->showNormal(); },
       [](const QWidget* frame) { return !frame->isMaximized(); }},
  };
  for (const auto& sizing : sizings) {
    SCOPED_TRACE(sizing.how);
    const int height = log.Grid()->height();
    sizing.size(log.Frame());
    ASSERT_TRUE(user::WaitFor([&] { return sizing.done(log.Frame()) && log.Grid()->height() != height; }));
    EXPECT_TRUE(user::WaitFor([&] { return Filled() && EditorInView() && editorOnItsRow(); }));
    EXPECT_TRUE(vytest::FillsViewDownTo(log.Grid(), Source()->FocusRow()));
    EXPECT_TRUE(vytest::DrawsRowsDownTo(log.Grid(), Source()->FocusRow()));
    EXPECT_TRUE(editorOnItsRow()) << "the editor stands off its row";
  }
  EXPECT_TRUE(vytest::SaveScreenshot(log.Frame(), QStringLiteral("logwindow-restored.png")));
}

TEST_F(ManyEntriesLog, PageUpPageDownCtrlHomeAndCtrlEndMoveThroughTheEntriesFromACellBeingEdited) {
  OpenAndChooseTheJob();
  ASSERT_TRUE(user::WaitFor([this] { return Filled() && log.FocusInGrid(); }));
  // The job's entries in the log's order, by date.
  QStringList entries{"Roof samples", "Bricks delivered", "Window schedule"};
  for (int n = 1; n <= kMany; ++n) entries << EntrySubject(n);
  const int page = Source()->WindowSize();

  user::Key(Qt::Key_Home, Qt::ControlModifier);
  ASSERT_TRUE(user::WaitFor([this] { return Edits("Roof samples"); })) << FocusSubject().toStdString();
  user::Key(Qt::Key_PageDown);
  ASSERT_TRUE(user::WaitFor([&] { return Edits(entries[page]); })) << FocusSubject().toStdString();
  user::Key(Qt::Key_PageUp);
  ASSERT_TRUE(user::WaitFor([this] { return Edits("Roof samples"); })) << FocusSubject().toStdString();
  user::Key(Qt::Key_End, Qt::ControlModifier);
  ASSERT_TRUE(user::WaitFor([this] { return Filled() && log.FocusInGrid() && EditorInView(); }));
  EXPECT_EQ(SubjectsInView().value(SubjectsInView().size() - 1), EntrySubject(kMany));

  // An entry changed and left with one of them is written.
  user::Key(Qt::Key_Home, Qt::ControlModifier);
  ASSERT_TRUE(user::WaitFor([this] { return Edits("Roof samples"); }));
  log.ClickCell(Source()->FocusRow(), QStringLiteral("Subject"));
  user::Type(QStringLiteral("Roof samples tested"));
  user::Key(Qt::Key_PageDown);
  ASSERT_TRUE(user::WaitFor([&] { return Edits(entries[page]); })) << FocusSubject().toStdString();
  ExpectStored(roof, {QStringLiteral("Subject=Roof samples tested")});
  EXPECT_TRUE(vytest::SaveScreenshot(log.Frame(), QStringLiteral("logwindow-paged.png")));
}

}  // namespace

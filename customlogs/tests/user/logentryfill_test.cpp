// A custom log's entry window on a job with more entries than it shows:
// however the window was last left (bigger or smaller than at first) and
// whenever the job's entries are read (the window opened on the last job
// used, or the job chosen once it shows and the window then sized again),
// the job's entries fill the view above the new row, drawn on the screen
// wherever the window stands, and the new row's first cell takes the keys.
#include "core/suite/qzpreferredjob.h"
#include "core/suite/tests/uselastjob.h"
#include "customlogs/filemanager.h"
#include "customlogs/logdesign.h"
#include "customlogs/logentrydatasource.h"
#include "customlogs/tests/user/logentryuser.h"
#include "mfc/vygetapp.h"
#include "testsupport/inview.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vydm/grid.h"
#include "win/registry.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QHeaderView>
#include <QSet>
#include <QTableView>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace user = vytest::user;

namespace {

const QString kFilledLog = QStringLiteral("Site Diary");
const QString kBridgeNumber = QStringLiteral("101234");
constexpr long kBridge = 1;
constexpr int kNotes = 40;

class LogEntryFillTest : public customlogtest::LogEntryUserTest {
 protected:
  void SetUp() override {
    LogEntryTest::SetUp();
    MakeSiteDiary();
    AddEntries();
    vytest::UseTheLastJob(master);  // the company fills job fields with the last job used
  }

  // "Note 01" to "Note 40" in the job's entries.
  void AddEntries() {
    FileManager files(1);
    ASSERT_EQ(files.OpenDictionary(1, 0), 0);
    LogDesign design(kFilledLog, &files);
    ASSERT_EQ(files.DictionaryDefinitions()->LoadDesign(design), 0);
    const int log = design.LogNumber();
    for (int n = 1; n <= kNotes; ++n) {
      const QString sql = QStringLiteral("INSERT INTO LOG%1(L%1ID, L%1JID, %2) VALUES(%3, %4, '%5')")
                              .arg(log)
                              .arg(design.OrderedColumnAt(1)->FieldName())
                              .arg(n)
                              .arg(kBridge)
                              .arg(NoteOf(n));
      ASSERT_EQ(customlogtest::Sql(FileManager::DataFilePath(), sql), QString()) << sql.toStdString();
    }
  }
  static QString NoteOf(int n) { return QStringLiteral("Note %1").arg(n, 2, 10, QLatin1Char('0')); }

 public:  // the cases of the table act through these
  // The window's size and place as the user last left it; none kept when
  // `place` is empty.
  static void KeepWindowState(const QRect& place) {
    const QString path = VYGetApp()->RegistryPath() + QStringLiteral("\\Window State\\LogEntryDlg");
    (void)RegDeleteTree(HKEY_CURRENT_USER, path);
    if (place.isEmpty()) return;
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, &key), ERROR_SUCCESS);
    const struct {
      const char* name;
      int value;
    } values[] = {{"Left", place.x()}, {"Top", place.y()}, {"Width", place.width()}, {"Height", place.height()}};
    for (const auto& value : values) {
      (void)RegSetValueEx(key, QString::fromLatin1(value.name), static_cast<DWORD>(value.value));
    }
    RegCloseKey(key);
  }
  // The window opened on the job, the last one used: its entries are read
  // before it shows.
  void OpenOnTheJob() {
    qzPreferredJob::Instance()->UpdatePreferredJob(kBridge, QStringLiteral("Harbour Bridge"), kBridgeNumber);
    window = Open(kFilledLog);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(user::ShowActive(frame->GetSafeHwnd()));
  }
  // The window opened without a job, the job then typed into its job field.
  void OpenAndChooseTheJob() {
    qzPreferredJob::Instance()->Clear();
    LogEntryUserTest::OpenAndChooseTheJob(kFilledLog);
  }
  QWidget* Frame() const { return frame->GetSafeHwnd(); }
  vydmDataSource* Source() const { return window->DataSource(); }
  bool Filled() const { return Source()->IsNewRow() && vytest::FillsViewDownTo(View(), Source()->FocusRow()); }
  // The notes of the rows above the new row that the view shows, whole or
  // in part.
  QStringList NotesInView() const {
    QStringList notes;
    const int column = GridColumn(QStringLiteral("Note"));
    for (int row = 0; row < Source()->FocusRow(); ++row) {
      if (View()->visualRect(View()->model()->index(row, column)).intersects(View()->viewport()->rect())) {
        notes << window->Grid()->CellText(row, column);
      }
    }
    return notes;
  }
  // The keys go to the new row's first cell, in view.
  bool TypesIntoTheNewRow() const {
    const CWnd* editor = window->Grid()->ColumnControl(window->Grid()->ActiveColumn());
    return editor && editor->GetSafeHwnd()->isVisible() && InGrid(user::FocusWidget()) &&
           View()->viewport()->rect().contains(editor->GetSafeHwnd()->geometry());
  }
};

TEST_F(LogEntryFillTest, TheJobsEntriesFillTheViewAboveTheNewRowWhateverTheWindowsSizeWhenRead) {
  // The window made taller (or shorter) by some rows, as the user drags it.
  const auto resizeBy = [](LogEntryFillTest& test, int rows) {
    const int height = test.View()->height();
    const int row = test.View()->verticalHeader()->defaultSectionSize();
    ASSERT_TRUE(user::Resize(test.Frame(), QSize(test.Frame()->width(), test.Frame()->height() + rows * row)));
    ASSERT_TRUE(user::WaitFor([&test, height, rows] { return (test.View()->height() - height) * rows > 0; }));
  };
  const struct {
    const char* how;
    std::function<void(LogEntryFillTest&)> open;
  } openings[] = {
      {"on the job, the window left bigger than at first",
       [](LogEntryFillTest& test) {
         KeepWindowState(QRect(30, 30, 1000, 800));
         test.OpenOnTheJob();
       }},
      {"on the job, the window left smaller than at first",
       [](LogEntryFillTest& test) {
         KeepWindowState(QRect(30, 30, 560, 300));
         test.OpenOnTheJob();
       }},
      {"the job chosen once the window shows, the window then made shorter",
       [&resizeBy](LogEntryFillTest& test) {
         KeepWindowState(QRect(30, 30, 900, 700));
         test.OpenAndChooseTheJob();
         ASSERT_TRUE(user::WaitFor([&test] { return test.Filled(); }));
         resizeBy(test, -6);
       }},
      {"the job chosen once the window shows, the window then made taller",
       [&resizeBy](LogEntryFillTest& test) {
         KeepWindowState({});
         test.OpenAndChooseTheJob();
         ASSERT_TRUE(user::WaitFor([&test] { return test.Filled(); }));
         resizeBy(test, 6);
       }},
  };
  for (const auto& opening : openings) {
    SCOPED_TRACE(opening.how);
    opening.open(*this);
    if (HasFatalFailure()) return;
    // The job's first cell takes the keys.
    EXPECT_TRUE(user::WaitFor([this] { return Filled() && TypesIntoTheNewRow(); }));
    ASSERT_TRUE(Source()->IsNewRow());
    EXPECT_TRUE(vytest::FillsViewDownTo(View(), Source()->FocusRow()));
    EXPECT_TRUE(vytest::DrawsRowsDownTo(View(), Source()->FocusRow()));
    EXPECT_TRUE(TypesIntoTheNewRow());
    // Entries of the job each, and each once.
    const QStringList notes = NotesInView();
    EXPECT_GT(notes.size(), 3);
    EXPECT_EQ(QSet<QString>(notes.begin(), notes.end()).size(), notes.size()) << notes.join(", ").toStdString();
    for (const QString& note : notes) {
      EXPECT_TRUE(note.startsWith(QStringLiteral("Note ")) && note.mid(5).toInt() >= 1 && note.mid(5).toInt() <= kNotes)
          << note.toStdString();
    }
    CloseWindow();
  }
  EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.first().text.toStdString();
}

// Where the window stands on the screen, and its size, decide nothing: the
// job's entries chosen in it are drawn above the new row whether it stands
// at the top of the screen, low on it or between, at its opening size, a
// smaller or a bigger one.
TEST_F(LogEntryFillTest, TheJobsEntriesAreDrawnWhereverTheWindowStandsAndWhateverItsSize) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QSize sizes[] = {{577, 350}, {560, 300}, {700, 400}};
  // Room for the window manager's frame around the window.
  const QSize frame(20, 40);
  const struct {
    const char* where;
    std::function<QPoint(QSize)> place;
  } places[] = {
      {"at the top left", [&](QSize) { return screen.topLeft() + QPoint(30, 30); }},
      {"a little down and across", [&](QSize) { return screen.topLeft() + QPoint(300, 200); }},
      {"further down and across", [&](QSize) { return screen.topLeft() + QPoint(500, 300); }},
      {"low in the middle", [&](QSize) { return screen.topLeft() + QPoint(651, 440); }},
      {"low at the right",
       [&](QSize size) { return screen.bottomRight() - QPoint(size.width() + frame.width(), size.height() + frame.height()); }},
  };
  for (const QSize& size : sizes) {
    for (const auto& place : places) {
      const QRect kept(place.place(size), size);
      SCOPED_TRACE(std::string(place.where) + " " + vytest::RectText(kept));
      KeepWindowState(kept);
      OpenAndChooseTheJob();
      if (HasFatalFailure()) return;
      EXPECT_TRUE(user::WaitFor([this] { return Filled() && TypesIntoTheNewRow(); }));
      EXPECT_TRUE(vytest::FillsViewDownTo(View(), Source()->FocusRow()));
      EXPECT_TRUE(vytest::DrawsRowsDownTo(View(), Source()->FocusRow()));
      CloseWindow();
    }
  }
  EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.first().text.toStdString();
}

}  // namespace

// Each way Qt enters a window's code, met by a data file that cannot be
// read: a key in the window, a close asked by Qt, a click on a grid's
// heading, a click on a combo's button, a print's run.  What stands at the file's journal
// makes the read the entry's handling does fail; the box says so over the
// window and the program goes on, the window open, and the same entry
// reads once the name is clear.  A failure that an entry let through would
// reach the application's last net, which fails the test.

#include "editedgrid.h"
#include "mfc/afxwin.h"
#include "print/printprocess.h"
#include "testsupport/plantings.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vydm/stringmem.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace vydmtest;

// Named, as the files of a unity build share their anonymous namespace.
namespace guardedentriestest {

namespace user = vytest::user;

// Reads the first of the rows of `file` (throws when it cannot be read).
int ReadRows(vyioDataFile& file) {
  vyioCursor cursor(file, kRowsTable, 0);
  return cursor.FetchFirst() == vyioStatus::Success ? 1 : 0;
}

// A window whose F4 and whose close read the rows.
class ReadingWindow : public CWnd {
 public:
  explicit ReadingWindow(std::function<void()> read) : read_(std::move(read)) {
    field_.setParent(&window_);
    (void)Attach(&window_);
    OnMessage(WM_CLOSE, [this](WPARAM, LPARAM) -> LRESULT {
      read_();
      return 0;  // stays open: only its reads count
    });
  }
  ~ReadingWindow() override { (void)Detach(); }
  ReadingWindow(const ReadingWindow&) = delete;
  ReadingWindow& operator=(const ReadingWindow&) = delete;

  BOOL PreTranslateMessage(MSG* message) override {
    if (message->message != WM_KEYDOWN || message->wParam != VK_F4) return CWnd::PreTranslateMessage(message);
    read_();
    return TRUE;
  }
  QWidget* Window() { return &window_; }
  QLineEdit* Field() { return &field_; }

 private:
  std::function<void()> read_;
  QWidget window_;
  QLineEdit field_;
};

// A combo's list whose move to its top reads the rows first, as a list
// that an owner reads without a guard of its own.
class ReadingList : public vydmStringMemDataSource {
 public:
  explicit ReadingList(std::function<void()> read)
      : vydmStringMemDataSource(0, {"CODE"}, {}, "List"), read_(std::move(read)) {
    SetAutoNewRow(false);
    AppendRow({QStringLiteral("A-1")});
  }
  bool MoveToTop() override {
    read_();
    return vydmStringMemDataSource::MoveToTop();
  }

 private:
  std::function<void()> read_;
};

// A print whose call-back reads the rows; `ended` counts its ends.
struct ReadingPrint {
  std::function<void()> read;
  int ended = 0;
  static short Print(short, void* data) {
    static_cast<ReadingPrint*>(data)->read();
    return 0;
  }
  static void End(void* data) { ++static_cast<ReadingPrint*>(data)->ended; }
};

class GuardedEntriesTest : public EditedGridTest {};

TEST_F(GuardedEntriesTest, AFileThatCannotBeReadThroughAnyEntryIsSaidAndTheProgramGoesOn) {
  // Open as a window keeps it.
  vyioDataFile rows;
  ASSERT_EQ(rows.OpenPrenamed("GRD"), vyioStatus::Success);
  int reads = 0;
  const auto read = [&] { reads += ReadRows(rows); };
  ReadingWindow reading(read);
  reading.Window()->show();
  grid->SetSortCallback([&read](int, bool) { read(); });
  vydmGridWnd list(nullptr, 0, vydmControlAttribs(0, 0, 240, 160), vydmGridAttribs(GRID_DELETE_DATABUFFER),
                   new ReadingList(read));
  vydmDBComboBox combo(&parentWnd, 802, vydmControlAttribs(100, 250, 160, 24), vydmDEXProxy(source, 1), &list);
  xhPdfFileDestination pdf(QDir(vytest::MakeTestFolder(QStringLiteral("prints"))).filePath(QStringLiteral("rows.pdf")));
  const xhScopedPrintDestination printsThere(pdf);
  ReadingPrint print{read};
  const struct {
    const char* entry;
    QWidget* window;
    std::function<void()> act;
  } entries[] = {
      {"a key in a window", reading.Window(),
       [&] { QTest::keyClick(reading.Field(), Qt::Key_F4); }},
      {"a close asked by Qt", reading.Window(), [&] { reading.Window()->close(); }},
      {"a click on a grid's heading", &parent,
       [&] {
         QHeaderView* heading = View()->horizontalHeader();
         QTest::mouseClick(heading->viewport(), Qt::LeftButton, {},
                           QPoint(heading->sectionViewportPosition(1) + 5, heading->height() / 2));
       }},
      {"a click on a combo's button", &parent,
       [&] {
         combo.DropDownGrid(false);
         QTest::mouseClick(combo.GetSafeHwnd()->findChild<QToolButton*>(), Qt::LeftButton);
       }},
      {"a print's run, once the event loop runs", &parent,
       [&] {
         const int ended = print.ended;
         ASSERT_EQ(xh_process_hub(1, {}, ReadingPrint::Print, ReadingPrint::End, nullptr, &print), kPrintProcessStarted);
         EXPECT_TRUE(user::WaitFor([&] { return print.ended > ended; })) << "the print did not end";
       }},
  };
  const vytest::ThirdMembersFile hers = vytest::MakeThirdMembersFile();
  ASSERT_FALSE(hers.path.isEmpty());
  const QString journal = QFileInfo(source->File().Path()).canonicalFilePath() + QStringLiteral("-journal");
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.entry);
    ASSERT_TRUE(vytest::PlantAt(journal, vytest::kPlantings[0], hers));
    reads = 0;
    user::ModalSeen seen;
    user::AnswerNextModal(Qt::Key_Return, &seen);
    entry.act();
    EXPECT_TRUE(user::WaitFor([&seen] { return seen.shown == 1; })) << "no box said it";
    EXPECT_EQ(seen.title, QStringLiteral("Cannot Open Data File"));
    EXPECT_TRUE(seen.text.contains(journal)) << seen.text.toStdString();
    EXPECT_TRUE(entry.window->isVisible()) << "the window went";
    ASSERT_TRUE(vytest::ClearPlanting(journal));
    entry.act();
    EXPECT_GT(reads, 0) << "no read once the name was clear";
  }
}

}  // namespace guardedentriestest

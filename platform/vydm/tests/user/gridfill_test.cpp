// A grid edited in place over more rows than it shows, as a window opens it
// on its last rows: whatever size the grid had when its source read them
// (none yet, hidden; shorter or taller than at last; locked while its
// window sized itself) and however it is sized after, its last rows fill
// the view above the new row.  In a cell being edited, Page Up and Page
// Down move by a page and Ctrl+Home and Ctrl+End to the first and the last
// rows, leaving the row as every move does: written, or kept where the
// write is refused.
#include "../gridfixture.h"
#include "mfc/afxwin.h"
#include "testsupport/inview.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vydm/controls.h"
#include "vydm/events.h"
#include "vydm/exchange.h"
#include "vydm/grid.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

#include <functional>
#include <memory>

using namespace vydmtest;
namespace user = vytest::user;

namespace {

constexpr long kRows = 200;
constexpr int kTall = 500;
constexpr int kShort = 200;

class GridFillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vyPath::SetDataFolder(vytest::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    FillRows(kRows);
  }
  void TearDown() override { CloseWindow(); }

 public:  // the cases of the tables act through these
  // A window of its own with the grid at `height`, its NAME and CITY edited
  // in place.
  void MakeGrid(int height) {
    CloseWindow();
    window = std::make_unique<QWidget>();
    window->resize(420, kTall + 20);
    windowWnd.Attach(window.get());
    source = new vydmBufferedFileDataSource(RowsQuery(objects), nullptr);
    source->SetCallbacks(0, &callbacks, 0);
    grid = std::make_unique<vydmGridWnd>(&windowWnd, 906, vydmControlAttribs(10, 10, 400, height),
                                         vydmGridAttribs(STD_GRID_STYLE | GRID_DELETE_DATABUFFER), source);
    for (const char* column : {"NAME", "CITY"}) {
      grid->AddColumn(new vydmEditLine(grid.get(), 201, {}, vydmDEXProxy(source, source->IndexForColumn(column))),
                      vydmGridColAttribs(column, 8, 14, 32512, 0x241, 0xFFFFFF));
    }
  }
  // As the windows read a job's rows: the last ones, a new row after them.
  void ReadTheLastRows() {
    ASSERT_TRUE(source->MoveToBottom(0, true, false));
    ASSERT_TRUE(grid->SetActiveCell("NAME"));
  }
  void Show() { ASSERT_TRUE(user::ShowActive(window.get())); }
  void CloseWindow() {
    grid.reset();
    if (window) windowWnd.Detach();
    window.reset();
  }
  // As a window's sizer sizes the grid.
  void SizeTo(int height) { View()->setGeometry(10, 10, 400, height); }

  QTableView* View() const { return grid->ImplWindow(); }
  QString Name(int row) const { return grid->CellText(row, 0); }
  int Focus() const { return source->FocusRow(); }
  QLineEdit* Editor() const { return qobject_cast<QLineEdit*>(grid->ColumnControl(grid->ActiveColumn())->GetSafeHwnd()); }
  bool EditsRow(int row) const {
    return Focus() == row && Editor() && Editor()->isVisible() &&
           Editor()->geometry() == View()->visualRect(View()->model()->index(row, 0)) &&
           (user::FocusWidget() == Editor());
  }
  // The names of the first rows on file.
  QStringList Stored(int count) {
    QStringList names;
    vyioDataFile file;
    if (file.OpenOrCreatePrenamed("GRD") != vyioStatus::Success) return {"no file"};
    vyAlpha name;
    vyioCursor cursor(file, kRowsTable, 0);
    cursor.AttachColumn("NAME", name);
    for (auto status = cursor.FetchFirst(); status == vyioStatus::Success && names.size() < count;
         status = cursor.FetchNext()) {
      names << name.Value();
    }
    return names;
  }

  std::unique_ptr<QWidget> window;
  CWnd windowWnd;
  vydmObjectManager objects;
  vydmCallbackMgr callbacks;
  vydmBufferedFileDataSource* source = nullptr;
  std::unique_ptr<vydmGridWnd> grid;
};

struct Opening {
  const char* how;
  std::function<void(GridFillTest&)> open;
};

TEST_F(GridFillTest, ItsLastRowsFillTheViewAboveTheNewRowWhateverItsSizeWhenTheyWereRead) {
  const Opening openings[] = {
      {"read before the grid had a size, hidden, then sized and shown",
       [](GridFillTest& test) {
         test.MakeGrid(0);
         test.ReadTheLastRows();
         test.SizeTo(kTall);
         test.Show();
       }},
      {"read shown short, then made taller",
       [](GridFillTest& test) {
         test.MakeGrid(kShort);
         test.Show();
         test.ReadTheLastRows();
         test.SizeTo(kTall);
       }},
      {"read shown tall, then made shorter",
       [](GridFillTest& test) {
         test.MakeGrid(kTall);
         test.Show();
         test.ReadTheLastRows();
         test.SizeTo(kShort);
       }},
      {"read shown tall, made taller, then shorter by less than a row",
       [](GridFillTest& test) {
         test.MakeGrid(kTall);
         test.Show();
         test.ReadTheLastRows();
         const int row = test.View()->verticalHeader()->defaultSectionSize();
         test.SizeTo(kTall + 4 * row - 8);
         ASSERT_TRUE(user::WaitFor([&test] { return vytest::FillsViewDownTo(test.View(), test.Focus()); }));
         test.SizeTo(kTall + 3 * row - 5);
       }},
      {"made shorter, then taller again",
       [](GridFillTest& test) {
         test.MakeGrid(kTall);
         test.Show();
         test.ReadTheLastRows();
         test.SizeTo(kShort);
         ASSERT_TRUE(user::WaitFor([&test] { return vytest::FillsViewDownTo(test.View(), test.Focus()); }));
         test.SizeTo(kTall);
       }},
      {"read with the grid locked and its source quiet, sized meanwhile",
       [](GridFillTest& test) {
         test.MakeGrid(kShort);
         test.Show();
         test.grid->LockUpdate(true);
         test.source->SupressNotification(true);
         test.ReadTheLastRows();
         test.SizeTo(kTall);
         test.source->SupressNotification(false);
         test.grid->LockUpdate(false);
       }},
  };
  for (const Opening& opening : openings) {
    SCOPED_TRACE(opening.how);
    opening.open(*this);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(source->IsNewRow());
    const bool filled = user::WaitFor([this] { return vytest::FillsViewDownTo(View(), Focus()); });
    EXPECT_TRUE(vytest::FillsViewDownTo(View(), Focus()));
    EXPECT_TRUE(vytest::DrawsRowsDownTo(View(), Focus()));
    EXPECT_EQ(Name(Focus() - 1), "Name 00200");
    if (filled) {
      // What is typed goes into the new row, in view.
      user::Click(View()->viewport(), View()->visualRect(View()->model()->index(Focus(), 0)).center());
      EXPECT_TRUE(user::WaitFor([this] { return EditsRow(Focus()); }));
      user::Type("Anchor");
      EXPECT_EQ(source->NewValueAsString(source->IndexForColumn("NAME")), "Anchor");
    }
    (void)source->RevertRow(0, true);
  }
}

struct PageKey {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};

TEST_F(GridFillTest, PageUpPageDownCtrlHomeAndCtrlEndMoveFromACellBeingEdited) {
  MakeGrid(kTall);
  Show();
  ReadTheLastRows();
  user::Click(View()->viewport(), View()->visualRect(View()->model()->index(Focus(), 0)).center());
  ASSERT_TRUE(user::WaitFor([this] { return EditsRow(Focus()); }));
  const int page = source->WindowSize();

  user::Key(Qt::Key_Home, Qt::ControlModifier);
  ASSERT_TRUE(user::WaitFor([this] { return EditsRow(0) && Name(0) == "Name 00001"; })) << Name(Focus()).toStdString();
  user::Key(Qt::Key_PageDown);
  const QString pageOn = QStringLiteral("Name %1").arg(1 + page, 5, 10, QLatin1Char('0'));
  ASSERT_TRUE(user::WaitFor([&] { return EditsRow(0) && Name(0) == pageOn; })) << Name(Focus()).toStdString();
  user::Key(Qt::Key_PageUp);
  ASSERT_TRUE(user::WaitFor([this] { return EditsRow(0) && Name(0) == "Name 00001"; })) << Name(Focus()).toStdString();
  user::Key(Qt::Key_End, Qt::ControlModifier);
  ASSERT_TRUE(user::WaitFor([this] { return source->IsNewRow() && EditsRow(Focus()); }));
  EXPECT_TRUE(vytest::FillsViewDownTo(View(), Focus()));
  EXPECT_EQ(Name(Focus() - 1), "Name 00200");

  // Home and End alone move in the cell's text.
  user::Type("nchor");
  user::Key(Qt::Key_Home);
  user::Type("A");
  user::Key(Qt::Key_End);
  user::Type("s");
  EXPECT_EQ(Editor()->text(), "Anchors");
  EXPECT_TRUE(source->IsNewRow());
  (void)source->RevertRow(0, true);

  // A changed row is written when one of these keys leaves it, and kept as
  // typed, with the focus, when its write is refused (the refusal says why).
  user::Key(Qt::Key_Home, Qt::ControlModifier);
  ASSERT_TRUE(user::WaitFor([this] { return EditsRow(0) && Name(0) == "Name 00001"; }));
  user::Key(Qt::Key_A, Qt::ControlModifier);
  user::Type("Harbour");
  int refusals = 0;
  callbacks.SetRowCallback(source->NodeLabel(), vydmCB_ROWBEFOREWRITE, [&refusals](vydmCallbackInfo*) {
    ++refusals;
    return 1;
  });
  const PageKey keys[] = {{"Page Down", Qt::Key_PageDown, Qt::NoModifier},
                          {"Page Up", Qt::Key_PageUp, Qt::NoModifier},
                          {"Ctrl+End", Qt::Key_End, Qt::ControlModifier},
                          {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier}};
  for (const PageKey& key : keys) {
    SCOPED_TRACE(key.name);
    const int before = refusals;
    user::Key(key.key, key.modifiers);
    ASSERT_TRUE(user::WaitFor([&] { return refusals == before + 1; })) << "the write was not tried";
    EXPECT_TRUE(EditsRow(0));
    EXPECT_EQ(Name(0), "Harbour");
    EXPECT_TRUE(source->IsRowChanged());
  }
  EXPECT_EQ(Stored(1), QStringList{"Name 00001"});
  callbacks.SetRowCallback(source->NodeLabel(), vydmCB_ROWBEFOREWRITE, [](vydmCallbackInfo*) { return 0; });
  user::Key(Qt::Key_PageDown);
  ASSERT_TRUE(user::WaitFor([&] { return EditsRow(0) && Name(0) == pageOn; }));
  EXPECT_EQ(Stored(2), (QStringList{"Harbour", "Name 00002"}));
}

}  // namespace

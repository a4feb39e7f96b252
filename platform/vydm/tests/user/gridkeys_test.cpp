// A grid edited in place, used with the keyboard and the mouse as a person
// does: a whole row typed cell by cell with Tab reaches the data file, the
// focus stays in the grid's editors, and every cell's drop-down closes on
// Escape and on a click outside it, after which the window takes clicks.
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vycommon/cursor.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"
#include "vycommon/textvalues.h"
#include "vycommon/xio.h"
#include "vydm/bufferedfile.h"
#include "vydm/calendarcombo.h"
#include "vydm/controls.h"
#include "vydm/customlist.h"
#include "vydm/gridcontrols.h"
#include "vydm/stringmem.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <functional>

namespace user = vytest::user;

namespace {

constexpr short kEntriesTable = 1;
const vyioFileSpec kEntriesSpec{"GRU", 1, 0};

// Entries of a small log: a name (the key), a note, a due date, a kind
// from a list and a code picked from a drop-down grid.
void DeclareEntries() {
  vyioFileDecl decl;
  decl.code = "GRU";
  decl.baseName = "gridentries";
  vyioTableDecl table;
  table.number = kEntriesTable;
  table.name = "ENTRIES";
  table.columns = {vyioColumnDecl::Alpha("NAME").Describe("Name"), vyioColumnDecl::Alpha("NOTE", 60).Describe("Note"),
                   vyioColumnDecl::Alpha("DUE").Describe("Due"), vyioColumnDecl::Alpha("KIND").Describe("Kind"),
                   vyioColumnDecl::Alpha("CODE").Describe("Code")};
  table.indexes = {{0, {"NAME"}, true}};
  decl.tables = {table};
  vyioFileKinds::Declare(decl);
}

const QStringList kColumns{"NAME", "NOTE", "DUE", "KIND", "CODE"};

void WriteEntry(const QStringList& values) {
  vyioDataFile file;
  ASSERT_EQ(file.OpenOrCreatePrenamed("GRU"), vyioStatus::Success);
  std::vector<vyAlpha> fields(static_cast<size_t>(kColumns.size()));
  vyioCursor cursor(file, kEntriesTable, 0);
  for (int column = 0; column < kColumns.size(); ++column) cursor.AttachColumn(kColumns[column], fields[static_cast<size_t>(column)]);
  cursor.Initialize();
  for (int column = 0; column < kColumns.size(); ++column) fields[static_cast<size_t>(column)] = values.value(column);
  ASSERT_EQ(cursor.Insert(), vyioStatus::Success);
}

// The entries on file, each one's columns joined by "|", in key order.
QStringList StoredEntries() {
  vyioDataFile file;
  if (file.OpenOrCreatePrenamed("GRU") != vyioStatus::Success) return {"no file"};
  std::vector<vyAlpha> fields(static_cast<size_t>(kColumns.size()));
  vyioCursor cursor(file, kEntriesTable, 0);
  for (int column = 0; column < kColumns.size(); ++column) cursor.AttachColumn(kColumns[column], fields[static_cast<size_t>(column)]);
  QStringList entries;
  for (vyioStatus::Status status = cursor.FetchFirst(); status == vyioStatus::Success; status = cursor.FetchNext()) {
    QStringList values;
    for (const vyAlpha& field : fields) values << field.Value();
    entries << values.join(QLatin1Char('|'));
  }
  return entries;
}

// A window with the entry grid, a New button and another field beside it.
class GridKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vyPath::SetDataFolder(vytest::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    DeclareEntries();
    WriteEntry({"Anchor", "Bolts", "01/05/2026", "Open", "A-1"});
    window.resize(760, 300);
    windowWnd.Attach(&window);
    newButton = new QPushButton(QStringLiteral("&New"), &window);
    newButton->setGeometry(660, 10, 90, 28);
    QObject::connect(newButton, &QPushButton::clicked, [this] { ++newPresses; });
    other = new QLineEdit(&window);
    other->setGeometry(660, 60, 90, 24);

    vydmQuery* query = objects.NewQuery(QStringLiteral("Entries"));
    query->SetRoot(objects.Table("GRU", kEntriesTable), kEntriesSpec, 0);
    query->Root()->SetStyle(1);
    for (const QString& column : kColumns) query->Root()->AddColumn(new vydmTableColumnQueryColumn(column, 1));
    source = new vydmBufferedFileDataSource(query, nullptr);
    grid = std::make_unique<vydmGridWnd>(&windowWnd, 300, vydmControlAttribs(10, 10, 640, 260),
                                         vydmGridAttribs(STD_GRID_STYLE | GRID_DELETE_DATABUFFER), source);
    const auto place = [this](const char* column) { return vydmDEXProxy(source, source->IndexForColumn(column)); };
    name = new vydmEditLine(grid.get(), 201, {}, place("NAME"));
    note = new vydmMultiLineEditCombo(grid.get(), 202, {}, place("NOTE"), 60);
    due = new vydmCalendarCombo(grid.get(), 203, {}, place("DUE"));
    kind = new vydmCustomListDropdownCtrl(grid.get(), 204, {},
                                          new vydmDEXtoDSChoiceCol(source, source->IndexForColumn("KIND"), {"Open", "Closed", ""}));
    codes.AppendRow({"A-1", "Anchors"});
    codes.AppendRow({"B-2", "Bolts"});
    codeList = new vydmGridWnd(grid.get(), 0, vydmControlAttribs(0, 0, 200, 120, WS_POPUP), vydmGridAttribs(), &codes);
    code = new vydmDBComboBox(grid.get(), 205, {}, place("CODE"), codeList);
    code->ImplControl()->SetDisplayColumn(QStringLiteral("CODE"));
    grid->AddColumn(name, vydmGridColAttribs("Name", 8, 10, 32512, 0x241, 0xFFFFFF));
    grid->AddColumn(note, vydmGridColAttribs("Note", 8, 22, 32512, 0x241, 0xFFFFFF));
    grid->AddColumn(due, vydmGridColAttribs("Due", 8, 12, 32512, 0x241, 0xFFFFFF));
    grid->AddColumn(kind, vydmGridColAttribs("Kind", 8, 10, 32512, 0x241, 0xFFFFFF));
    grid->AddColumn(code, vydmGridColAttribs("Code", 8, 10, 32512, 0x241, 0xFFFFFF));
    grid->Refresh();
    ASSERT_TRUE(user::ShowActive(&window));
  }
  void TearDown() override {
    grid.reset();
    delete codeList;
    windowWnd.Detach();
  }

  QTableView* View() const { return grid->ImplWindow(); }
  // Clicks a cell of the grid's rows (the new-row line after the rows).
  void ClickCell(int row, int column) {
    user::Click(View()->viewport(), View()->visualRect(View()->model()->index(row, column)).center());
  }
  // Whether the keyboard focus is in a control's window.
  static bool HasFocus(CWnd* control) {
    QWidget* focus = user::FocusWidget();
    QWidget* window = control->GetSafeHwnd();
    return focus && (focus == window || window->isAncestorOf(focus));
  }

  QWidget window;
  CWnd windowWnd;
  QPushButton* newButton = nullptr;
  QLineEdit* other = nullptr;
  int newPresses = 0;
  vydmObjectManager objects;
  vydmBufferedFileDataSource* source = nullptr;
  vydmStringMemDataSource codes{0, {"CODE", "DESC"}, {}, "codes"};
  vydmGridWnd* codeList = nullptr;
  std::unique_ptr<vydmGridWnd> grid;
  vydmEditLine* name = nullptr;
  vydmMultiLineEditCombo* note = nullptr;
  vydmCalendarCombo* due = nullptr;
  vydmCustomListDropdownCtrl* kind = nullptr;
  vydmDBComboBox* code = nullptr;
};

TEST_F(GridKeysTest, ARowTypedWithTabIsStoredWholeAndTheFocusStaysInTheGrid) {
  ClickCell(grid->DisplayRows() - 1, 0);
  ASSERT_TRUE(user::WaitFor([&] { return HasFocus(name); }));
  user::Type("Quay");
  user::Key(Qt::Key_Tab);
  EXPECT_TRUE(HasFocus(note));
  user::Type("Rebar shop drawings");
  user::Key(Qt::Key_Tab);
  EXPECT_TRUE(HasFocus(due));
  user::Type("03/15/2026");
  user::Key(Qt::Key_Tab);
  EXPECT_TRUE(HasFocus(kind));
  user::Type("Closed");
  user::Key(Qt::Key_Tab);
  EXPECT_TRUE(HasFocus(code));
  user::Type("B-2");
  user::Key(Qt::Key_Tab);  // past the last cell: the row is written, a new one begins

  EXPECT_EQ(newPresses, 0);
  EXPECT_EQ(StoredEntries(),
            (QStringList{"Anchor|Bolts|01/05/2026|Open|A-1", "Quay|Rebar shop drawings|03/15/2026|Closed|B-2"}));
  EXPECT_TRUE(source->IsNewRow());
  EXPECT_EQ(grid->ActiveColumnId(), "NAME");
  EXPECT_TRUE(HasFocus(name));
  EXPECT_TRUE(vytest::SaveScreenshot(&window, "grid-typed-row.png"));
}

TEST_F(GridKeysTest, ShiftTabGoesBackACellWithTheFocusInItsEditor) {
  ClickCell(0, 1);
  ASSERT_TRUE(user::WaitFor([&] { return HasFocus(note); }));
  user::Key(Qt::Key_Tab);
  user::Key(Qt::Key_Tab);
  EXPECT_EQ(grid->ActiveColumnId(), "KIND");
  user::Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(grid->ActiveColumnId(), "DUE");
  EXPECT_TRUE(HasFocus(due));
  user::Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(HasFocus(note));
  user::Key(Qt::Key_End);
  user::Type(" and nuts");
  user::Key(Qt::Key_Down);  // onto the new-row line: the changed row is written
  EXPECT_EQ(StoredEntries(), (QStringList{"Anchor|Bolts and nuts|01/05/2026|Open|A-1"}));
}

// Types a text over the whole of what the focused field holds.
void TypeOver(const QString& text) {
  user::Key(Qt::Key_A, Qt::ControlModifier);
  user::Type(text);
}

// Escape in a cell being edited takes back what was typed into it since it
// became active, whatever edits it; the row it was the only change of is
// left unchanged and is not written when left.
TEST_F(GridKeysTest, EscapeTakesBackTheEditOfEveryKindOfCell) {
  const struct {
    const char* column;
    std::function<void()> edit;
    const char* held;  // the value the edit began with
  } cells[] = {
      {"NOTE", [] { user::Type(" and nuts"); }, "Bolts"},
      {"NAME", [] { user::Type("X"); }, "Anchor"},
      {"DUE", [] { TypeOver("03/15/2026"); }, "01/05/2026"},
      {"KIND", [] { user::Type("C"); }, "Open"},
      {"CODE", [] { TypeOver("B-2"); }, "A-1"},
  };
  for (const auto& cell : cells) {
    SCOPED_TRACE(cell.column);
    const int column = source->IndexForColumn(cell.column);
    ClickCell(0, static_cast<int>(kColumns.indexOf(cell.column)));
    CWnd* control = grid->ColumnControl(grid->ActiveColumn());
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(user::WaitFor([&] { return HasFocus(control); }));
    cell.edit();
    ASSERT_NE(source->NewValueAsString(column), cell.held) << "the edit changed nothing";
    user::Key(Qt::Key_Escape);
    EXPECT_EQ(source->NewValueAsString(column), QString::fromLatin1(cell.held));
    EXPECT_EQ(grid->CellText(0, static_cast<int>(kColumns.indexOf(cell.column))), QString::fromLatin1(cell.held));
    EXPECT_FALSE(source->IsRowChanged());
    EXPECT_TRUE(HasFocus(control)) << "the cell stays active";
    user::Key(Qt::Key_Down);  // onto the new-row line
  }
  EXPECT_EQ(StoredEntries(), (QStringList{"Anchor|Bolts|01/05/2026|Open|A-1"}));

  // After an edit of another cell of the row, only the cell's own is taken
  // back: the row keeps the other and is written with it.
  ClickCell(0, 0);
  user::Key(Qt::Key_End);
  user::Type("s");
  user::Key(Qt::Key_Tab);
  user::Type(" and nuts");
  user::Key(Qt::Key_Escape);
  EXPECT_TRUE(source->IsRowChanged());
  user::Key(Qt::Key_Down);
  EXPECT_EQ(StoredEntries(), (QStringList{"Anchors|Bolts|01/05/2026|Open|A-1"}));
}

// A cell's drop-down: how it is opened with the mouse and whether it is open.
struct DropDownCase {
  const char* column;
  std::function<QPoint(QWidget* editor)> dropButton;  // in the editor's coordinates
  std::function<bool()> open;
};

QPoint ToolButtonOf(QWidget* editor) {
  auto* button = editor->findChild<QToolButton*>();
  return button ? button->mapTo(editor, button->rect().center()) : QPoint();
}

TEST_F(GridKeysTest, TypingPastTheNoteBoxsLengthKeepsWhatFitsInTheOrderTyped) {
  ClickCell(0, 1);
  ASSERT_TRUE(user::WaitFor([&] { return HasFocus(note); }));
  user::Click(note->GetSafeHwnd(), ToolButtonOf(note->GetSafeHwnd()));
  ASSERT_TRUE(user::WaitFor([&] { return note->IsDroppedDown(); }));
  user::Key(Qt::Key_End, Qt::ControlModifier);
  const QString typed = QStringLiteral(" and nuts, washers and plates for the north anchor cage rev A");
  user::Type(typed);
  const QString kept = (QStringLiteral("Bolts") + typed).left(note->MaxLength());
  ASSERT_LT(kept.size(), QString(QStringLiteral("Bolts") + typed).size());  // the box was filled up
  EXPECT_EQ(note->Box()->toPlainText(), kept);
  user::Key(Qt::Key_Escape);
  user::Key(Qt::Key_Down);  // onto the new-row line: the changed row is written
  EXPECT_EQ(StoredEntries(), (QStringList{"Anchor|" + kept + "|01/05/2026|Open|A-1"}));
}

TEST_F(GridKeysTest, EveryDropDownClosesOnEscapeAndOnAClickOutsideAndTheWindowThenTakesClicks) {
  const DropDownCase cases[] = {
      {"NOTE", ToolButtonOf, [this] { return note->IsDroppedDown(); }},
      {"DUE", ToolButtonOf, [this] { return due->IsDroppedDown(); }},
      {"KIND", [](QWidget* editor) { return QPoint(editor->width() - 6, editor->height() / 2); },
       [this] { return kind->ImplWindow()->view()->isVisible(); }},
      {"CODE", ToolButtonOf, [this] { return code->IsDroppedDown(); }},
  };
  for (const DropDownCase& drop : cases) {
    SCOPED_TRACE(drop.column);
    ClickCell(0, static_cast<int>(kColumns.indexOf(drop.column)));
    ASSERT_EQ(grid->ActiveColumnId(), drop.column);
    QWidget* editor = grid->ColumnControl(grid->ActiveColumn())->GetSafeHwnd();
    const QPoint button = drop.dropButton(editor);

    user::Click(editor, button);
    ASSERT_TRUE(user::WaitFor([&] { return drop.open(); }));
    user::Key(Qt::Key_Escape);
    EXPECT_TRUE(user::WaitFor([&] { return !drop.open(); }));

    user::Click(editor, button);
    ASSERT_TRUE(user::WaitFor([&] { return drop.open(); }));
    user::Click(other);
    EXPECT_TRUE(user::WaitFor([&] { return !drop.open(); }));

    // Tab in an open drop-down never leaves it open over a cell moved on.
    ClickCell(0, static_cast<int>(kColumns.indexOf(drop.column)));
    user::Click(editor, button);
    ASSERT_TRUE(user::WaitFor([&] { return drop.open(); }));
    user::Key(Qt::Key_Tab);
    if (grid->ActiveColumnId() != drop.column) EXPECT_FALSE(drop.open());
    if (drop.open()) user::Key(Qt::Key_Escape);
    EXPECT_TRUE(user::WaitFor([&] { return !drop.open(); }));

    const int presses = newPresses;
    user::Click(newButton);
    EXPECT_TRUE(user::WaitFor([&] { return newPresses == presses + 1; })) << "the window takes no clicks";
  }
  EXPECT_EQ(StoredEntries(), (QStringList{"Anchor|Bolts|01/05/2026|Open|A-1"}));
}

}  // namespace

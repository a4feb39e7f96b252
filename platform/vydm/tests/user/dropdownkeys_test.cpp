// Every kind of drop-down of the window library, in a form and in a grid
// cell, opened from the keyboard as a person opens it: Alt+Down and F4 (and
// Down in a list that takes no typing) open it, Escape, F4 and Alt+Up close
// it leaving the field's value as it was, Down and Return choose in it, and
// in a grid cell a second Escape takes back the cell's edit.
#include "testsupport/controldropdowns.h"
#include "testsupport/dropdownkeys.h"
#include "testsupport/readiness.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vydm/calendarcombo.h"
#include "vydm/controls.h"
#include "vydm/customlist.h"
#include "vydm/dropdownlist.h"
#include "vydm/gridcontrols.h"
#include "vydm/stringmem.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

#include <memory>
#include <vector>

namespace user = vytest::user;

namespace {

using Field = user::DropDownField;

// The order here is a contract: both sources take these columns, AppendRow's values follow it, and
// MakeGrid's `cells` array must match it position for position. CellField and ClickCell turn a
// name into a grid column with indexOf, so "DUE" is source column 4 and grid column 4. A name not
// in the list would give -1.
const QStringList kDropColumns{"KIND", "STATE", "CODE", "GROUP", "DUE", "NOTE"};

// A list of codes that a combo drops down.
struct DropCodes {
  // Fills the rows before the grid is built over them. Each code yields one row, "B-2" giving
  // "B-2" and "Code B-2". The three codes leave a row below B-2, which the look-up cases need for
  // their step down to C-3.
  explicit DropCodes(CWnd* parent) {
    for (const char* code : {"A-1", "B-2", "C-3"}) rows.AppendRow({code, QStringLiteral("Code ") + code});
    grid = std::make_unique<vydmGridWnd>(parent, 0, vydmControlAttribs(0, 0, 200, 120, WS_POPUP), vydmGridAttribs(),
                                         &rows);
  }
  // Declared ahead of `grid`, which holds a pointer to it: members go in reverse order, so the
  // grid is destroyed while its rows still exist.
  vydmStringMemDataSource rows{0, {"CODE", "DESC"}, {}, "codes"};
  std::unique_ptr<vydmGridWnd> grid;
};

// A form of one field of each kind beside a grid with a cell of each kind,
// the form's fields and the grid's rows over sources of their own.
class DropDownKeysTest : public ::testing::Test {
 protected:
  // The sources get their rows before the controls are built over them, and the window is shown
  // last, with all its children made. Row 0 of the grid has empty CODE and GROUP cells and row 1
  // has B-2 in both; later tests count on these rows by number. With automatic new rows off, the
  // row numbers stay those of the rows appended here.
  void SetUp() override {
    window.resize(900, 420);
    windowWnd.Attach(&window);
    form.AppendRow({"", "", "", "", "01/05/2026", "Bolts"});
    form.MoveToTop();
    row.AppendRow({"Open", "Open", "", "", "01/05/2026", "Bolts"});
    row.AppendRow({"Closed", "Closed", "B-2", "B-2", "02/06/2026", "Nuts"});
    row.SetAutoNewRow(false);
    MakeFormFields();
    MakeGrid();
    row.MoveToTop();
    ASSERT_TRUE(user::ShowActive(&window));
  }
  // The controls go before what they point to: the grid first, then the form's fields, then the
  // lists whose grids the look-ups were given. The sources are members and outlive all of these.
  // Detaching comes last, as the fields and the grid were made with `windowWnd` as their parent.
  void TearDown() override {
    grid.reset();
    formFields.clear();
    lists.clear();
    windowWnd.Detach();
  }

  vydmDEXProxy FormColumn(const char* column) { return vydmDEXProxy(&form, form.IndexForColumn(column)); }
  vydmDEXProxy RowColumn(const char* column) { return vydmDEXProxy(&row, row.IndexForColumn(column)); }
  // Makes a separate list for each look-up, so that moving in one leaves the others' rows alone.
  // The vector holds pointers, so the grid returned stays where it is when later calls make the
  // vector grow.
  vydmGridWnd* NewList(CWnd* parent) {
    lists.push_back(std::make_unique<DropCodes>(parent));
    return lists.back()->grid.get();
  }
  // Takes ownership of the control and hands back the same pointer with its own type. The
  // fixture's typed pointers are therefore borrowed, and dangle once TearDown clears `formFields`.
  template <class Control>
  Control* Keep(Control* control) {
    formFields.emplace_back(control);
    return control;
  }
  static vydmControlAttribs At(int y) { return vydmControlAttribs(10, y, 260, 24); }

  // Builds the lists and the look-ups in pairs, one that takes typing and one that takes none. For
  // a list this is the constructor's last argument; for a look-up it is SetAllowEntry(false)
  // afterwards. Tops 30 apart with a height of 24 keep the fields from overlapping, so a click in
  // the middle of one cannot land on its neighbour.
  void MakeFormFields() {
    typedList = Keep(new vydmDropDownList(&windowWnd, 101, At(10), true));
    closedList = Keep(new vydmDropDownList(&windowWnd, 102, At(40), false));
    for (vydmDropDownList* list : {typedList, closedList}) {
      for (const char* item : {"Open", "Pending", "Closed"}) list->AddString(item);
      // Starts on the first of three items, so there is an item below for Down to choose.
      list->SetText("Open");
    }
    typedCode = Keep(new vydmDBComboBox(&windowWnd, 103, At(70), FormColumn("CODE"), NewList(&windowWnd)));
    closedCode = Keep(new vydmDBComboBox(&windowWnd, 104, At(100), FormColumn("GROUP"), NewList(&windowWnd)));
    for (vydmDBComboBox* combo : {typedCode, closedCode}) combo->ImplControl()->SetDisplayColumn("CODE");
    closedCode->ImplControl()->SetAllowEntry(false);
    due = Keep(new vydmCalendarCombo(&windowWnd, 105, At(130), FormColumn("DUE")));
    note = Keep(new vydmMultiLineEditCombo(&windowWnd, 106, At(160), FormColumn("NOTE"), 60));
  }

  // Makes one control for each column with the grid as its parent. The fixture keeps bare pointers
  // to them and deletes none itself, so they are for use while `grid` lives. No position is given
  // for the cell controls, unlike the form's fields.
  void MakeGrid() {
    grid = std::make_unique<vydmGridWnd>(&windowWnd, 300, vydmControlAttribs(290, 10, 600, 200),
                                         vydmGridAttribs(STD_GRID_STYLE), &row);
    // The blank choice stands last on purpose: an empty cell equals that choice, yet its list is
    // expected to open on "Open". STATE below has no blank choice, so there an empty cell matches
    // none of the choices.
    cellKind = new vydmCustomListDropdownCtrl(
        grid.get(), 201, {}, new vydmDEXtoDSChoiceCol(&row, row.IndexForColumn("KIND"), {"Open", "Closed", ""}));
    cellState = new vydmCustomListDropdownCtrl(
        grid.get(), 202, {}, new vydmDEXtoDSChoiceCol(&row, row.IndexForColumn("STATE"), {"Open", "Closed"}));
    cellState->ImplControl()->SetAllowEntry(false);
    cellCode = new vydmDBComboBox(grid.get(), 203, {}, RowColumn("CODE"), NewList(grid.get()));
    cellGroup = new vydmDBComboBox(grid.get(), 204, {}, RowColumn("GROUP"), NewList(grid.get()));
    for (vydmDBComboBox* combo : {cellCode, cellGroup}) combo->ImplControl()->SetDisplayColumn("CODE");
    cellGroup->ImplControl()->SetAllowEntry(false);
    cellDue = new vydmCalendarCombo(grid.get(), 205, {}, RowColumn("DUE"));
    cellNote = new vydmMultiLineEditCombo(grid.get(), 206, {}, RowColumn("NOTE"), 60);
    CWnd* cells[] = {cellKind, cellState, cellCode, cellGroup, cellDue, cellNote};
    // Pairs control and column name by index. This is what lets CellField ask the grid for column
    // indexOf("GROUP"), which is 3, and get `cellGroup`.
    for (int column = 0; column < kDropColumns.size(); ++column) {
      grid->AddColumn(cells[column], vydmGridColAttribs(kDropColumns[column], 8, 12, 32512, 0x241, 0xFFFFFF));
    }
  }

  // Tells whether the keyboard is in the control: on its own window or on a widget inside it. No
  // focus at all, or a hidden window, counts as no. isAncestorOf stops at window borders, so focus
  // in a separate top-level popup does not count either.
  static bool Holds(CWnd* control) {
    QWidget* focus = user::FocusWidget();
    QWidget* window = control->GetSafeHwnd();
    return focus && window->isVisible() && (focus == window || window->isAncestorOf(focus));
  }
  QTableView* View() const { return grid->ImplWindow(); }
  // Clicks the column's cell on the row in focus, or on row 0 when no row has it. visualRect
  // answers in the viewport's coordinates, so the click must go to the viewport and not to the
  // view.
  void ClickCell(const QString& column) {
    const QModelIndex cell = View()->model()->index(row.HasFocusRow() ? row.FocusRow() : 0,
                                                    static_cast<int>(kDropColumns.indexOf(column)));
    user::Click(View()->viewport(), View()->visualRect(cell).center());
  }
  // Reads the row source and not the control's text, so a cell's value is judged by what has
  // reached the row.
  QString Held(const QString& column) const { return row.NewValueAsString(row.IndexForColumn(column)); }

  // A field of the form, reached with a click on its edit (a list box:
  // on itself, which opens no list in a box that takes typing).
  static Field FormField(const char* name, Field::Kind kind, CWnd* control, QWidget* clicked,
                         std::function<bool()> open, std::function<QString()> value) {
    // The braces fill the Field by position: how to reach it, whether it has the keyboard, whether
    // it is open, its value, and last whether it is in a grid cell. The callbacks keep bare
    // pointers and are asked anew at each call, so the controls must outlive the Field.
    return WithRowsOf(control, {name, kind, [clicked] { user::Click(clicked); }, [control] { return Holds(control); },
                                std::move(open), std::move(value), false});
  }
  // The control is looked up at once, so the grid must have its columns by then. The click is
  // worked out at each call and follows the row in focus; a test that needs a fixed row replaces
  // `reach`.
  Field CellField(const char* column, Field::Kind kind, std::function<bool()> open) {
    CWnd* control = grid->ColumnControl(static_cast<int>(kDropColumns.indexOf(column)));
    return WithRowsOf(control, {column, kind, [this, column] { ClickCell(column); },
                                [control] { return Holds(control); }, std::move(open),
                                [this, column] { return Held(column); }, true});
  }
  // A list's rows and the row its open list is on, as the table reads them
  // of every control of the library.
  static Field WithRowsOf(CWnd* control, Field field) {
    // Copies just the two row callbacks from the shared description; the caller's own ways to
    // reach, open and read the field stay as given.
    const Field shared = user::FormDropDown(control, field.name);
    field.rows = shared.rows;
    field.onRow = shared.onRow;
    return field;
  }
  static std::function<bool()> ListShown(QComboBox* box) {
    return [box] { return box->view()->isVisible(); };
  }

  // Declaration order matters here too: the window and the sources come before the lists, fields
  // and grid that refer to them, so they are destroyed after them.
  QWidget window;
  CWnd windowWnd;
  vydmStringMemDataSource form{0, kDropColumns, {}, "form"};
  vydmStringMemDataSource row{0, kDropColumns, {}, "row"};
  std::vector<std::unique_ptr<DropCodes>> lists;
  std::vector<std::unique_ptr<CWnd>> formFields;
  vydmDropDownList* typedList = nullptr;
  vydmDropDownList* closedList = nullptr;
  vydmDBComboBox* typedCode = nullptr;
  vydmDBComboBox* closedCode = nullptr;
  vydmCalendarCombo* due = nullptr;
  vydmMultiLineEditCombo* note = nullptr;
  std::unique_ptr<vydmGridWnd> grid;
  vydmCustomListDropdownCtrl* cellKind = nullptr;
  vydmCustomListDropdownCtrl* cellState = nullptr;
  vydmDBComboBox* cellCode = nullptr;
  vydmDBComboBox* cellGroup = nullptr;
  vydmCalendarCombo* cellDue = nullptr;
  vydmMultiLineEditCombo* cellNote = nullptr;
};

TEST_F(DropDownKeysTest, EveryKindOfDropDownInAFormOpensAndClosesFromTheKeyboard) {
  const Field fields[] = {
      FormField("an editable list", Field::List, typedList, typedList->ImplWindow()->lineEdit(),
                ListShown(typedList->ImplWindow()), [this] { return typedList->Text(); }),
      FormField("a list-only list", Field::ClosedList, closedList, closedList->ImplWindow()->lineEdit(),
                ListShown(closedList->ImplWindow()), [this] { return closedList->Text(); }),
      FormField("a look-up that takes typing", Field::List, typedCode, typedCode->Edit(),
                [this] { return typedCode->IsDroppedDown(); }, [this] { return typedCode->CtrlValue(); }),
      FormField("a look-up that takes none", Field::ClosedList, closedCode, closedCode->Edit(),
                [this] { return closedCode->IsDroppedDown(); }, [this] { return closedCode->CtrlValue(); }),
      FormField("a date", Field::Calendar, due, due->Edit(), [this] { return due->IsDroppedDown(); },
                [this] { return due->Text(); }),
      FormField("a text of several lines", Field::Box, note, note->Edit(), [this] { return note->IsDroppedDown(); },
                [this] { return note->Text(); }),
  };
  for (const Field& field : fields) user::ExpectDropDownKeys(field);
  // A look-up that takes no typing takes a row of its list only.
  const QString picked = closedCode->CtrlValue();
  user::Click(closedCode->Edit());
  user::Type("Z");
  EXPECT_EQ(closedCode->CtrlValue(), picked);
  EXPECT_TRUE(vytest::SaveScreenshot(&window, "dropdown-keys-form.png"));
}

TEST_F(DropDownKeysTest, EveryKindOfDropDownInAGridCellOpensAndClosesFromTheKeyboard) {
  const Field fields[] = {
      CellField("KIND", Field::List, ListShown(cellKind->ImplWindow())),
      CellField("STATE", Field::ClosedList, ListShown(cellState->ImplWindow())),
      CellField("CODE", Field::List, [this] { return cellCode->IsDroppedDown(); }),
      CellField("GROUP", Field::ClosedList, [this] { return cellGroup->IsDroppedDown(); }),
      CellField("DUE", Field::Calendar, [this] { return cellDue->IsDroppedDown(); }),
      CellField("NOTE", Field::Box, [this] { return cellNote->IsDroppedDown(); }),
  };
  for (const Field& field : fields) user::ExpectDropDownKeys(field);
  // Down in a cell that takes typing still moves on to the next row.
  ClickCell("CODE");
  // The keyboard must be in the cell before Down is sent, or the key would go elsewhere. The row
  // expected next is 1, so the click has to land on row 0, the row that SetUp moved to.
  ASSERT_TRUE(user::WaitFor([this] { return Holds(cellCode); }));
  user::Key(Qt::Key_Down);
  EXPECT_EQ(row.FocusRow(), 1);
  EXPECT_TRUE(vytest::SaveScreenshot(&window, "dropdown-keys-grid.png"));
}

// Every kind of list, in a form and in a grid cell, opens on the field's
// value, or on its first item when the field is empty (also where its blank
// choice is its last item): the first Down goes to the item after it, and
// Return takes that one.
TEST_F(DropDownKeysTest, EveryListOpensOnItsValueOrOnItsFirstItemWhenEmpty) {
  row.AppendRow({"", "", "", "", "", ""});  // row 2: every list empty
  const auto formList = [](vydmDropDownList* list, const char* value) {
    return [list, value] { list->SetText(QString::fromLatin1(value)); };
  };
  // A look-up gets its value through the form's source, which it shows by its column, whereas
  // `formList` sets the text on the control itself.
  const auto formLookUp = [this](const char* column, const char* value) {
    return [this, column, value] { form.SetNewValue(form.IndexForColumn(column), QString::fromLatin1(value)); };
  };
  // `field` is a maker and not a finished Field, so each case builds its own after `hold` has run.
  // `opensOn` is the row expected when the list opens, `taken` the value after one Down and
  // Return.
  struct Case {
    const char* name;
    std::function<Field()> field;
    std::function<void()> hold;  // gives the field its value
    const char* opensOn;
    const char* taken;
  };
  const auto formCase = [](const char* name, std::function<Field()> field, std::function<void()> hold,
                           const char* opensOn, const char* taken) {
    return Case{name, std::move(field), std::move(hold), opensOn, taken};
  };
  const auto typed = [this] {
    return FormField("an editable list", Field::List, typedList, typedList->ImplWindow()->lineEdit(),
                     ListShown(typedList->ImplWindow()), [this] { return typedList->Text(); });
  };
  const auto closed = [this] {
    return FormField("a list-only list", Field::ClosedList, closedList, closedList->ImplWindow()->lineEdit(),
                     ListShown(closedList->ImplWindow()), [this] { return closedList->Text(); });
  };
  const auto typedLookUp = [this] {
    return FormField("a look-up that takes typing", Field::List, typedCode, typedCode->Edit(),
                     [this] { return typedCode->IsDroppedDown(); }, [this] { return typedCode->CtrlValue(); });
  };
  const auto closedLookUp = [this] {
    return FormField("a look-up that takes none", Field::ClosedList, closedCode, closedCode->Edit(),
                     [this] { return closedCode->IsDroppedDown(); }, [this] { return closedCode->CtrlValue(); });
  };
  // The cell of a column on row `at`, reached with a click on it.
  const auto cell = [this](const char* column, Field::Kind kind, int at) {
    // Serves the four list columns, KIND, STATE, CODE and GROUP. The second cast is used
    // unchecked, so a DUE or NOTE cell would give a null pointer here.
    return [this, column, kind, at] {
      CWnd* control = grid->ColumnControl(static_cast<int>(kDropColumns.indexOf(column)));
      std::function<bool()> open = [control] {
        if (auto* combo = dynamic_cast<vydmDBComboBox*>(control)) return combo->IsDroppedDown();
        return dynamic_cast<vydmCustomListDropdownCtrl*>(control)->ImplWindow()->view()->isVisible();
      };
      Field field = CellField(column, kind, open);
      // Replaces the click that follows the focused row, since each case names the row whose value
      // it needs: 1 for the filled cells, 2 for the empty ones.
      field.reach = [this, column, at] {
        const QModelIndex cell = View()->model()->index(at, static_cast<int>(kDropColumns.indexOf(column)));
        user::Click(View()->viewport(), View()->visualRect(cell).center());
      };
      return field;
    };
  };
  const auto nothing = [] {};
  // Each `taken` is the item after `opensOn`. The form's lists run Open, Pending, Closed, so
  // Pending leads to Closed, and "Draft", which is not listed, falls back to Open and leads to
  // Pending. KIND runs Open, Closed, blank, so a cell on Closed ends up empty. The grid cases do
  // nothing in `hold`, as their rows already carry the values.
  const Case cases[] = {
      formCase("an empty editable list", typed, formList(typedList, ""), "Open", "Pending"),
      formCase("an editable list on Pending", typed, formList(typedList, "Pending"), "Pending", "Closed"),
      formCase("an empty list-only list", closed, formList(closedList, ""), "Open", "Pending"),
      formCase("a list-only list on Pending", closed, formList(closedList, "Pending"), "Pending", "Closed"),
      formCase("a list-only list on a text it does not list", closed, formList(closedList, "Draft"), "Open",
               "Pending"),
      formCase("an empty look-up that takes typing", typedLookUp, formLookUp("CODE", ""), "A-1", "B-2"),
      formCase("a look-up that takes typing on B-2", typedLookUp, formLookUp("CODE", "B-2"), "B-2", "C-3"),
      formCase("an empty look-up that takes none", closedLookUp, formLookUp("GROUP", ""), "A-1", "B-2"),
      formCase("a look-up that takes none on B-2", closedLookUp, formLookUp("GROUP", "B-2"), "B-2", "C-3"),
      {"an empty list cell with a blank choice last", cell("KIND", Field::List, 2), nothing, "Open", "Closed"},
      {"a list cell on Closed", cell("KIND", Field::List, 1), nothing, "Closed", ""},
      {"an empty list-only cell", cell("STATE", Field::ClosedList, 2), nothing, "Open", "Closed"},
      {"an empty look-up cell that takes typing", cell("CODE", Field::List, 2), nothing, "A-1", "B-2"},
      {"a look-up cell that takes typing on B-2", cell("CODE", Field::List, 1), nothing, "B-2", "C-3"},
      {"an empty look-up cell that takes none", cell("GROUP", Field::ClosedList, 2), nothing, "A-1", "B-2"},
      {"a look-up cell that takes none on B-2", cell("GROUP", Field::ClosedList, 1), nothing, "B-2", "C-3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.hold();
    const Field field = c.field();
    field.reach();
    ASSERT_TRUE(user::WaitFor(field.focused)) << "the keys are in " << user::Describe(user::FocusWidget());
    user::Key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(user::WaitFor(field.open)) << "Alt+Down opens no list";
    // Checked before any further key, because the next Down moves off this row. A mismatch is
    // reported and the case goes on, while a list that never opens ends the test.
    EXPECT_TRUE(user::WaitFor([&] { return field.onRow() == QLatin1String(c.opensOn); }))
        << "the list opened on \"" << field.onRow().toStdString() << "\"";
    user::Key(Qt::Key_Down);
    user::Key(Qt::Key_Return);
    ASSERT_TRUE(user::WaitFor([&] { return !field.open(); })) << "Return does not close the list";
    EXPECT_EQ(field.value(), QLatin1String(c.taken));
    // Done after the value is checked, as it undoes the choice. Without it the edit would still be
    // pending when the next case clicks another cell.
    if (field.inGridCell) user::Key(Qt::Key_Escape);  // the cell's edit taken back
  }
}

}  // namespace

// The multi-contact combo as the cell editor of a grid, driven by keys and
// clicks offscreen over a real address book: names typed and completed,
// a name that is no contact keeping the cell, the List Contacts button,
// the multi-line view of a long list, the clipboard's contact format, and
// values put by the program.

#include "core/contacts/contactclipboard.h"
#include "core/contacts/multicontacteditimpl.h"
#include "core/contacts/qzcontactcombodataset.h"
#include "core/contacts/qzmulticontacteditcombo.h"
#include "core/contacts/selectnewcontacttype.h"
#include "core/contacts/xmldocuments.h"
#include "lookupsfixture.h"
#include "mfc/hostservices.h"
#include "vydm/exchange.h"
#include "vydm/grid.h"
#include "vydm/stringmem.h"
#include "vydm/vywin.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QAbstractItemView>
#include <QTimer>

#include <optional>
#include <vector>

namespace {

using lookupstest::LookupsTest;

// Builds contacts XML in the order given, for comparing whole strings. Names go in as they are:
// "Ann Lee;" with its semicolon gives another value than "Ann Lee", which the clipboard checks
// depend on.
QString Contacts(std::initializer_list<std::pair<QString, QString>> contacts) {
  CContactsXML xml;
  xml.LoadXML({});
  for (const auto& [id, name] : contacts) xml.AddContact(id, name);
  return *xml.GetXML();
}

// Index of CC in the data source, shared by the grid column, the combo's proxy and the tests'
// reads. It must follow the order of the names given to source.
constexpr int kCcColumn = 1;

// Runs the combo inside a real grid over an in-memory source. A test enters a cell, types or
// clicks, and leaves the cell: leaving checks the text, resolves its names and puts the XML in the
// source's pending value, and moving to another row writes the row. Row 0 starts with two contacts
// and row 1 with none.
class MultiContactEditComboTest : public LookupsTest {
 protected:
  void SetUp() override {
    LookupsTest::SetUp();
    LoadContacts(lookupstest::kStandardContacts);
    dataSet = std::make_unique<qzContactComboDataSet>(task, true, 0);
    source.AppendRow({"Footings", Contacts({{"P-1", "Ann Lee"}, {"P-2", "Bob Ray"}})});
    source.AppendRow({"Roof", QString()});
    source.SetFocus(0);
    form.resize(420, 200);
    formWnd.Attach(&form);
    grid = std::make_unique<vydmGridWnd>(&formWnd, 900, vydmControlAttribs(5, 5, 400, 180),
                                         vydmGridAttribs(GRID_DISTWHITESPACE, COLS_HDR | COLS_RESIZE), &source);
    grid->AddColumn(nullptr, vydmGridColAttribs(QStringLiteral("Subject"), 0, 10, 0));
    // The grid owns the combo once the column is added, so the fixture keeps a plain pointer that
    // is valid only until the grid is reset.
    combo = new qzMultiContactEditCombo(grid.get(), 901, 902, vydmControlAttribs(0, 0, 200, 24),
                                        vydmDEXProxy(&source, kCcColumn), 200, *dataSet);
    grid->AddColumn(combo, vydmGridColAttribs(QStringLiteral("Cc"), 0, 30, kCcColumn));
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    grid->ImplWindow()->setFocus();
  }
  // The grid and its combo go first, while the data set and the form they use still exist. The
  // form is a member and not owned by formWnd, which therefore only detaches from it.
  void TearDown() override {
    grid.reset();  // and the combo it owns
    formWnd.Detach();
    dataSet.reset();
    LookupsTest::TearDown();
  }

  // Makes the Cc cell of a row the active cell.
  void EnterCell(int row) {
    // These assertions end only this helper; the calling test goes on after a failure here.
    ASSERT_TRUE(grid->MoveToRow(row));
    ASSERT_TRUE(grid->SetActiveCell(QStringLiteral("CC")));
    // Focus by Tab makes a QLineEdit select all its text, so typing then replaces the list. With
    // the view open the line is left alone, as it would take the keys from the view.
    if (!combo->IsDroppedDown() && !Line()->hasFocus()) Line()->setFocus(Qt::TabFocusReason);
  }
  QLineEdit* Line() const { return combo->Edit(); }
  QPlainTextEdit* View() const { return combo->Box(); }
  // The focused row can hold edits that are not written to the row yet, so its pending value is
  // read; other rows are read as stored.
  QString StoredCc(int row) const { return row == source.FocusRow() ? source.NewValueAsString(kCcColumn) : source.RowValue(row, kCcColumn); }
  // Answers the picker with the contacts of those names.
  void PickOnOpen(const QStringList& names) {
    // Must be set up before the click that opens the picker: the picker is modal, and the queued
    // call runs inside its event loop. Names are matched whole, and one that is not in the list is
    // passed over.
    QTimer::singleShot(0, &form, [this, names] {
      QWidget* dialog = QApplication::activeModalWidget();
      auto* list = dialog ? dialog->findChild<QListWidget*>() : nullptr;
      if (!list) return;
      pickerOpened = true;
      for (const QString& name : names)
        for (QListWidgetItem* item : list->findItems(name, Qt::MatchExactly)) item->setSelected(true);
      dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
  }

  vydmStringMemDataSource source{0, {"SUBJECT", "CC"}, {}, "items"};
  std::unique_ptr<qzContactComboDataSet> dataSet;
  QWidget form;
  CWnd formWnd;
  std::unique_ptr<vydmGridWnd> grid;
  qzMultiContactEditCombo* combo = nullptr;
  bool pickerOpened = false;
};

TEST_F(MultiContactEditComboTest, CellsShowNamesAndTypedNamesAreStoredWhenTheCellIsLeft) {
  EXPECT_EQ(grid->CellText(0, 1), "Ann Lee; Bob Ray; ");
  EXPECT_EQ(grid->CellText(1, 1), "");
  EnterCell(0);
  EXPECT_EQ(Line()->text(), "Ann Lee; Bob Ray; ");
  EXPECT_EQ(Line()->selectedText(), "Ann Lee; Bob Ray; ");
  EXPECT_FALSE(combo->IsDroppedDown());  // the list fits the line

  // Drops the selection made on entry; otherwise the first letter would replace the whole list.
  Line()->end(false);
  QTest::keyClicks(Line(), "cA");
  EXPECT_EQ(Line()->text(), "Ann Lee; Bob Ray; Carla Works");
  EXPECT_EQ(StoredCc(0), Contacts({{"P-1", "Ann Lee"}, {"P-2", "Bob Ray"}}));  // not before the cell is left
  // Leaving resolves the completed name without a semicolon being typed and adds the separator
  // itself.
  ASSERT_TRUE(grid->LeaveActiveCell());
  EXPECT_EQ(Line()->text(), "Ann Lee; Bob Ray; Carla Works; ");
  EXPECT_EQ(StoredCc(0), Contacts({{"P-1", "Ann Lee"}, {"P-2", "Bob Ray"}, {"C-1", "Carla Works"}}));
  EXPECT_EQ(combo->GetDSValueUnparsed(), StoredCc(0));

  // Backspace after the separator takes the last contact whole.
  Line()->end(false);
  // The first Backspace takes the blank after the last semicolon, the second takes "Carla Works;".
  QTest::keyClick(Line(), Qt::Key_Backspace);
  QTest::keyClick(Line(), Qt::Key_Backspace);
  EXPECT_EQ(Line()->text(), "Ann Lee; Bob Ray; ");
  ASSERT_TRUE(grid->MoveToRow(1));  // writes the cell and the row
  EXPECT_EQ(source.RowValue(0, kCcColumn), Contacts({{"P-1", "Ann Lee"}, {"P-2", "Bob Ray"}}));
  EXPECT_EQ(Line()->text(), "");
}

TEST_F(MultiContactEditComboTest, ANameThatIsNoContactKeepsTheCellWithTheNameSelected) {
  EnterCell(1);
  QTest::keyClicks(Line(), "ann lee;zed");
  EXPECT_EQ(Line()->text(), "Ann Lee; zed");
  bool asked = false;
  // Queued before the cell is left, because the question is modal and LeaveActiveCell returns only
  // after it is answered.
  QTimer::singleShot(0, &form, [&asked] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (auto* dialog = box ? dynamic_cast<SelectNewContactType*>(CWnd::FromHandlePermanent(box)) : nullptr) {
      asked = true;
      dialog->OnCancel();
    }
  });
  EXPECT_FALSE(grid->LeaveActiveCell());
  EXPECT_TRUE(asked);
  EXPECT_EQ(Line()->selectedText(), "zed");
  // Nothing is stored, not even the resolved "Ann Lee": one unresolved name holds back the whole
  // list.
  EXPECT_EQ(StoredCc(1), "");

  Line()->del();
  QTest::keyClicks(Line(), "bob ray");
  ASSERT_TRUE(grid->LeaveActiveCell());
  EXPECT_EQ(StoredCc(1), Contacts({{"P-1", "Ann Lee"}, {"P-2", "Bob Ray"}}));
}

TEST_F(MultiContactEditComboTest, TheListButtonTakesTheRightOfTheCellAndFillsItWithTheChosenContacts) {
  EnterCell(1);
  ASSERT_NE(combo->FindButton(), nullptr);
  QWidget* button = combo->FindButton()->GetSafeHwnd();
  EXPECT_EQ(combo->FindButton()->ToolTipText(), "List Contacts");
  const QRect cell = combo->GetSafeHwnd()->geometry();
  EXPECT_EQ(button->width(), qzMultiContactEditCombo::BtnWidth());
  // The point one width to the right of the button's left edge is its right edge; in the combo's
  // coordinates it must meet the right end of the cell.
  EXPECT_EQ(button->mapTo(combo->GetSafeHwnd(), QPoint(button->width(), 0)).x(), cell.width());
  EXPECT_EQ(Line()->width(), cell.width() - qzMultiContactEditCombo::BtnWidth());

  PickOnOpen({"Ann Lee", "Carla Works"});
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(pickerOpened);
  EXPECT_EQ(Line()->text(), "Carla Works; Ann Lee; ");  // in the picker's order
  EXPECT_TRUE(combo->GetModify());
  ASSERT_TRUE(grid->LeaveActiveCell());
  EXPECT_EQ(StoredCc(1), Contacts({{"C-1", "Carla Works"}, {"P-1", "Ann Lee"}}));

  combo->SetReadOnly(true);
  EXPECT_FALSE(combo->FindButton()->IsWindowEnabled());
  QTest::keyClicks(Line(), "zz");
  EXPECT_EQ(Line()->text(), "Carla Works; Ann Lee; ");
  EXPECT_EQ(vydmGlobalData::StatusText(), "This field is read only.");
}

TEST_F(MultiContactEditComboTest, ALongListOpensInTheViewWhereTheSameKeysWork) {
  QString many;
  {
    CContactsXML xml;
    xml.LoadXML({});
    // Twelve contacts of 9 and 13 characters with their separators make 132, within the combo's
    // limit of 200 but wider than its line. The repeats must come back unmerged.
    for (int i = 0; i < 6; ++i) {
      xml.AddContact("P-1", "Ann Lee");
      xml.AddContact("C-1", "Carla Works");
    }
    many = *xml.GetXML();
  }
  // Goes to the pending value of row 0, which has the focus, and comes before the cell is entered,
  // since it is on entry that the view opens.
  source.SetNewValue(kCcColumn, many);
  EnterCell(0);
  ASSERT_TRUE(combo->IsDroppedDown());  // wider than the line
  EXPECT_EQ(View()->toPlainText(), Line()->text());
  EXPECT_GE(View()->width(), Line()->width());
  EXPECT_TRUE(LookupsTest::SaveScreenshot(&form, "MultiContactEditComboCell.png"));
  EXPECT_TRUE(LookupsTest::SaveScreenshot(View(), "MultiContactEditComboView.png"));

  // Typing in the view completes, and the line follows.
  View()->moveCursor(QTextCursor::End);
  QTest::keyClicks(View(), "bo");
  EXPECT_TRUE(View()->toPlainText().endsWith("Carla Works; Bob Ray"));
  EXPECT_EQ(Line()->text(), View()->toPlainText());
  EXPECT_TRUE(combo->GetModify());
  // Backspace after a separator takes the contact whole.
  QTest::keyClick(View(), Qt::Key_Semicolon);
  QTest::keyClick(View(), Qt::Key_Backspace);
  QTest::keyClick(View(), Qt::Key_Backspace);
  EXPECT_TRUE(Line()->text().endsWith("Carla Works; ")) << Line()->text().toStdString();

  // Enter closes the view and checks the text in the line.
  QTest::keyClick(View(), Qt::Key_Return);
  EXPECT_FALSE(combo->IsDroppedDown());
  ASSERT_TRUE(grid->LeaveActiveCell());
  // The contact added in the view was taken out again, so the value is back to the twelve.
  EXPECT_EQ(StoredCc(0), many);

  // Alt+Up opens the view from the line, Esc closes it.
  QTest::keyClick(Line(), Qt::Key_Up, Qt::AltModifier);
  EXPECT_TRUE(combo->IsDroppedDown());
  QTest::keyClick(View(), Qt::Key_Escape);
  EXPECT_FALSE(combo->IsDroppedDown());
  EXPECT_EQ(source.FocusRow(), 0);
}

// F4 and Alt+Down open the list of the contacts: on the one the word being
// typed begins, else on the first.  Return takes the contact it is on in
// the word's place, Escape leaves the line as it was, and either way the
// line has the keys again, in its row.
TEST_F(MultiContactEditComboTest, TheListOfContactsOpensOnTheWordTypedAndTakesAContactInItsPlace) {
  // A takenRow of 0 or more is a row of the list, and -2 stands for the row of "Bob Ray", known
  // only once the list is read. In the first case the list opens on row 0 and Down moves to 1; in
  // the second, Return takes the row the list opened on.
  const struct {
    const char* what;
    Qt::Key open;
    Qt::KeyboardModifiers modifiers;
    const char* typed;
    std::vector<Qt::Key> keys;  // in the open list
    int takenRow;               // -1: the line keeps what was typed
  } cases[] = {
      {"an empty line, Down and Return", Qt::Key_F4, Qt::NoModifier, "", {Qt::Key_Down, Qt::Key_Return}, 1},
      {"a word begun, Return", Qt::Key_Down, Qt::AltModifier, "bo", {Qt::Key_Return}, -2},
      {"a word begun, Down and Escape", Qt::Key_F4, Qt::NoModifier, "bo", {Qt::Key_Down, Qt::Key_Escape}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EnterCell(1);
    Line()->clear();
    QTest::keyClicks(Line(), c.typed);
    // Holds the completed text, not the keys: "bo" has become "Bob Ray" by now, and that is what
    // Escape must leave.
    const QString typed = Line()->text();
    QTest::keyClick(Line(), c.open, c.modifiers);
    QAbstractItemView* list = combo->ChoiceList();
    ASSERT_TRUE(list && list->isVisible()) << "no list of contacts opened";
    QStringList rows;
    for (int row = 0; row < list->model()->rowCount(); ++row) rows << list->model()->index(row, 0).data().toString();
    EXPECT_TRUE(rows.contains("Ann Lee") && rows.contains("Bob Ray") && rows.contains("Carla Works"))
        << rows.join(", ").toStdString();
    const int begun = static_cast<int>(rows.indexOf("Bob Ray"));
    EXPECT_EQ(list->currentIndex().row(), *c.typed ? begun : 0);
    for (const Qt::Key key : c.keys) QTest::keyClick(list, key);
    EXPECT_FALSE(list->isVisible());
    const int taken = c.takenRow == -2 ? begun : c.takenRow;
    // The taken name replaces the begun word, so the line holds one contact and its separator, not
    // "Bob Ray" twice.
    EXPECT_EQ(Line()->text(), taken >= 0 ? rows.value(taken) + "; " : typed);
    EXPECT_TRUE(Line()->hasFocus());
    EXPECT_EQ(source.FocusRow(), 1);
  }
}

TEST_F(MultiContactEditComboTest, ContactsCopiedFromOneCellPasteIntoAnotherAsContacts) {
  EnterCell(0);
  Line()->setSelection(2, 3);  // inside "Ann Lee;"
  QTest::keyClick(Line(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(qzContactClipboard::Text(), "Ann Lee;");
  EXPECT_EQ(qzContactClipboard::ContactsXML(), Contacts({{"P-1", "Ann Lee;"}}));  // the copied form

  EnterCell(1);
  QTest::keyClick(Line(), Qt::Key_V, Qt::ControlModifier);
  // The pasted name came with its semicolon; the line shows the semicolon once, followed by a
  // blank, and the stored name has none.
  EXPECT_EQ(Line()->text(), "Ann Lee; ");
  ASSERT_TRUE(grid->LeaveActiveCell());
  EXPECT_EQ(StoredCc(1), Contacts({{"P-1", "Ann Lee"}}));

  // Text that is no contact copies as plain text, in the view too.
  Line()->end(false);
  QTest::keyClicks(Line(), "walt");
  QTest::keyClick(Line(), Qt::Key_Up, Qt::AltModifier);
  ASSERT_TRUE(combo->IsDroppedDown());
  // SetSel takes start and end, unlike setSelection on the line, which takes start and length.
  // "Ann Lee; " fills 0 to 9, so "walt" is 9 to 13.
  combo->ViewWindow()->SetSel(9, 13);
  QTest::keyClick(View(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "walt");
  QTest::keyClick(View(), Qt::Key_Escape);
  EXPECT_EQ(Line()->selectedText(), "walt");
}

TEST_F(MultiContactEditComboTest, AValueTheProgramPutsIsStoredUnlessTheApplicationKeepsIt) {
  bool keep = true;
  std::vector<qzMultiContactEditCombo::Notification> heard;
  // Returning true for kStoringProgramValue tells the combo that the application keeps the value,
  // so it is not stored; other notifications get false and are only recorded.
  combo->SetNotificationHandler([&](qzMultiContactEditCombo::Notification notification) {
    heard.push_back(notification);
    return notification == qzMultiContactEditCombo::kStoringProgramValue && keep;
  });
  const QString carla = Contacts({{"C-1", "Carla Works"}});
  // No cell has been entered yet; the value is meant for row 0, where SetUp left the source's
  // focus.
  combo->SetNewValue(carla);
  EXPECT_EQ(StoredCc(0), Contacts({{"P-1", "Ann Lee"}, {"P-2", "Bob Ray"}}));
  keep = false;
  combo->SetNewValue(carla);
  EXPECT_EQ(StoredCc(0), carla);
  EXPECT_EQ(Line()->text(), "Carla Works; ");

  EnterCell(0);
  ASSERT_TRUE(grid->MoveToRow(1));
  EXPECT_NE(std::find(heard.begin(), heard.end(), qzMultiContactEditCombo::kShownInGrid), heard.end());
  EXPECT_EQ(combo->GetDSValue(0), "Carla Works; ");
}

TEST_F(MultiContactEditComboTest, CellsShowTheFirstLineAndTheValueIsCutToTheLimit) {
  // The name holds a line break; the cell shows what comes before it, without the separator that
  // would follow the whole name.
  EXPECT_EQ(combo->CellText(Contacts({{"P-9", "Two\r\nlines"}})), "Two");
  qzMultiContactEditCombo small(grid.get(), 903, 0, vydmControlAttribs(0, 0, 200, 24), vydmDEXProxy(&source, kCcColumn),
                                8, *dataSet);
  EXPECT_EQ(small.FindButton(), nullptr);
  // Lifts the line's own limit so that setText keeps the long text and the cut is CtrlValue's.
  // With a limit of 8, "Ann Lee; Bob" keeps "Ann Lee;". In the text with a line break the eighth
  // character would be the carriage return, so the value ends before it at "Ann Lee".
  small.Edit()->setMaxLength(32767);
  for (const auto& [text, kept] : std::vector<std::pair<QString, QString>>{
           {"Ann Lee; Bob", "Ann Lee;"}, {"Ann Lee\r\nBob", "Ann Lee"}, {"Ann", "Ann"}}) {
    small.Edit()->setText(text);
    EXPECT_EQ(small.CtrlValue(), kept) << text.toStdString();
  }
}

TEST_F(MultiContactEditComboTest, TheFieldServesTheHostsEditActionsWhileItHasTheFocus) {
  vyHostEditActions& actions = vyHostEditActions::Instance();
  EnterCell(0);  // the whole list selected
  ASSERT_EQ(actions.Server(), combo);
  EXPECT_TRUE(actions.IsEnabled(vyEDIT_CUT));
  EXPECT_TRUE(actions.IsEnabled(vyEDIT_COPY));
  EXPECT_EQ(actions.IsEnabled(vyEDIT_UNDO), Line()->isUndoAvailable());
  EXPECT_EQ(actions.IsEnabled(vyEDIT_REDO), Line()->isUndoAvailable());

  // Positions 10 and 11 are the "ob" of "Bob Ray;", which begins at 9.
  Line()->setSelection(10, 2);  // inside "Bob Ray;": the contact goes whole
  ASSERT_TRUE(actions.Run(vyEDIT_COPY));
  EXPECT_EQ(qzContactClipboard::ContactsXML(), Contacts({{"P-2", "Bob Ray;"}}));
  // Without a selection, cut is disabled and running a copy returns false.
  Line()->deselect();
  EXPECT_FALSE(actions.IsEnabled(vyEDIT_CUT));
  EXPECT_FALSE(actions.Run(vyEDIT_COPY));
  Line()->setSelection(10, 2);
  ASSERT_TRUE(actions.Run(vyEDIT_CUT));
  EXPECT_FALSE(Line()->text().contains("Bob"));
  ASSERT_TRUE(grid->LeaveActiveCell());
  EXPECT_EQ(StoredCc(0), Contacts({{"P-1", "Ann Lee"}}));

  EnterCell(1);
  ASSERT_TRUE(actions.IsEnabled(vyEDIT_PASTE));  // the clipboard holds text
  ASSERT_TRUE(actions.Run(vyEDIT_PASTE));
  EXPECT_EQ(Line()->text(), "Bob Ray; ");
  ASSERT_TRUE(grid->LeaveActiveCell());
  EXPECT_EQ(StoredCc(1), Contacts({{"P-2", "Bob Ray"}}));

  // The focus leaves the field: no action is served.
  QLineEdit elsewhere(&form);
  elsewhere.show();
  elsewhere.setFocus();
  EXPECT_EQ(actions.Server(), nullptr);
  EXPECT_FALSE(actions.IsLinked(vyEDIT_PASTE));
  EXPECT_FALSE(actions.Run(vyEDIT_PASTE));
}

TEST_F(MultiContactEditComboTest, TheCheckOnLeavingIsToldToTheHostsMainWindow) {
  // The host's main window hears the checks (and takes the refusals while `taken`).
  struct MainWindow : CWnd {
    MainWindow() {
      Attach(&window);
      // The notice is copied, so the test can read it after the message is handled. A null pointer
      // means the check passed and is kept as an empty entry. The returned value tells the combo
      // whether the host takes the refusal: with 1 the combo shows nothing, with 0 it shows the
      // message itself.
      OnMessage(vyWM_EDIT_VALIDATION, [this](WPARAM, LPARAM notice) -> LRESULT {
        told.push_back(notice ? std::optional(*reinterpret_cast<const vyEditValidationNotice*>(notice)) : std::nullopt);
        return taken;
      });
    }
    // The destructor body runs before the members go, so the wrapper lets go of window while it
    // still exists.
    ~MainWindow() override { Detach(); }
    QWidget window;
    std::vector<std::optional<vyEditValidationNotice>> told;
    LRESULT taken = 1;
  } host;
  auto& told = host.told;
  LRESULT& taken = host.taken;
  AfxSetMainWnd(&host);

  EnterCell(1);
  QTest::keyClicks(Line(), "ann lee;zed");
  QTimer::singleShot(0, &form, [] {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (auto* dialog = box ? dynamic_cast<SelectNewContactType*>(CWnd::FromHandlePermanent(box)) : nullptr)
      dialog->OnCancel();
  });
  EXPECT_FALSE(grid->LeaveActiveCell());
  ASSERT_EQ(told.size(), 1u);
  ASSERT_TRUE(told[0].has_value());
  // Offsets into the line, the end exclusive: "Ann Lee; " takes 0 to 9 and "zed" 9 to 12.
  EXPECT_EQ(told[0]->start, 9);  // "zed", which is no contact
  EXPECT_EQ(told[0]->end, 12);
  Line()->del();
  ASSERT_TRUE(grid->LeaveActiveCell());
  ASSERT_EQ(told.size(), 2u);
  EXPECT_FALSE(told[1].has_value());  // passed: no information

  // Too long for the field: the reason goes to the host, or is shown when
  // the host does not take it.
  qzMultiContactEditCombo small(grid.get(), 903, 0, vydmControlAttribs(0, 0, 200, 24), vydmDEXProxy(&source, kCcColumn),
                                12, *dataSet);
  small.Edit()->setMaxLength(32767);
  // The two names with their separators come to 18 characters against a limit of 12.
  small.SetNewValue(Contacts({{"P-1", "Ann Lee"}, {"P-2", "Bob Ray"}}));
  for (const LRESULT answer : {LRESULT(1), LRESULT(0)}) {
    taken = answer;
    // The text came from the program and not from typing, so the edited mark is set here before
    // each round. The sink is then emptied to count this round's messages only.
    small.SetModify(true);
    sink.messages.clear();
    EXPECT_FALSE(small.LeaveCell());
    ASSERT_TRUE(told.back().has_value());
    EXPECT_FALSE(told.back()->error.isEmpty());
    EXPECT_EQ(sink.messages.size(), answer ? 0 : 1);
  }
  // host ends with this test, so the main window must not go on pointing to it.
  AfxSetMainWnd(nullptr);
}

TEST_F(MultiContactEditComboTest, ThePopupModeAndAMinimizingParentKeepTheViewFromOpeningOnItsOwn) {
  CContactsXML xml;
  xml.LoadXML({});
  for (int i = 0; i < 6; ++i) xml.AddContact("C-1", "Carla Works");
  source.SetNewValue(kCcColumn, *xml.GetXML());
  // Set before the cell is entered, since that is when the view would open on its own.
  combo->SetMinimizingParent(true);
  EnterCell(0);
  EXPECT_FALSE(combo->IsDroppedDown());  // too long for the line, yet not opened
  QTest::keyClick(Line(), Qt::Key_Up, Qt::AltModifier);
  EXPECT_TRUE(combo->IsDroppedDown());  // asked for
  QTest::keyClick(View(), Qt::Key_Escape);
  combo->SetMinimizingParent(false);

  EXPECT_EQ(combo->PopupMode(), qzMultiContactEditCombo::kPopupOnEntry);
  // Stands on the form and not in the grid. Bit 2 of the last argument picks kPopupWhenAsked; the
  // grid's combo was built without that argument and has kPopupOnEntry.
  qzMultiContactEditCombo asked(&formWnd, 904, 0, vydmControlAttribs(5, 150, 120, 24), vydmDEXProxy(&source, kCcColumn),
                                200, *dataSet, 1u << 2);
  EXPECT_EQ(asked.PopupMode(), qzMultiContactEditCombo::kPopupWhenAsked);
  asked.GetSafeHwnd()->show();
  asked.Edit()->setFocus(Qt::TabFocusReason);
  EXPECT_FALSE(asked.IsDroppedDown());
  QTest::keyClick(asked.Edit(), Qt::Key_Up, Qt::AltModifier);
  EXPECT_TRUE(asked.IsDroppedDown());
}

TEST_F(MultiContactEditComboTest, TheAutomaticUpdateStoresOnlyAProgramsValueAndAUserIdJoinsItsCallBacks) {
  EnterCell(1);
  QTest::keyClicks(Line(), "bob ray");
  // The message returns 0 here, where nothing is stored, and again below, where the text is, so
  // only the source tells the two cases apart.
  EXPECT_EQ(combo->ImplWindow()->SendMessage(vyWM_VERIFY, 0, 0), 0);
  EXPECT_EQ(StoredCc(1), "");  // the user's text waits for the cell to be left
  const QString carla = Contacts({{"C-1", "Carla Works"}});
  // Once the program has put a value, the next verify stores the line as it stands, so "ann lee",
  // typed after it, is resolved and stored too.
  combo->SetNewValue(carla);
  Line()->end(false);
  QTest::keyClicks(Line(), "ann lee");
  EXPECT_EQ(combo->ImplWindow()->SendMessage(vyWM_VERIFY, 0, 0), 0);
  EXPECT_EQ(StoredCc(1), Contacts({{"C-1", "Carla Works"}, {"P-1", "Ann Lee"}}));

  vydmCallbackMgr callbacks;
  source.SetCallbacks(0, &callbacks, 0);
  int userChecks = 0;
  // Counts the validation calls for control id 950 and returns 0, which lets the cell be left. The
  // combo was built with id 901, so nothing is counted until it is given 950 and the callbacks.
  callbacks.SetCtlCallback(950, vydmCTL_EVT_VALIDATE, [&](vydmCallbackInfo*) { return ++userChecks, 0; });
  ASSERT_TRUE(grid->LeaveActiveCell());
  EXPECT_EQ(userChecks, 0);
  combo->SetUserID(950);
  combo->SetCallbacks(&callbacks);
  EnterCell(1);
  ASSERT_TRUE(grid->LeaveActiveCell());
  EXPECT_EQ(userChecks, 1);
  // callbacks is local, while the source lives until the fixture goes, so the source must give up
  // its pointer here.
  source.SetCallbacks(0, nullptr, 0);
}

}  // namespace

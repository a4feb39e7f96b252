// The property pages of the column designer: the checks of each page, the
// list page's items (duplicates, the 100-item cap, the automatic new row,
// moving, cancelling an edit) and the cost-code note.

#include "customlogs/listitemsdatasource.h"
#include "customlogs/listpropertiesdialog.h"
#include "customlogs/logcolumn.h"
#include "customlogs/logdesign.h"
#include "customlogs/logmessages.h"
#include "customlogs/logresources.h"
#include "customlogs/propertiesdlg.h"
#include "mfc/afxcmn.h"
#include "testsupport/scriptedsink.h"
#include "testsupport/testenv.h"
#include "vydm/controls.h"
#include "vydm/grid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A window that holds a page and records what the page posts to it.
class PageHost : public CWnd {
 public:
  // The host takes over a plain 420 by 260 Qt widget as its window, with no parent and WS_VISIBLE
  // set. Both handlers answer 0 and do nothing else, so a test sees what a page asked for without
  // any check being run in reply.
  PageHost() {
    auto* window = new QWidget;
    window->resize(420, 260);
    TakeWindow(window, nullptr, 0, WS_VISIBLE);
    for (UINT message : {kMsgValidateControl, kMsgCheckHeading}) {
      // The message is captured by value, so each of the two handlers records its own message
      // number next to the control id that arrives in WPARAM.
      OnMessage(message, [this, message](WPARAM id, LPARAM) -> LRESULT {
        posts.push_back({message, static_cast<UINT>(id)});
        return 0;
      });
    }
  }
  // Pairs of message and control id in order of arrival. Nothing empties the list between steps,
  // so a test clears it just before the step it measures.
  std::vector<std::pair<UINT, UINT>> posts;
};

// The cast gives null when the window behind the CWnd is not a QLineEdit. Callers use the result
// unchecked, so pass only edits that already have their window.
QLineEdit* Line(CWnd& edit) { return qobject_cast<QLineEdit*>(edit.GetSafeHwnd()); }

// Shared setup for the page tests: a sink that collects the messages raised, a host window and a
// design that supplies columns. Each test declares its page as a local, so the page is destroyed
// before the host and the design it was used with.
class PropertyPageTest : public ::testing::Test {
 protected:
  PropertyPageTest() : scope_(sink) {}
  template <class Page>
  void Make(Page& page) {
    // Lives until Make returns, so it is in scope while the page is created and first shown, but
    // not during the rest of the test.
    TallykitResources resources;
    // ASSERT_TRUE needs a function that returns void, so Make hands nothing back. A failure here
    // leaves Make only, not the test that called it.
    ASSERT_TRUE(page.CreatePage(&host));
    page.MoveWindow(host.GetClientRect());
    page.ShowWindow(SW_SHOW);
  }
  // A List column of these items, loaded into the page.
  LogColumn& LoadList(ListPropertiesDialog& page, std::initializer_list<const char*> items) {
    // The column comes from the fixture's design and is returned so that the test can store the
    // page back into the same column and compare its items.
    LogColumn* column = design.AddColumn();
    for (const char* item : items) column->List().AddItem(QString::fromLatin1(item));
    page.Load(*column);
    return *column;
  }
  // Types into the list page's current row, as a user does.
  static void Type(ListPropertiesDialog& page, const QString& text) {
    // Selecting everything first makes the typed text replace what the row held. Real key clicks
    // go through the edit's own input limits, and the result stays a pending edit until the test
    // commits it, moves on or cancels.
    QLineEdit* line = Line(*page.EditLine());
    line->selectAll();
    QTest::keyClicks(line, text);
  }

  vytest::ScriptedSink sink;
  PageHost host;
  LogDesign design{QStringLiteral("Site Diary"), nullptr};

 private:
  // Built from the sink, so it must be declared after it: members are constructed in order of
  // declaration and destroyed in reverse, which ends the scope while the sink still exists.
  hqmScopedMessageSink scope_;
};

// Each number page shows its label whole, the edit after it.
TEST_F(PropertyPageTest, ANumberPageShowsItsWholeLabelBeforeItsEdit) {
  TextPropertiesDlg text;
  NumberPropertiesDlg number;
  Make(text);
  Make(number);
  for (NumberEditPage* page : {static_cast<NumberEditPage*>(&text), static_cast<NumberEditPage*>(&number)}) {
    QWidget* label = page->GetDlgItem(1072)->GetSafeHwnd();
    // The size hint is the width the label's text asks for; a narrower label would cut it off.
    EXPECT_GE(label->width(), label->sizeHint().width()) << AfxWindowText(label).toStdString();
    // QRect::right() is the last column inside the label, so a strict "less than" means that label
    // and edit share no pixel column.
    EXPECT_LT(label->geometry().right(), page->Edit().GetSafeHwnd()->x()) << AfxWindowText(label).toStdString();
  }
  EXPECT_TRUE(vytest::SaveScreenshot(text.GetSafeHwnd(), "columndesigner-text.png"));
}

TEST_F(PropertyPageTest, MaximumCharactersPassFromOneTo250AndAnythingElseIsOutOfRange) {
  TextPropertiesDlg page;
  Make(page);
  LogColumn* column = design.AddColumn();
  column->Text().SetMaxCharacters(25);
  page.Load(*column);
  EXPECT_EQ(page.Edit().GetWindowText(), "25");
  // Load fills the edit without marking the page as modified; only a later change counts.
  EXPECT_FALSE(page.IsModified());
  const struct {
    const char* typed;
    // The cases stand on both sides of each limit (0 and 1, 250 and 251), with an empty edit and
    // the largest three-digit number, which are refused as well.
    bool passes;
  } cases[] = {{"0", false}, {"1", true}, {"250", true}, {"251", false}, {"", false}, {"999", false}};
  for (const auto& c : cases) {
    // Cleared for each case, so the sink holds this value's message alone and the comparison with
    // a single id works.
    sink.messages.clear();
    page.Edit().SetWindowText(QString::fromLatin1(c.typed));
    EXPECT_EQ(page.Validate(), c.passes) << c.typed;
    if (c.passes) {
      EXPECT_TRUE(sink.messages.isEmpty()) << c.typed;
      continue;
    }
    ASSERT_EQ(sink.Ids(), QList<UINT>{kMsgNumberOutOfRange}) << c.typed;
    EXPECT_EQ(sink.messages[0].majorHelpId, 605);
    EXPECT_EQ(sink.messages[0].minorHelpId, 203);
    // A refused value is neither corrected nor cleared. It is left selected, so the next key typed
    // replaces it.
    EXPECT_EQ(Line(page.Edit())->selectedText(), QString::fromLatin1(c.typed)) << "the value stays, selected";
  }
  page.Edit().SetWindowText(QStringLiteral("40"));
  page.Store(*column);
  EXPECT_EQ(column->Text().MaxCharacters(), 40);
  // Store writes the value to the column but does not reset the modified state.
  EXPECT_TRUE(page.IsModified());
}

TEST_F(PropertyPageTest, TheEditTakesThreeDigitsOnlyAndAStoredColumnKeepsItsWidth) {
  TextPropertiesDlg page;
  Make(page);
  LogColumn* column = design.AddColumn();
  page.Load(*column);
  Line(page.Edit())->clear();
  // The letters and the minus are dropped one by one while 1, 2 and 3 fill the edit; 4 and 5 then
  // find no room, which leaves "123".
  QTest::keyClicks(Line(page.Edit()), QStringLiteral("a1b2-345"));
  EXPECT_EQ(page.Edit().GetWindowText(), "123");
  EXPECT_TRUE(page.Edit().IsWindowEnabled());
  // A field name is what marks the column as stored. The edit is disabled when the page loads the
  // column again.
  column->SetFieldName(QStringLiteral("LOGT0001"));
  page.Load(*column);
  EXPECT_FALSE(page.Edit().IsWindowEnabled());
}

TEST_F(PropertyPageTest, LeavingTheEditAsksTheParentToValidateIt) {
  TextPropertiesDlg page;
  Make(page);
  // The host is shown and activated because Qt delivers focus changes to widgets of an active
  // window.
  host.GetSafeHwnd()->show();
  host.GetSafeHwnd()->activateWindow();
  LogColumn* column = design.AddColumn();
  page.Load(*column);
  QApplication::processEvents();
  // Drops whatever creating and loading the page posted, so that only the focus change below is
  // compared.
  host.posts.clear();
  page.Edit().SetFocus();
  QApplication::processEvents();
  // Focus moves from the edit to the host itself, which is what counts as leaving the edit. The
  // heading check must arrive before the request to validate.
  host.GetSafeHwnd()->setFocus();
  QApplication::processEvents();
  const std::vector<std::pair<UINT, UINT>> expected{{kMsgCheckHeading, kMaxCharactersEdit},
                                                    {kMsgValidateControl, kMaxCharactersEdit}};
  EXPECT_EQ(host.posts, expected);
}

TEST_F(PropertyPageTest, DecimalPlacesOfFifteenPassAndSixteenIsTooLarge) {
  NumberPropertiesDlg page;
  Make(page);
  LogColumn* column = design.AddColumn();
  column->Number().SetDecimalPlaces(2);
  // The column counts as stored here too, yet its edit stays enabled, unlike the width of a text
  // column.
  column->SetFieldName(QStringLiteral("LOGN0001"));
  page.Load(*column);
  EXPECT_EQ(page.Edit().GetWindowText(), "2");
  EXPECT_TRUE(page.Edit().IsWindowEnabled()) << "decimals of a stored column may change";
  page.Edit().SetWindowText(QStringLiteral("15"));
  EXPECT_TRUE(page.Validate());
  page.Edit().SetWindowText(QStringLiteral("16"));
  EXPECT_FALSE(page.Validate());
  // The single id also shows that 15 raised nothing, as the sink was not cleared in between. This
  // page reports its upper limit with another message than the text page does.
  EXPECT_EQ(sink.Ids(), QList<UINT>{kMsgNumberTooLarge});
  page.Edit().SetWindowText(QStringLiteral("4"));
  page.Store(*column);
  EXPECT_EQ(column->Number().DecimalPlaces(), 4);
}

TEST_F(PropertyPageTest, AListRefusesADuplicateItemButTakesTheSameTextInOtherCase) {
  ListPropertiesDialog page;
  Make(page);
  LogColumn* column = design.AddColumn();
  column->SetType(LogColumnType::List);
  column->List().AddItem(QStringLiteral("Open"));
  column->List().AddItem(QStringLiteral("Closed"));
  page.Load(*column);
  ListItemsDataSource& items = page.Items();
  EXPECT_EQ(items.NumRows(), 3) << "two items and the automatic new row";
  EXPECT_TRUE(items.IsAutomaticNewRow(2));

  ASSERT_TRUE(page.SelectRow(2));
  // Blanks around the text are trimmed before the comparison, so this equals row 0, and the
  // message quotes the trimmed "Open".
  Type(page, QStringLiteral("  Open "));
  EXPECT_FALSE(page.CommitPendingEdit());
  ASSERT_EQ(sink.Ids(), QList<UINT>{kMsgDuplicateItem});
  EXPECT_TRUE(sink.messages[0].body.startsWith(QStringLiteral("Open has already been used")));
  EXPECT_EQ(items.ItemCount(), 2);

  // The refused text is still in the row; Type selects and replaces it. Duplicates are compared
  // with case, so "open" differs from "Open" and becomes the third item, at row 2.
  Type(page, QStringLiteral("open"));
  EXPECT_TRUE(page.CommitPendingEdit());
  EXPECT_EQ(items.ItemCount(), 3);
  EXPECT_TRUE(items.IsAutomaticNewRow(3)) << "a new empty row follows the typed one";
  EXPECT_TRUE(page.IsModified());
  EXPECT_TRUE(page.Validate());
  page.Store(*column);
  EXPECT_EQ(column->List().Items(), (std::vector<QString>{"Open", "Closed", "open"}));
}

TEST_F(PropertyPageTest, AnItemHoldsAtMostTwentyCharacters) {
  ListPropertiesDialog page;
  Make(page);
  LogColumn* column = design.AddColumn();
  page.Load(*column);
  // No row is selected first: loading an empty list already leaves the edit on row 0, the
  // automatic new row. Of the 26 letters typed the first 20 remain, "a" to "t".
  Type(page, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
  ASSERT_TRUE(page.CommitPendingEdit());
  EXPECT_EQ(page.Items().RowText(0), "abcdefghijklmnopqrst");
}

TEST_F(PropertyPageTest, AFullListHasNoNewRowAndOffersNoInsert) {
  ListPropertiesDialog page;
  Make(page);
  LogColumn* column = design.AddColumn();
  // With 99 items the new row is the hundredth row, at index 99. Committing text there makes it a
  // real item, and at 100 items no further new row is added.
  for (int n = 1; n <= 99; ++n) column->List().AddItem(QStringLiteral("Item %1").arg(n));
  page.Load(*column);
  ASSERT_EQ(page.Items().NumRows(), 100);
  ASSERT_TRUE(page.SelectRow(99));
  Type(page, QStringLiteral("Item 100"));
  ASSERT_TRUE(page.CommitPendingEdit());
  EXPECT_EQ(page.Items().NumRows(), 100) << "the hundredth item takes the place of the new row";
  EXPECT_FALSE(page.Items().HasAutomaticNewRow());

  std::vector<CMenu::Item> shown;
  // Takes the place of the user at the popup menu: it keeps the entries for the checks below and
  // answers with Insert, although that entry is grayed.
  vyScopedMenuChooser chooser([&](const CMenu& menu) {
    shown = menu.Items();
    return UINT(ListPropertiesDialog::kInsertItem);
  });
  page.OnRowContextMenu(5, QPoint());
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].text, "&Insert Item");
  EXPECT_TRUE(shown[0].flags & MF_GRAYED);
  EXPECT_FALSE(shown[1].flags & MF_GRAYED) << "a real item may be deleted";
  EXPECT_EQ(shown[3].text, "&What's This?");
  EXPECT_EQ(page.Items().NumRows(), 100) << "a grayed insert does nothing";

  // Loading a full list also leaves the new row out.
  page.Store(*column);
  page.Load(*column);
  EXPECT_EQ(page.Items().NumRows(), 100);
  EXPECT_FALSE(page.Items().HasAutomaticNewRow());
}

TEST_F(PropertyPageTest, DeletingEveryItemLeavesAListWithoutItems) {
  ListPropertiesDialog page;
  Make(page);
  LogColumn* column = design.AddColumn();
  column->List().AddItem(QStringLiteral("Only"));
  page.Load(*column);
  std::vector<CMenu::Item> shown;
  vyScopedMenuChooser chooser([&](const CMenu& menu) {
    shown = menu.Items();
    return UINT(ListPropertiesDialog::kDeleteItem);
  });
  // Row 1 is the automatic new row behind the single item. The chooser answers Delete both times,
  // but here the entry is grayed and the item count stays 1; on row 0 the same answer removes the
  // item.
  page.OnRowContextMenu(1, QPoint());
  EXPECT_TRUE(shown[1].flags & MF_GRAYED) << "the automatic new row cannot be deleted";
  EXPECT_EQ(page.Items().ItemCount(), 1);
  page.OnRowContextMenu(0, QPoint());
  EXPECT_EQ(page.Items().ItemCount(), 0);
  EXPECT_TRUE(page.IsModified());
  // Deleting the last item is allowed; it is Validate that refuses a list with no items.
  EXPECT_FALSE(page.Validate());
  EXPECT_EQ(sink.Ids(), QList<UINT>{kMsgListItemsNotDefined});
}

TEST_F(PropertyPageTest, UpAndDownSwapItemsAndTheNewRowNeverMoves) {
  ListPropertiesDialog page;
  Make(page);
  LogColumn* column = &LoadList(page, {"A", "B", "C"});
  ASSERT_TRUE(page.SelectRow(0));
  EXPECT_TRUE(page.UpButton().IsWindowEnabled());
  EXPECT_TRUE(page.DownButton().IsWindowEnabled());
  // A, B, C becomes B, A, C and then B, C, A. The third MoveDown changes nothing, as only the new
  // row follows, and MoveUp then gives B, A, C.
  page.MoveDown();
  page.MoveDown();
  EXPECT_EQ(page.Items().FocusRow(), 2) << "the cursor moves with the item";
  EXPECT_FALSE(page.DownButton().IsWindowEnabled()) << "the new row is next";
  page.MoveDown();
  EXPECT_EQ(page.Items().FocusRow(), 2);
  page.MoveUp();
  page.Store(*column);
  EXPECT_EQ(column->List().Items(), (std::vector<QString>{"B", "A", "C"}));
  ASSERT_TRUE(page.SelectRow(3));
  EXPECT_FALSE(page.UpButton().IsWindowEnabled());
}

// An inserted item left empty goes when the user moves on (Down), and the
// focus stays on the item moved to, which now stands one row higher.
TEST_F(PropertyPageTest, AnEmptyItemLeftGoesAndTheFocusStaysOnTheItemMovedTo) {
  ListPropertiesDialog page;
  Make(page);
  LoadList(page, {"A", "B"});
  vyScopedMenuChooser chooser([](const CMenu&) { return UINT(ListPropertiesDialog::kInsertItem); });
  // Inserting at row 1 gives A, an empty item, B and the new row. Moving to row 2 aims at B; the
  // empty item is dropped on the way, so B ends at row 1 with the focus still on it.
  page.OnRowContextMenu(1, QPoint());
  ASSERT_EQ(page.Items().RowText(1), "");
  ASSERT_TRUE(page.Grid()->MoveToRow(2));
  EXPECT_EQ(page.Items().NumRows(), 3) << "A, B and the new row";
  EXPECT_EQ(page.Items().FocusRow(), 1);
  EXPECT_EQ(page.Items().RowText(page.Items().FocusRow()), "B");
}

// An item the user blanks goes when the grid takes the row (Tab); the item
// after it keeps its text.
TEST_F(PropertyPageTest, ABlankedItemGoesAndTheNextKeepsItsText) {
  ListPropertiesDialog page;
  Make(page);
  LogColumn& column = LoadList(page, {"A", "B", "C"});
  ASSERT_TRUE(page.SelectRow(1));
  Line(*page.EditLine())->selectAll();
  QTest::keyClick(Line(*page.EditLine()), Qt::Key_Backspace);
  (void)page.Grid()->MoveToNextCell();
  // Read from the grid and not from the data source, so a cell that still showed the old text
  // after the rows moved up would be caught.
  EXPECT_EQ(page.Grid()->CellText(1, 0), "C");
  EXPECT_TRUE(page.Validate());
  page.Store(column);
  EXPECT_EQ(column.List().Items(), (std::vector<QString>{"A", "C"}));
}

TEST_F(PropertyPageTest, EscapeAndAFirstCancelDropOnlyTheUnfinishedItem) {
  ListPropertiesDialog page;
  Make(page);
  LogColumn* column = design.AddColumn();
  column->List().AddItem(QStringLiteral("Keep"));
  page.Load(*column);
  ASSERT_TRUE(page.SelectRow(0));
  Type(page, QStringLiteral("Changed"));
  // The key message is built by hand and given straight to PreTranslateMessage. True means the
  // page has used the Escape itself, to put back the row's old text.
  MSG escape{page.EditLine()->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0};
  EXPECT_TRUE(page.PreTranslateMessage(&escape));
  EXPECT_EQ(page.EditLine()->GetWindowText(), "Keep");
  EXPECT_FALSE(page.Items().HasPendingEdit());

  Type(page, QStringLiteral("Changed"));
  // CanCancel acts as well as answers: with an edit pending it drops the edit and returns false,
  // and with nothing pending it returns true. The two calls must therefore stay in this order.
  EXPECT_FALSE(page.CanCancel()) << "the first cancel only drops the edit";
  EXPECT_TRUE(page.CanCancel());
  page.Store(*column);
  EXPECT_EQ(column->List().Items(), std::vector<QString>{"Keep"});
}

TEST_F(PropertyPageTest, TheCostCodeNoteDependsOnTheColumnBeforeIt) {
  CostCodePropertiesDlg page;
  Make(page);
  LogColumn* extra = design.AddColumn();
  extra->SetType(LogColumnType::Extra);
  // The order of appending matters: the Extra column stands first and the cost code second,
  // directly after it.
  design.AppendOrdered(extra);
  LogColumn* costCode = design.AddColumn();
  costCode->SetType(LogColumnType::CostCode);
  design.AppendOrdered(costCode);

  page.Load(*costCode);
  EXPECT_FALSE(page.IsNoteShown()) << "no design given";
  page.SetContext(&design, true);
  // Load follows each change of context or column order, so that the note is checked against the
  // state just set.
  page.Load(*costCode);
  EXPECT_TRUE(page.IsNoteShown());
  EXPECT_EQ(page.NoteText(), TallykitText(6));
  EXPECT_FALSE(page.NoteText().contains(u'<')) << "terminology codes are replaced";
  // Positions count from 1, so this moves the cost code ahead of the Extra column, and the other
  // note text applies.
  design.MoveLeft(2);
  page.Load(*costCode);
  EXPECT_EQ(page.NoteText(), TallykitText(7));
  // With false the note stays hidden even though a design is given.
  page.SetContext(&design, false);
  page.Load(*costCode);
  EXPECT_FALSE(page.IsNoteShown());
  EXPECT_TRUE(page.Validate());
  EXPECT_FALSE(page.IsModified());
}

TEST_F(PropertyPageTest, TheListPageDrawsItsItems) {
  ListPropertiesDialog page;
  Make(page);
  LogColumn* column = design.AddColumn();
  for (const char* item : {"Open", "Waiting on owner", "Closed"}) column->List().AddItem(QString::fromLatin1(item));
  page.Load(*column);
  host.GetSafeHwnd()->show();
  EXPECT_EQ(page.Grid()->CellText(1, 0), "Waiting on owner");
  // The picture is taken of the host window, so it shows the page as it sits in its parent.
  EXPECT_TRUE(vytest::SaveScreenshot(host.GetSafeHwnd(), "listproperties.png"));
}

}  // namespace

// The column designer driven in its modal frame: adding columns of each
// kind, the format combo by availability, the column limit, the heading
// checks, the wide-log warning, deleting, and the flags its OK, Cancel and
// close-box flows leave for the caller.

#include "customlogs/listitemsdatasource.h"
#include "customlogs/logcolumn.h"
#include "customlogs/logcolumnsdlg.h"
#include "customlogs/logdesign.h"
#include "customlogs/logresources.h"
#include "suite/jobcostfile.h"
#include "suite/options.h"
#include "testsupport/scriptedsink.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"

#include <QApplication>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// Codes of the format combo's entries.
constexpr int kTextCode = 0;
constexpr int kNumberCode = 1;
constexpr int kDateCode = 3;
constexpr int kListCode = 5;
constexpr int kPhoneCode = 6;

// Gives each test its own data folder with JC and EQ switched off, an empty design and a message
// sink that replies from a list. A test fills the design with Column, sets sink.answers, drives
// the dialog in Run and then checks the design, the flags in data and the message ids.
class ColumnDesignerTest : public ::testing::Test {
 protected:
  ColumnDesignerTest() : scope_(sink) {
    folder_ = vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::Id128));
    vyPath::SetDataFolder(folder_);
    (void)vysuite::SetApplicationInstalled(folder_, "JC", false);
    (void)vysuite::SetApplicationInstalled(folder_, "EQ", false);
    data.m_pDesign = &design;
    data.m_nTaskId = 7;
  }

  // Runs the designer; the script acts as the user and ends it.  The end
  // code of the frame.
  int Run(const std::function<void(LogColumnsDlg&)>& script) {
    // Declared before the frame so that the resources exist for as long as the frame does.
    TallykitResources resources;
    LogColumnsFrame frame(nullptr, &data);
    // DoModal blocks until the frame ends, so the script is queued first and runs from the modal
    // event loop. It must therefore be set up before the call to DoModal.
    QTimer::singleShot(0, [&] {
      script(frame.FramedDialog());
      // A script that left the designer open.
      if (frame.GetSafeHwnd() && frame.GetSafeHwnd()->isVisible()) (void)frame.Close(false);
    });
    frameWindow = nullptr;
    // The tests see 2 when the designer closes its own frame, by OK or Cancel, and 8 when the
    // close box ended it.
    const int code = static_cast<int>(frame.DoModal());
    return code;
  }

  // A column already in the design (stored ones have a field name).
  LogColumn* Column(const QString& heading, LogColumnType type, unsigned short maxCharacters = 10, bool stored = false) {
    LogColumn* column = design.AddColumn();
    column->SetType(type);
    (void)column->SetHeading(heading);
    column->Text().SetMaxCharacters(maxCharacters);
    // A list starts with one item, which is what makes a later change of its format ask first.
    if (type == LogColumnType::List) column->List().AddItem(QStringLiteral("Item"));
    // The count already includes the new column, so the first stored column is LOG1 and the second
    // LOG2. Having a field name is what makes the designer treat a column as stored.
    if (stored) column->SetFieldName(QStringLiteral("LOG%1").arg(design.ColumnCount(LogDesign::kAllColumns)));
    design.AppendOrdered(column);
    return column;
  }

  // Looks the code up, because codes are not positions: with every application installed the list
  // ends 10, 11, 13, so 13 stands at position 12. The handler is called directly, as the selection
  // is set by code and not by a user.
  static void Pick(LogColumnsDlg& dialog, int code) {
    const auto& codes = dialog.FormatCodes();
    const auto at = std::find(codes.begin(), codes.end(), code);
    ASSERT_NE(at, codes.end()) << code;
    dialog.FormatCombo().SetCurSel(static_cast<int>(at - codes.begin()));
    dialog.OnFormatSelected();
  }

  // Adds a column as the user does: New (unless the blank column is
  // current), a heading, a format.
  static void Add(LogColumnsDlg& dialog, const QString& heading, int code) {
    // The blank column is the last one in the preview. When it is current it can be filled as it
    // stands, and New is needed just when another column is current.
    if (dialog.CurrentPosition() != dialog.Preview().ColumnCount()) dialog.OnNew();
    dialog.HeadingEdit().SetWindowText(heading);
    Pick(dialog, code);
  }

  // Walks the display order from 1 until the design returns null, so hidden and deleted columns
  // are left out of the expected lists.
  std::vector<QString> VisibleHeadings() const {
    std::vector<QString> headings;
    for (unsigned short n = 1; LogColumn* column = design.OrderedColumnAt(n); ++n) headings.push_back(column->Heading());
    return headings;
  }

  QString Folder() const { return folder_; }

  // Records each message shown and replies with the next entry of answers. Declared before scope_,
  // so it is built before the scope that uses it and destroyed after it.
  vytest::ScriptedSink sink;
  LogDesign design{QStringLiteral("Site Diary"), nullptr};
  LogColumnsData data;
  QWidget* frameWindow = nullptr;

 private:
  hqmScopedMessageSink scope_;
  QString folder_;
};

// Builds a whole log through the dialog and checks that every page's value reaches its column. The
// last step is OK, with no message expected on the way.
TEST_F(ColumnDesignerTest, ANewLogGetsFiveColumnsOfItsKindsAndIsSaved) {
  int endCode = Run([&](LogColumnsDlg& dialog) {
    EXPECT_TRUE(dialog.IsNewLog());
    EXPECT_EQ(dialog.GetParent()->GetWindowText(), "New Custom Log Column Setup - Site Diary");
    EXPECT_TRUE(dialog.HelpText().GetText().startsWith(QStringLiteral("Defining Log Columns\nIn the column")));
    Add(dialog, QStringLiteral("Date"), kDateCode);
    Add(dialog, QStringLiteral("Subject"), kTextCode);
    Add(dialog, QStringLiteral("Status"), kListCode);
    // The list page takes its items once the format has been picked, because they belong to the
    // column that is now current.
    dialog.FormatWindow().ListPage().Items().SetItems({QStringLiteral("Open"), QStringLiteral("Closed")});
    Add(dialog, QStringLiteral("Hours"), kNumberCode);
    dialog.FormatWindow().NumberPage().Edit().SetWindowText(QStringLiteral("2"));
    Add(dialog, QStringLiteral("Phone"), kPhoneCode);
    EXPECT_EQ(dialog.Preview().ColumnCount(), 6) << "five columns and the blank one";
    EXPECT_FALSE(dialog.Button(kMoveRightButton)->IsWindowEnabled()) << "the last column cannot pass the blank one";
    dialog.GetParent()->GetSafeHwnd()->resize(1000, 560);
    // Phone is the fifth column, so four steps left lead to position 1; the two steps right
    // further down then reach Status at position 3, whose page is the list.
    for (int n = 0; n < 4; ++n) dialog.OnSelectLeft();
    EXPECT_EQ(dialog.CurrentPosition(), 1);
    QApplication::processEvents();
    EXPECT_TRUE(vytest::SaveScreenshot(dialog.GetParent()->GetSafeHwnd(), "columndesigner.png"));
    dialog.OnSelectRight();
    dialog.OnSelectRight();
    EXPECT_EQ(dialog.FormatWindow().CurrentPage(), &dialog.FormatWindow().ListPage());
    QApplication::processEvents();
    EXPECT_TRUE(vytest::SaveScreenshot(dialog.GetParent()->GetSafeHwnd(), "columndesigner-list.png"));
    dialog.OnOK();
  });
  EXPECT_EQ(endCode, 2) << "the designer closes its frame without asking";
  EXPECT_TRUE(data.m_bSaved);
  EXPECT_TRUE(data.m_bChanged);
  EXPECT_EQ(VisibleHeadings(), (std::vector<QString>{"Date", "Subject", "Status", "Hours", "Phone"}));
  EXPECT_EQ(design.OrderedColumnAt(3)->List().Items(), (std::vector<QString>{"Open", "Closed"}));
  EXPECT_EQ(design.OrderedColumnAt(4)->Number().DecimalPlaces(), 2);
  // No maximum was typed for Subject, so 25 is the value a new text column starts with. The width
  // tests below count on the same number.
  EXPECT_EQ(design.OrderedColumnAt(2)->Text().MaxCharacters(), 25);
  EXPECT_TRUE(sink.messages.isEmpty());
}

// Builds the frame itself instead of using Run, because the style, minimum size and window id are
// read before the frame is shown.
TEST_F(ColumnDesignerTest, TheModalFrameIsSizableWithAMinimumAndAWindowId) {
  TallykitResources resources;
  LogColumnsFrame frame(nullptr, &data);
  EXPECT_TRUE(frame.IsModal());
  EXPECT_EQ(frame.TemplateStyle() & DS_MODALFRAME, 0u);
  EXPECT_NE(frame.TemplateStyle() & WS_THICKFRAME, 0u);
  EXPECT_EQ(frame.MinimumSize(), QSize(vyDialogUnitsX(320), vyDialogUnitsY(265)));
  EXPECT_EQ(frame.WindowId(), "LogColumnsDlg");
  QSize shown;
  sink.answers = {hqmAnswerOK};  // 207: leave the new log
  // The size is taken inside the modal loop, while the window exists, and compared after DoModal
  // has returned.
  QTimer::singleShot(0, [&] {
    shown = frame.GetSafeHwnd()->size();
    frame.FramedDialog().OnCancel();
  });
  EXPECT_EQ(frame.DoModal(), 2);
  EXPECT_GE(shown.width(), frame.MinimumSize().width());
  EXPECT_GE(shown.height(), frame.MinimumSize().height());
}

// Runs the designer twice on one design: first without JC and EQ, then with both. The first run
// hides the commitment column but leaves it in the design.
TEST_F(ColumnDesignerTest, TheFormatComboOffersTheLookupKindsOnlyWhenTheirApplicationIsThere) {
  Column(QStringLiteral("Subject"), LogColumnType::Text);
  Column(QStringLiteral("Commitment"), LogColumnType::Commitment);
  std::vector<int> codes;
  std::vector<QString> headings;
  Run([&](LogColumnsDlg& dialog) {
    codes = dialog.FormatCodes();
    EXPECT_EQ(dialog.FormatCombo().GetLBText(8).contains(u'<'), false) << "terminology codes are replaced";
    dialog.OnCancel();
  });
  EXPECT_EQ(codes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(VisibleHeadings(), std::vector<QString>{"Subject"}) << "a commitment column is hidden without job cost";

  ASSERT_TRUE(vysuite::SetApplicationInstalled(Folder(), "JC", true));
  ASSERT_TRUE(vysuite::SetApplicationInstalled(Folder(), "EQ", true));
  // With JC installed the designer also needs the job cost file; without it the designer closes at
  // once, as the next test shows.
  ASSERT_TRUE(vysuite::CreateJobCostFile(Folder()));
  design.OrderedColumnAt(1);  // the hidden column comes back when the design is read again
  // The hidden mark from the first run stays on the column, so it is cleared by hand before the
  // second run. kAllColumns is needed to reach a column that is hidden.
  for (unsigned short n = 1; LogColumn* column = design.ColumnAt(n, LogDesign::kAllColumns); ++n) column->SetHidden(false);
  Run([&](LogColumnsDlg& dialog) {
    codes = dialog.FormatCodes();
    dialog.OnCancel();
  });
  // Codes 10, 11 and 13 come on top of the ten offered without the applications; there is no 12 in
  // the list.
  EXPECT_EQ(codes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13}));
  EXPECT_EQ(VisibleHeadings().size(), 2u);
}

// JC is marked installed but no job cost file is created. The designer ends with code 2 and leaves
// both flags false, so the caller has nothing to store.
TEST_F(ColumnDesignerTest, AJobCostFileThatCannotBeOpenedClosesTheDesignerAtOnce) {
  ASSERT_TRUE(vysuite::SetApplicationInstalled(Folder(), "JC", true));
  bool scripted = false;
  const int endCode = Run([&](LogColumnsDlg&) { scripted = true; });
  EXPECT_EQ(endCode, 2);
  EXPECT_FALSE(data.m_bSaved);
  EXPECT_FALSE(data.m_bChanged);
}

// Fills the design to the limit, then tries to get past it in two ways: New from the first column,
// and stepping right from the last. Each attempt shows message 208 and keeps the current position.
TEST_F(ColumnDesignerTest, The64thColumnIsRefusedWithTheLimitOf63) {
  for (int n = 1; n <= kMaxLogColumns; ++n) Column(QStringLiteral("C%1").arg(n), LogColumnType::Text);
  Run([&](LogColumnsDlg& dialog) {
    dialog.OnNew();
    EXPECT_EQ(dialog.CurrentPosition(), 1);
    dialog.Preview().SelectNext();
    // One step was taken above and this loop takes 61 more, so the position goes from 1 to 63.
    for (int n = 2; n < kMaxLogColumns; ++n) dialog.Preview().SelectNext();
    EXPECT_EQ(dialog.CurrentPosition(), kMaxLogColumns);
    dialog.Preview().SelectNext();
    EXPECT_EQ(dialog.CurrentPosition(), kMaxLogColumns) << "stays on the current column";
    dialog.OnCancel();
  });
  ASSERT_EQ(sink.Ids(), (QList<UINT>{208, 208}));
  EXPECT_TRUE(sink.messages[0].body.contains(QStringLiteral("maximum of 63 columns")));
  EXPECT_EQ(design.ColumnCount(LogDesign::kVisibleColumns), kMaxLogColumns);
}

// Checks the empty heading on a new log and the duplicate heading on a log that has a column. The
// two parts use different designs so that each starts in the right state.
TEST_F(ColumnDesignerTest, AHeadingMustBeEnteredAndDifferFromTheOthers) {
  LogDesign fresh(QStringLiteral("Punch List"), nullptr);
  data.m_pDesign = &fresh;
  Run([&](LogColumnsDlg& dialog) {
    dialog.OnNew();  // a new log's first column needs a heading
    // Checked inside the script, before Run closes the dialog that was left open and more messages
    // can arrive.
    EXPECT_EQ(sink.Ids(), QList<UINT>{201});
    EXPECT_EQ(dialog.Preview().ColumnCount(), 1);
  });
  // Drops whatever the first run left, so that the ids checked at the end come from the second run
  // alone.
  sink.messages.clear();
  data.m_pDesign = &design;
  Column(QStringLiteral("Subject"), LogColumnType::Text);
  Run([&](LogColumnsDlg& dialog) {
    dialog.OnNew();
    dialog.OnNew();  // on the blank column: nothing to check
    // Differs from Subject in case alone, so the check has to ignore case to refuse it. Message
    // 202 is the refusal, and 107 comes from cancelling with a change pending.
    dialog.HeadingEdit().SetWindowText(QStringLiteral("SUBJECT"));
    dialog.OnNew();
    EXPECT_EQ(dialog.CurrentPosition(), 2) << "the duplicate keeps its column";
    dialog.OnCancel();
  });
  ASSERT_EQ(sink.Ids(), (QList<UINT>{202, 107}));
  EXPECT_TRUE(sink.messages[0].body.startsWith(QStringLiteral("SUBJECT has already been used")));
}

// Pressing New twice replaces the column behind the blank place. The heading typed afterwards must
// land on the replacement, or OK would lose it.
TEST_F(ColumnDesignerTest, NewOnTheBlankColumnStillMakesAColumnThatIsKept) {
  Column(QStringLiteral("Subject"), LogColumnType::Text);
  Run([&](LogColumnsDlg& dialog) {
    dialog.OnNew();
    dialog.OnNew();  // the blank column's column is let go; a fresh one takes its place
    dialog.HeadingEdit().SetWindowText(QStringLiteral("Topic"));
    EXPECT_FALSE(dialog.CurrentColumn()->IsDeleted());
    dialog.OnOK();
  });
  EXPECT_TRUE(data.m_bSaved);
  EXPECT_EQ(VisibleHeadings(), (std::vector<QString>{"Subject", "Topic"}));
}

// Both columns are stored, so the delete asks and the one scripted answer, Yes, lets it go on.
// Afterwards A must be current and the blank column must not end up in the design.
TEST_F(ColumnDesignerTest, DeletingTheLastColumnLeavesNoNamelessColumnBehind) {
  Column(QStringLiteral("A"), LogColumnType::Text, 10, true);
  Column(QStringLiteral("B"), LogColumnType::Text, 10, true);
  sink.answers = {hqmAnswerYes};
  Run([&](LogColumnsDlg& dialog) {
    dialog.OnSelectRight();
    dialog.OnDelete();
    EXPECT_EQ(dialog.CurrentPosition(), 1) << "the last real column is selected";
    dialog.OnOK();
  });
  EXPECT_TRUE(data.m_bSaved);
  EXPECT_EQ(VisibleHeadings(), std::vector<QString>{"A"});
}

TEST_F(ColumnDesignerTest, TheGridMenuOffersNewAndDeleteOnlyOnARealColumn) {
  Column(QStringLiteral("A"), LogColumnType::Text);
  std::vector<std::vector<CMenu::Item>> shown;
  // Stands in for the user at the popup menu: it copies the entries for the checks below and picks
  // New each time.
  vyScopedMenuChooser chooser([&](const CMenu& menu) {
    shown.push_back(menu.Items());
    return UINT(LogColumnsDlg::kMenuNew);
  });
  Run([&](LogColumnsDlg& dialog) {
    dialog.OnGridContextMenu(QPoint());  // on "A": New goes to the blank column
    EXPECT_EQ(dialog.CurrentPosition(), 2);
    dialog.OnGridContextMenu(QPoint());
    dialog.OnCancel();
  });
  // Two menus were opened, the first on A and the second on the blank column. Each has four
  // entries, counting the separator.
  ASSERT_EQ(shown.size(), 2u);
  ASSERT_EQ(shown[0].size(), 4u);
  EXPECT_EQ(shown[0][0].text, "&New");
  EXPECT_EQ(shown[0][1].text, "&Delete");
  EXPECT_FALSE(shown[0][1].flags & MF_GRAYED);
  EXPECT_TRUE(shown[0][2].flags & MF_SEPARATOR);
  EXPECT_EQ(shown[0][3].text, "&What's This?");
  EXPECT_TRUE(shown[1][1].flags & MF_GRAYED) << "the blank column cannot be deleted";
}

// Leaving a field is checked through posted messages, so the events have to be processed after
// each change of focus before the result can be seen.
TEST_F(ColumnDesignerTest, LeavingAHeadingChecksIt) {
  Column(QStringLiteral("A"), LogColumnType::Text);
  Column(QStringLiteral("B"), LogColumnType::Text);
  Run([&](LogColumnsDlg& dialog) {
    dialog.GetParent()->GetSafeHwnd()->activateWindow();
    QApplication::processEvents();
    dialog.HeadingEdit().SetFocus();
    // Duplicates column B apart from case. Moving the focus to the maximum triggers the heading
    // check, which shows 202 and takes the focus back.
    dialog.HeadingEdit().SetWindowText(QStringLiteral("b"));
    dialog.FormatWindow().TextPage().Edit().SetFocus();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.HeadingEdit().GetSafeHwnd()->hasFocus()) << "the focus goes back to the heading";
    dialog.HeadingEdit().SetWindowText(QStringLiteral("C"));
    // Above the upper limit of 250. The text alone triggers nothing; the edit must first get the
    // focus and then lose it for message 203 to appear.
    dialog.FormatWindow().TextPage().Edit().SetWindowText(QStringLiteral("300"));
    dialog.FormatWindow().TextPage().Edit().SetFocus();
    QApplication::processEvents();
    dialog.HeadingEdit().SetFocus();
    QApplication::processEvents();
    dialog.OnCancel();
  });
  // The exact number of messages is left open; what counts is that 202 came first and 203 came at
  // some point.
  ASSERT_GE(sink.Ids().size(), 2);
  EXPECT_EQ(sink.Ids()[0], 202u);
  EXPECT_TRUE(sink.Ids().contains(203u)) << "leaving the maximum checks it";
}

// A text column counts its maximum plus 2. Twelve of 25 make 324 and the one of 23 adds 25, so the
// log starts at 349. The first new column adds 27 and brings it to 376, past 350; the second must
// not warn again.
TEST_F(ColumnDesignerTest, LogTooWideIsShownOnceWhenANewColumnCrosses350) {
  for (int n = 1; n <= 12; ++n) Column(QStringLiteral("C%1").arg(n), LogColumnType::Text, 25);  // 12 x 27
  Column(QStringLiteral("Last"), LogColumnType::Text, 23);                                       // 25: 349 in all
  Run([&](LogColumnsDlg& dialog) {
    EXPECT_EQ(dialog.LogWidth(), 349);
    Add(dialog, QStringLiteral("Wider"), kTextCode);
    Add(dialog, QStringLiteral("Wider still"), kTextCode);
    dialog.OnNew();
    dialog.OnOK();
  });
  ASSERT_EQ(sink.Ids(), QList<UINT>{206});
  EXPECT_EQ(sink.messages[0].minorHelpId, 206);
  EXPECT_TRUE(data.m_bSaved);
}

// Thirteen columns of 27 make 351, already over 350 before anything is added. Since the limit is
// not crossed during this run, adding another column stays silent.
TEST_F(ColumnDesignerTest, ALogWideFromTheStartNeverWarns) {
  for (int n = 1; n <= 13; ++n) Column(QStringLiteral("C%1").arg(n), LogColumnType::Text, 25);  // 351
  Run([&](LogColumnsDlg& dialog) {
    Add(dialog, QStringLiteral("More"), kTextCode);
    dialog.OnOK();
  });
  EXPECT_TRUE(sink.messages.isEmpty());
}

// No to the first 102 keeps the column and Yes to the second marks it deleted. The two columns
// added later have no field name and go without a question, so 102 appears just twice.
TEST_F(ColumnDesignerTest, DeletingAStoredColumnAsksFirstAndANewOneDoesNot) {
  LogColumn* stored = Column(QStringLiteral("Stored"), LogColumnType::Text, 10, true);
  sink.answers = {hqmAnswerNo, hqmAnswerYes};
  Run([&](LogColumnsDlg& dialog) {
    EXPECT_FALSE(dialog.FormatCombo().IsWindowEnabled()) << "a stored column keeps its format";
    EXPECT_FALSE(dialog.FormatWindow().TextPage().Edit().IsWindowEnabled());
    dialog.OnDelete();
    EXPECT_FALSE(stored->IsDeleted());
    dialog.OnDelete();
    EXPECT_TRUE(stored->IsDeleted());
    // After the delete the blank column is current, so this fills it without pressing New.
    Add(dialog, QStringLiteral("Fresh"), kTextCode);
    Add(dialog, QStringLiteral("Fresher"), kTextCode);
    // Steps back from Fresher to Fresh, so the delete takes the first of the two and the selection
    // moves on to the one after it.
    dialog.Preview().SelectPrevious();
    dialog.OnDelete();
    EXPECT_EQ(dialog.CurrentColumn()->Heading(), "Fresher");
    dialog.OnDelete();
    EXPECT_TRUE(dialog.Button(kDeleteColumnButton)->IsWindowEnabled() == FALSE) << "only the blank column is left";
    dialog.OnOK();
  });
  ASSERT_EQ(sink.Ids(), (QList<UINT>{102, 102, 108}));
  EXPECT_TRUE(sink.messages[0].body.contains(QStringLiteral("When you delete the Stored column")));
  EXPECT_EQ(sink.messages[2].minorHelpId, 108);
  EXPECT_TRUE(data.m_bSaved) << "No to message 108: the caller deletes the log";
  EXPECT_EQ(design.ColumnCount(LogDesign::kVisibleColumns), 0);
}

// Moving a column changes the order but not the columns, and the two flags tell the caller these
// cases apart. The second run makes no change and must leave both false.
TEST_F(ColumnDesignerTest, OnlyMovingAndOKSetsChangedButNotSaved) {
  Column(QStringLiteral("A"), LogColumnType::Text, 10, true);
  Column(QStringLiteral("B"), LogColumnType::Date, 0, true);
  Run([&](LogColumnsDlg& dialog) {
    dialog.OnMoveRight();
    EXPECT_EQ(dialog.CurrentPosition(), 2);
    // The preview's index starts at 0 while CurrentPosition starts at 1, so index 1 is the same
    // place as position 2.
    EXPECT_EQ(dialog.Preview().ColumnAt(1).heading, "A");
    dialog.OnOK();
  });
  EXPECT_TRUE(data.m_bChanged);
  EXPECT_FALSE(data.m_bSaved);
  EXPECT_EQ(VisibleHeadings(), (std::vector<QString>{"B", "A"}));
  EXPECT_TRUE(sink.messages.isEmpty());

  // Starts with fresh flags; those of the first run would otherwise still be set and hide the
  // result of the second.
  data = LogColumnsData{};
  data.m_pDesign = &design;
  Run([&](LogColumnsDlg& dialog) { dialog.OnOK(); });
  EXPECT_FALSE(data.m_bChanged);
  EXPECT_FALSE(data.m_bSaved);
}

// OK on a log with no columns shows 213. Yes keeps the dialog open; No closes it with m_bSaved set
// and no visible columns, the same result as message 108 gives for an emptied log.
TEST_F(ColumnDesignerTest, ANewLogWithoutColumnsAsksWhetherToAddSome) {
  sink.answers = {hqmAnswerYes, hqmAnswerNo};
  Run([&](LogColumnsDlg& dialog) {
    dialog.OnOK();  // Yes: stay and add columns
    EXPECT_TRUE(dialog.GetSafeHwnd() != nullptr);
    dialog.OnOK();  // No: the log goes
  });
  EXPECT_EQ(sink.Ids(), (QList<UINT>{213, 213}));
  EXPECT_TRUE(data.m_bSaved);
  EXPECT_EQ(design.ColumnCount(LogDesign::kVisibleColumns), 0);
}

TEST_F(ColumnDesignerTest, CancelAsksBeforeDroppingChanges) {
  // A new log: 207, Cancel stays, OK leaves unsaved.
  sink.answers = {hqmAnswerCancel, hqmAnswerOK};
  Run([&](LogColumnsDlg& dialog) {
    dialog.HeadingEdit().SetWindowText(QStringLiteral("Subject"));
    dialog.OnCancel();
    EXPECT_TRUE(dialog.GetSafeHwnd() != nullptr);
    dialog.OnCancel();
  });
  EXPECT_EQ(sink.Ids(), (QList<UINT>{207, 207}));
  EXPECT_TRUE(sink.messages[0].body.startsWith(QStringLiteral("Site Diary is not completely set up")));
  EXPECT_FALSE(data.m_bSaved);
  EXPECT_FALSE(data.m_bChanged);

  // An existing log: 107, No stays, Yes leaves unsaved; unchanged closes at once.
  sink.messages.clear();
  // The same design is used again with no column added here, and it now counts as an existing log,
  // so the question is 107 instead of 207.
  sink.answers = {hqmAnswerNo, hqmAnswerYes};
  Run([&](LogColumnsDlg& dialog) {
    EXPECT_FALSE(dialog.IsNewLog());
    // Nothing was changed, so the dialog closes without a message and both scripted answers are
    // still there for the next run.
    dialog.OnCancel();
    EXPECT_TRUE(sink.messages.isEmpty());
  });
  Run([&](LogColumnsDlg& dialog) {
    dialog.HeadingEdit().SetWindowText(QStringLiteral("Topic"));
    dialog.OnCancel();
    dialog.OnCancel();
  });
  EXPECT_EQ(sink.Ids(), (QList<UINT>{107, 107}));
  EXPECT_FALSE(data.m_bSaved);
}

// Leaving the list format would lose its items, so 204 asks first. Cancel must restore the type,
// the item and the combo's selection; OK turns the column into text and empties the list.
TEST_F(ColumnDesignerTest, ChangingAListWithItemsAsksAndCancelKeepsTheItems) {
  LogColumn* list = Column(QStringLiteral("Status"), LogColumnType::List);
  sink.answers = {hqmAnswerCancel, hqmAnswerOK};
  Run([&](LogColumnsDlg& dialog) {
    Pick(dialog, kTextCode);
    EXPECT_EQ(list->Type(), LogColumnType::List);
    EXPECT_EQ(list->List().ItemCount(), 1);
    // The combo already showed Text when the question came, so this checks that it was set back to
    // List.
    EXPECT_EQ(dialog.FormatCodes()[static_cast<size_t>(dialog.FormatCombo().GetCurSel())], kListCode);
    Pick(dialog, kTextCode);
    EXPECT_EQ(list->Type(), LogColumnType::Text);
    EXPECT_EQ(list->List().ItemCount(), 0);
    // The accepted format change is still unsaved, which is why 107 follows the two 204 messages.
    dialog.OnCancel();
  });
  EXPECT_EQ(sink.Ids(), (QList<UINT>{204, 204, 107}));
}

TEST_F(ColumnDesignerTest, TheCloseBoxAsksToSaveANewLog) {
  // Closes the frame's window as its title bar button would, which takes a different path from
  // OnOK and OnCancel.
  const auto closeBox = [](LogColumnsDlg& dialog) { dialog.GetParent()->GetSafeHwnd()->close(); };
  // Yes saves (the column is committed).
  sink.answers = {hqmAnswerYes};
  int code = Run([&](LogColumnsDlg& dialog) {
    dialog.HeadingEdit().SetWindowText(QStringLiteral("Subject"));
    closeBox(dialog);
  });
  EXPECT_EQ(code, 8);
  EXPECT_EQ(sink.Ids(), QList<UINT>{210});
  EXPECT_TRUE(data.m_bSaved);
  EXPECT_TRUE(data.m_bChanged);

  // No asks 211: No keeps the window, Yes closes unsaved; Cancel keeps it.
  LogDesign fresh(QStringLiteral("Punch List"), nullptr);
  data = LogColumnsData{};
  data.m_pDesign = &fresh;
  sink.messages.clear();
  // First close: 210 Cancel, stays. Second: 210 No, then 211 No, stays. Third: 210 No, then 211
  // Yes, closes unsaved. That gives the five message ids expected below.
  sink.answers = {hqmAnswerCancel, hqmAnswerNo, hqmAnswerNo, hqmAnswerNo, hqmAnswerYes};
  code = Run([&](LogColumnsDlg& dialog) {
    closeBox(dialog);
    closeBox(dialog);
    EXPECT_TRUE(dialog.GetSafeHwnd() != nullptr);
    closeBox(dialog);
  });
  EXPECT_EQ(code, 8);
  EXPECT_EQ(sink.Ids(), (QList<UINT>{210, 210, 211, 210, 211}));
  EXPECT_FALSE(data.m_bSaved);
}

// A move alone closes without a question and is reported as changed. An edited heading asks with
// 601, where Cancel keeps the window and No closes it with both flags false.
TEST_F(ColumnDesignerTest, TheCloseBoxOfAnExistingLogAsksOnlyAfterAChange) {
  Column(QStringLiteral("A"), LogColumnType::Text, 10, true);
  Column(QStringLiteral("B"), LogColumnType::Text, 10, true);
  int code = Run([&](LogColumnsDlg& dialog) {
    dialog.OnMoveRight();
    dialog.GetParent()->GetSafeHwnd()->close();
  });
  EXPECT_EQ(code, 8);
  EXPECT_TRUE(sink.messages.isEmpty());
  EXPECT_TRUE(data.m_bChanged) << "the move is kept";
  EXPECT_FALSE(data.m_bSaved);

  data = LogColumnsData{};
  data.m_pDesign = &design;
  sink.answers = {hqmAnswerCancel, hqmAnswerNo};
  code = Run([&](LogColumnsDlg& dialog) {
    dialog.HeadingEdit().SetWindowText(QStringLiteral("Renamed"));
    dialog.GetParent()->GetSafeHwnd()->close();
    EXPECT_TRUE(dialog.GetSafeHwnd() != nullptr);
    dialog.GetParent()->GetSafeHwnd()->close();
  });
  EXPECT_EQ(sink.Ids(), (QList<UINT>{601, 601}));
  EXPECT_TRUE(sink.messages[0].body.contains(QStringLiteral("changes you made to Custom Log Site Diary?")));
  EXPECT_FALSE(data.m_bSaved);
  EXPECT_FALSE(data.m_bChanged);
}

}  // namespace

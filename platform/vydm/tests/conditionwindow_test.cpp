// The condition dialog in a suite window: the user adds conditions over a
// table's fields, OK stores them in the condition set and tells the window's
// call-back 205, Cancel tells 206; values that do not read and parentheses
// that do not balance are errors that store and lose nothing.

#include "testsupport/testenv.h"
#include "vycommon/datafile.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"
#include "vydm/conditionwindow.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

constexpr short kLetters = 1;

// Declares a file kind with one table that has a number, a text, a date and a time column, so the
// tests can enter a value of each type. The described names ("Sent") are what the dialog offers;
// the column names ("SENT") are what a stored condition holds.
void DeclareLettersKind() {
  vyioFileDecl decl;
  decl.code = "CND";
  decl.baseName = "letters";
  vyioTableDecl table;
  table.number = kLetters;
  table.name = "LETTERS";
  table.columns = {vyioColumnDecl::Long("ID").Describe("Number"), vyioColumnDecl::Alpha("SUBJ").Describe("Subject"),
                   vyioColumnDecl::Date("SENT").Describe("Sent"), vyioColumnDecl::Time("AT").Describe("At")};
  table.indexes = {{0, {"ID"}, true}};
  decl.tables = {table};
  vyioFileKinds::Declare(decl);
}

// Gives each test a data file, a condition set on its table and a window with the dialog open on
// that set. codes_ collects what the dialog tells the call-back, in order.
class ConditionWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the running test's name, which keeps the files of one test apart from
    // another's.
    vyPath::SetDataFolder(vytest::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // The kind has to be declared before the file is opened, since the open names it only by its
    // code.
    DeclareLettersKind();
    ASSERT_EQ(file_.OpenOrCreatePrenamed("CND"), vyioStatus::Success);
    xc_init_def setup;
    setup.fileNum = file_.FileNum();
    setup.table = kLetters;
    handle_ = xc_init_conditions(setup, true);
    ASSERT_NE(handle_, 0);
    xw_wind_def definition;
    definition.frame = 1;
    definition.closeBox = 1;
    definition.keyboard = 1;
    // Records the code and closes the window, as an owner of the dialog would; it answers 1 when
    // the close succeeded (xw_cls_window gives 0) and 0 otherwise.
    definition.callback = [this](short window, short code) {
      codes_.push_back(code);
      return static_cast<short>(xw_cls_window(window) == 0 ? 1 : 0);
    };
    window_ = xw_open_window(definition);
    ASSERT_NE(window_, 0);
    ASSERT_EQ(xc_select_conditions(handle_, 2, 0, QStringLiteral("display"), window_), 0);
    // The editor exists only once xc_select_conditions has put the dialog in the window, so it is
    // looked up after that call.
    editor_ = xw_window(window_)->findChild<vydmConditionEditor*>();
    ASSERT_NE(editor_, nullptr);
  }
  void TearDown() override {
    (void)xw_cls_window(window_);
    // Carries out deletions that were put off until an event loop runs, as none does here; windows
    // go before the condition set they were opened on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    (void)xc_term_conditions(handle_, true);
  }

  template <class T>
  T* Child(const char* name) const {
    // Finds an editor by its object name; an unknown name gives null, which the helpers below do
    // not check.
    return editor_->findChild<T*>(QString::fromLatin1(name));
  }
  // Fills the editors as a user would and presses Add.
  void Add(const QString& field, const QString& op, const QString& value, int open = 0, int close = 0,
           const QString& connector = QStringLiteral("And")) {
    // Each editor is set on each call, so nothing left from an earlier Add, such as a value kept
    // after an error, gets into this condition.
    Child<QComboBox>("connector")->setCurrentText(connector);
    Child<QComboBox>("field")->setCurrentText(field);
    Child<QComboBox>("operation")->setCurrentText(op);
    Child<QSpinBox>("open")->setValue(open);
    Child<QSpinBox>("close")->setValue(close);
    Child<QLineEdit>("value")->setText(value);
    QTest::mouseClick(Child<QPushButton>("add"), Qt::LeftButton);
  }
  void Press(QDialogButtonBox::StandardButton which) {
    // The call-back runs within the click. After an accepted OK or a Cancel the window is closed,
    // so editor_ and the child controls are not to be used any more; after a refused OK they still
    // are.
    QTest::mouseClick(xw_window(window_)->findChild<QDialogButtonBox*>()->button(which), Qt::LeftButton);
  }
  std::vector<xc_cond_def> ReadBack() {
    std::vector<xc_cond_def> read;
    // Reading moves a position through the set, so it goes back to the start first;
    // xc_get_condition answers 0 when no condition is left.
    EXPECT_EQ(xc_reset_conditions(handle_), 0);
    xc_cond_def definition;
    while (xc_get_condition(handle_, definition) != 0) read.push_back(definition);
    return read;
  }

  vyioDataFile file_;
  short handle_ = 0;
  short window_ = 0;
  vydmConditionEditor* editor_ = nullptr;
  std::vector<short> codes_;
};

TEST_F(ConditionWindowTest, OkStoresTheChosenConditionsInTheSet) {
  EXPECT_EQ(xc_conditions_exist(handle_, file_.FileNum(), 0), 0);
  // The parenthesis opened here is closed by the next condition, so the balance is counted over
  // the whole list: (Sent >= 2/29/2024 Or Subject = "Roof") And At < 9:30. The date is a leap day,
  // which must read as valid.
  Add(QStringLiteral("Sent"), QStringLiteral(">="), QStringLiteral("2/29/2024"), 1);
  Add(QStringLiteral("Subject"), QStringLiteral("="), QStringLiteral("Roof"), 0, 1, QStringLiteral("Or"));
  Add(QStringLiteral("At"), QStringLiteral("<"), QStringLiteral("9:30"));
  EXPECT_EQ(Child<QListWidget>("conditionList")->count(), 3);
  EXPECT_EQ(Child<QListWidget>("conditionList")->item(1)->text(), QStringLiteral("Or Subject = \"Roof\")"));
  EXPECT_TRUE(vytest::SaveScreenshot(xw_window(window_), QStringLiteral("ConditionDialog.png")));
  Press(QDialogButtonBox::Ok);

  // Exactly one code: OK is told once and no Cancel follows from closing the window.
  EXPECT_EQ(codes_, std::vector<short>{XW_CODE_OK});
  EXPECT_EQ(xc_conditions_exist(handle_, file_.FileNum(), 1), 1);
  short fileNum = 0;
  short table = 0;
  ASSERT_EQ(xc_get_cond_file_rec(handle_, fileNum, table), 0);
  EXPECT_EQ(fileNum, file_.FileNum());
  EXPECT_EQ(table, kLetters);
  const auto read = ReadBack();
  ASSERT_EQ(read.size(), 3u);
  const xc_cond_def& sent = read[0];
  EXPECT_EQ(sent.compareItem.itemName, QStringLiteral("SENT"));
  EXPECT_EQ(sent.compareItem.classType, XC_CLASS_FIELD);
  EXPECT_EQ(sent.compareItem.applAbbr, QStringLiteral("CND"));
  EXPECT_EQ(sent.compareItem.recType, kLetters);
  EXPECT_EQ(sent.compareItem.type, XC_ITEM_DATE);
  EXPECT_EQ(sent.valueItem.classType, XC_CLASS_CONSTANT);
  EXPECT_EQ(sent.operation, XC_GE);
  // Add chose "And" for this condition too, but the first one has nothing before it to join, so it
  // is stored as XC_FIRST.
  EXPECT_EQ(sent.connector, XC_FIRST);
  // A date is stored as month, day, year in parts 0 to 2, with the text as typed kept beside it.
  EXPECT_EQ((std::vector<short>{sent.value.parts[0], sent.value.parts[1], sent.value.parts[2]}),
            (std::vector<short>{2, 29, 2024}));
  EXPECT_EQ(sent.valueText, QStringLiteral("2/29/2024"));
  EXPECT_EQ(sent.open, 1);
  EXPECT_EQ(read[1].connector, XC_OR);
  EXPECT_EQ(read[1].value.text, QStringLiteral("Roof"));
  EXPECT_EQ(read[1].close, 1);
  EXPECT_EQ(read[2].connector, XC_AND);
  // A time uses the same parts for hour and minute, so 9:30 gives 9 and 30.
  EXPECT_EQ((std::vector<short>{read[2].value.parts[0], read[2].value.parts[1]}), (std::vector<short>{9, 30}));
  EXPECT_TRUE(ReadBack().size() == 3u);  // a reset reads them all again
}

TEST_F(ConditionWindowTest, AValueThatDoesNotReadIsAnErrorAndNothingIsLost) {
  Add(QStringLiteral("Subject"), QStringLiteral("="), QStringLiteral("Roof"));
  // There is no month 31, so this Add is refused while the Roof condition before it stays.
  Add(QStringLiteral("Sent"), QStringLiteral("="), QStringLiteral("31/31/2024"));
  EXPECT_EQ(editor_->ErrorText(), QStringLiteral("Enter a date as month/day/year for Sent."));
  EXPECT_EQ(Child<QLineEdit>("value")->text(), QStringLiteral("31/31/2024"));  // kept for correcting
  EXPECT_EQ(editor_->Conditions().size(), 1u);
  Add(QStringLiteral("Number"), QStringLiteral("="), QStringLiteral("twelve"));
  EXPECT_EQ(editor_->ErrorText(), QStringLiteral("Enter a number for Number."));
  Add(QStringLiteral("Number"), QStringLiteral("="), QStringLiteral("12"));
  // An Add that succeeds clears the message of the one refused before it.
  EXPECT_TRUE(editor_->ErrorText().isEmpty());
  // Of four Adds two were refused, which leaves Roof and 12.
  EXPECT_EQ(editor_->Conditions().size(), 2u);
}

TEST_F(ConditionWindowTest, UnbalancedParenthesesKeepTheDialogOpenAndTheSetUnchanged) {
  // Two parentheses opened and one closed: Add accepts this, as a later condition could close the
  // other, and only OK checks the balance.
  Add(QStringLiteral("Subject"), QStringLiteral("="), QStringLiteral("Roof"), 2, 1);
  Press(QDialogButtonBox::Ok);
  // No code was told, so the call-back did not close the window and the list can still be
  // corrected.
  EXPECT_TRUE(codes_.empty());
  EXPECT_TRUE(editor_->ErrorText().startsWith(QStringLiteral("The parentheses do not balance")));
  EXPECT_EQ(xc_conditions_exist(handle_, file_.FileNum(), 0), 0);
  // Taking the condition away lets OK store the (empty) list.
  Child<QListWidget>("conditionList")->setCurrentRow(0);
  QTest::mouseClick(Child<QPushButton>("remove"), Qt::LeftButton);
  Press(QDialogButtonBox::Ok);
  // Still a single code, since the refused OK told none.
  EXPECT_EQ(codes_, std::vector<short>{XW_CODE_OK});
}

TEST_F(ConditionWindowTest, CancelTellsTheCallBackAndKeepsTheStoredConditions) {
  xc_cond_def kept;
  kept.compareItem.itemName = QStringLiteral("SUBJ");
  // Put into the set directly, without the dialog, so that there is something stored for Cancel to
  // leave alone.
  ASSERT_EQ(xc_set_chosen_conditions(handle_, {kept}), 0);
  ASSERT_EQ(xc_select_conditions(handle_, 2, 0, QStringLiteral("display"), window_), 0);
  // Looked up again, because the editor found in SetUp was opened while the set was still empty.
  editor_ = xw_window(window_)->findChild<vydmConditionEditor*>();
  EXPECT_EQ(editor_->Conditions().size(), 1u);  // the dialog opens on what the set holds
  Add(QStringLiteral("Subject"), QStringLiteral("="), QStringLiteral("Roof"));
  Press(QDialogButtonBox::Cancel);
  EXPECT_EQ(codes_, std::vector<short>{XW_CODE_CANCEL});
  // The editor held two conditions when Cancel was pressed; the set still has the one stored
  // before.
  EXPECT_EQ(xc_chosen_conditions(handle_).size(), 1u);
}

TEST_F(ConditionWindowTest, UnknownSetsAndWindowsAreRefused) {
  // Neither 999 nor 9999 was handed out here. Calls that answer a status give 1 for them, while
  // xc_get_condition gives 0, the same as at the end of a set, so a reading loop simply stops.
  EXPECT_EQ(xc_select_conditions(handle_, 2, 0, QStringLiteral("display"), 999), 1);
  EXPECT_EQ(xc_select_conditions(9999, 2, 0, QStringLiteral("display"), window_), 1);
  EXPECT_EQ(xc_reset_conditions(9999), 1);
  xc_cond_def definition;
  EXPECT_EQ(xc_get_condition(9999, definition), 0);
  EXPECT_EQ(xw_get_window_data(999), nullptr);
  EXPECT_EQ(xw_cls_window(999), 1);
}

}  // namespace

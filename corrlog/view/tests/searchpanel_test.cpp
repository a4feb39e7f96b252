// The log window's search panel over a real data folder: the columns it
// offers and in what order, the value each kind of editor hands the entry
// container, Clear and Search Now, the defaults of the list columns, and
// the advanced conditions with the Advanced button's caption.
#include "logfolder.h"

#include <QStringList>

#include "com/bstr.h"
#include "com/registrar.h"
#include "com/runtime.h"
#include "com/atlbase.h"
#include "core/contacts/qzaddressbook.h"
#include "core/lookups/qzjobdbcombo.h"
#include "core/suite/qzpreferredjob.h"
#include "corrlog/view/ErrorDisplay.h"
#include "corrlog/view/SearchPanel.h"
#include "hqm/terminology.h"
#include "mfc/vytask.h"
#include "suite/vyDataConnection.h"
#include "suite/vyFactoryManager.h"
#include "suite/vyOrmoSuiteManager.h"
#include "testsupport/testenv.h"
#include "vydm/calendarcombo.h"
#include "vydm/conditionwindow.h"
#include "vydm/dropdownlist.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <algorithm>

namespace {

using namespace searchpanel;

// Empty for a null string and also for a value of another type, so a test that expects an empty
// string has to check the type separately.
QString Text(const VARIANT& value) {
  return value.vt == VT_BSTR && value.bstrVal ? QString::fromStdU16String(std::u16string(value.bstrVal)) : QString();
}

class SearchPanel : public logtest::LogFolder {
 protected:
  void SetUp() override {
    // The folder's lists: "Sent via" starts with a blank text, so it has no
    // default.
    LogFolder::SetUp();
    // A fatal assertion in the base SetUp leaves only that function; without this check the panel
    // would be built on a folder that failed to open.
    if (HasFatalFailure()) return;
    panel = std::make_unique<CCLSearchCtrl>(nullptr, 1700, task);
    // Column and value are read at the moment of the search, so the three lists run in step: entry
    // n of each belongs to the nth search. The flag is true for Search Now and false for the
    // search that Clear starts.
    panel->SetSearchCallback([this](bool userSearch) {
      searches.push_back(userSearch);
      columns.push_back(panel->GetColumn());
      values.push_back(panel->GetValue());
    });
    // A COM error thrown while the panel is built becomes a test failure that gives its result in
    // hexadecimal.
    try {
      ASSERT_TRUE(panel->Create(kTemplate, nullptr));
    } catch (const letterview::ComError& error) {
      FAIL() << std::hex << error.Result() << " " << sharedtest::ErrorText();
    }
    panel->Dialog()->resize(vyDialogUnitsX(457), vyDialogUnitsY(24));
    panel->ShowWindow(SW_SHOW);
    panel->Dialog()->activateWindow();
    // Keyboard focus is only reported for an active window, and the Clear test checks where the
    // focus goes.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel->Dialog()));
  }
  void TearDown() override {
    // The panel goes first and its deferred deletions are run at once, so no widget of it outlives
    // the folder that the base class then takes down.
    panel.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LogFolder::TearDown();
  }

  // The assertion ends this helper only; the test goes on after a label that was not found.
  void Choose(const QString& label) { ASSERT_TRUE(panel->ColumnList()->Choose(label)); }
  void Press(UINT id) { QTest::mouseClick(qobject_cast<QPushButton*>(panel->GetDlgItem(id)->GetSafeHwnd()), Qt::LeftButton); }
  // Null when the chosen column's editor is not a drop-down list.
  vydmDropDownList* Dropdown() const { return dynamic_cast<vydmDropDownList*>(panel->EditorWindow()); }

  std::unique_ptr<CCLSearchCtrl> panel;
  std::vector<bool> searches;
  std::vector<QString> columns;
  std::vector<CComVariant> values;
};

TEST_F(SearchPanel, OffersTheColumnsInLabelOrderStartingWithNoColumn) {
  QStringList expected{QString(),          QStringLiteral("Cc"),   QStringLiteral("Comments"),
                       QStringLiteral("Completed On"), QStringLiteral("Date"), QStringLiteral("Due By"),
                       QStringLiteral("File Name"),    QStringLiteral("From"), QStringLiteral("Resolution"),
                       QStringLiteral("Subject"),      QStringLiteral("Time"), QStringLiteral("To")};
  // These five labels come from the terminology, so their place in the order is not known
  // beforehand. They are added to the twelve fixed ones and the whole is sorted; the empty label
  // for no column sorts first.
  for (const char* term : {"<602I>", "<646I>", "<600I>", "<648I>", "<647I>"})
    expected << hqmRepTermCode(QString::fromLatin1(term));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, panel->ColumnList()->Items());
  EXPECT_EQ(QString(), panel->GetColumn());
  // An editor window exists even while no column is chosen, but it takes no input.
  EXPECT_FALSE(panel->EditorWindow()->IsWindowEnabled());
  EXPECT_FALSE(panel->GetDlgItem(kClear)->IsWindowEnabled());
  EXPECT_EQ(QStringLiteral("&Advanced..."), panel->GetDlgItem(kAdvanced)->GetWindowText());
}

TEST_F(SearchPanel, EachEditorHandsTheContainerItsKindOfValue) {
  Choose(QStringLiteral("Subject"));
  // The percent sign is typed on purpose, as it is also the wildcard: the text is wrapped in one
  // at each end and the typed one is marked with #ESC#, so 50% becomes %50%#ESC#%.
  panel->EditorWindow()->SetWindowText(QStringLiteral("50%"));
  Press(kSearchNow);
  // An emptied field still searches, and hands over an empty string rather than no value.
  panel->EditorWindow()->SetWindowText(QString());
  Press(kSearchNow);
  Choose(QStringLiteral("Date"));
  dynamic_cast<vydmCalendarCombo*>(panel->EditorWindow())->Type(QStringLiteral("12/10/2025"));
  Press(kSearchNow);
  Choose(QStringLiteral("Time"));
  panel->EditorWindow()->SetWindowText(QStringLiteral("6:30 PM"));
  Press(kSearchNow);
  // Chosen by its label from the terminology, yet the callback reports the column's id, "Status".
  Choose(hqmRepTermCode(QStringLiteral("<646I>")));
  ASSERT_TRUE(Dropdown()->Choose(QStringLiteral("Answered")));
  Press(kSearchNow);

  // Fatal on purpose, because the checks below index into the lists.
  ASSERT_EQ(5u, values.size());
  EXPECT_EQ((std::vector<bool>(5, true)), searches);
  EXPECT_EQ((std::vector<QString>{"Subject", "Subject", "Date", "Time", "Status"}), columns);
  EXPECT_EQ(QStringLiteral("%50%#ESC#%"), Text(values[0]));
  EXPECT_EQ(VT_BSTR, values[1].vt);
  EXPECT_EQ(QString(), Text(values[1]));
  ASSERT_EQ(VT_DATE, values[2].vt);
  // An automation date counts days from 30 December 1899: 1 January 2025 is 45658, and 10 December
  // is 343 days later, 46001.
  EXPECT_EQ(46001.0, values[2].date);  // 12/10/2025 at midnight
  ASSERT_EQ(VT_DATE, values[3].vt);
  // A time alone is a fraction of a day with day 0: 6:30 PM is 18.5 hours, 18.5 / 24 or about
  // 0.7708. The tolerance allows for rounding in the conversion.
  EXPECT_NEAR(18.5 / 24, values[3].date, 1e-9);
  EXPECT_EQ(QStringLiteral("Answered"), Text(values[4]));
  EXPECT_TRUE(panel->GetDlgItem(kClear)->IsWindowEnabled());
  EXPECT_TRUE(vytest::SaveScreenshot(panel->Dialog(), QStringLiteral("SearchPanel.png")));
}

TEST_F(SearchPanel, ClearEmptiesTheSearchButKeepsAListsDefault) {
  const QString status = hqmRepTermCode(QStringLiteral("<646I>"));
  const QString sentVia = hqmRepTermCode(QStringLiteral("<648I>"));
  Choose(status);
  // The status list opens on its default, while the sent-via list further down opens empty; Clear
  // treats the two differently.
  EXPECT_EQ(QStringLiteral("Open"), Dropdown()->Text());
  ASSERT_TRUE(Dropdown()->Choose(QStringLiteral("Answered")));
  Choose(sentVia);
  EXPECT_EQ(QString(), Dropdown()->Text());
  ASSERT_TRUE(Dropdown()->Choose(QStringLiteral("E-mail")));
  Choose(QStringLiteral("Comments"));
  // The pointer is kept to prove that choosing the same column again leaves the same editor in
  // place, not a new one with the text copied over.
  CWnd* comments = panel->EditorWindow();
  panel->EditorWindow()->SetWindowText(QStringLiteral("gutters"));
  Choose(QStringLiteral("Comments"));  // the same column again changes nothing
  EXPECT_EQ(comments, panel->EditorWindow());
  EXPECT_EQ(QStringLiteral("gutters"), panel->EditorWindow()->GetWindowText());
  Press(kSearchNow);
  // Clear disables its own button, so the focus is put there first to see that it moves on to
  // Search Now rather than being lost.
  panel->GetDlgItem(kClear)->SetFocus();

  panel->Clear();
  EXPECT_EQ(QString(), panel->GetColumn());
  EXPECT_EQ(QString(), panel->ColumnList()->Text());
  EXPECT_FALSE(panel->GetDlgItem(kClear)->IsWindowEnabled());
  EXPECT_EQ(panel->GetDlgItem(kSearchNow)->GetSafeHwnd(), QApplication::focusWidget());
  // One search by the user and one from Clear; choosing a column, done several times above, starts
  // none.
  EXPECT_EQ((std::vector<bool>{true, false}), searches);
  EXPECT_EQ(QString(), Text(values.back()));
  Choose(QStringLiteral("Comments"));
  EXPECT_EQ(QString(), panel->EditorWindow()->GetWindowText());
  // A list without a default is emptied; one with a default is left as it is.
  Choose(sentVia);
  EXPECT_EQ(QString(), Dropdown()->Text());
  Choose(status);
  // It keeps the user's choice and does not go back to "Open".
  EXPECT_EQ(QStringLiteral("Answered"), Dropdown()->Text());
}

TEST_F(SearchPanel, AdvancedConditionsMarkTheButtonUntilCleared) {
  panel->ShowConditions();
  vydmConditionEditor* editor = nullptr;
  // The editor is looked for among all widgets, since its window is not a child the panel hands
  // out. Being visible and having a "field" list tells it from other condition editors.
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* shown = dynamic_cast<vydmConditionEditor*>(widget);
    if (shown && shown->isVisible() && shown->findChild<QComboBox*>(QStringLiteral("field"))) editor = shown;
  }
  ASSERT_NE(nullptr, editor);
  // Taken from the editor because the OK button belongs to the window around it.
  QWidget* window = editor->window();
  editor->findChild<QComboBox*>(QStringLiteral("field"))->setCurrentText(QStringLiteral("Subject"));
  editor->findChild<QComboBox*>(QStringLiteral("operation"))->setCurrentText(QStringLiteral("="));
  editor->findChild<QLineEdit*>(QStringLiteral("value"))->setText(QStringLiteral("1"));
  // Add turns the three inputs into a condition, Subject = 1, so they are filled in first; OK then
  // closes the window with the condition in force.
  QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("add")), Qt::LeftButton);
  QTest::mouseClick(window->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);

  EXPECT_TRUE(panel->ConditionsExist());
  EXPECT_EQ(QStringLiteral("* &Advanced... *"), panel->GetDlgItem(kAdvanced)->GetWindowText());
  // Clear drops the advanced conditions as well as the simple search, and the asterisks around the
  // caption go with them.
  panel->Clear();
  EXPECT_FALSE(panel->ConditionsExist());
  EXPECT_EQ(QStringLiteral("&Advanced..."), panel->GetDlgItem(kAdvanced)->GetWindowText());
}

}  // namespace

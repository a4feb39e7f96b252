// The search panel of the sample company's log as a newcomer uses it:
// Return in "Search for" goes on to Search Now, and Return there searches;
// before a column is chosen "Search for" shows that it takes nothing; what
// is pasted into a search field is kept to what its search can use, and
// what it could not keep is said; conditions the log cannot use are said
// to be so when Search Now is pressed.
#include "samplelog.h"

#include "mfc/icons.h"
#include "win/module.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QSpinBox>
#include <QPalette>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace {

using namespace logtest;
namespace user = vytest::user;

class SampleCompanySearch : public SampleCompanyLog {
 protected:
  void SetUp() override {
    SampleCompanyLog::SetUp();
    if (HasFatalFailure()) return;
    log_ = std::make_unique<LogWindowUser>(OpenLog());
    ASSERT_NE(log_->Frame(), nullptr);
    ASSERT_TRUE(log_->ChooseJob(QStringLiteral("J-100"), 0));
  }
  void TearDown() override {
    log_.reset();
    SampleCompanyLog::TearDown();
  }
  std::unique_ptr<LogWindowUser> log_;
};

TEST_F(SampleCompanySearch, ReturnInSearchForGoesOnToSearchNowWhichReturnRuns) {
  TypeEntry(*log_, QStringLiteral("03/02/2026"), QStringLiteral("Crane permit"));
  TypeEntry(*log_, QStringLiteral("03/09/2026"), QStringLiteral("Roof samples"));
  log_->Press(QStringLiteral("Search"));
  QAbstractButton* searchNow = user::ButtonNamed(log_->Frame(), QStringLiteral("Search Now"));
  ASSERT_NE(searchNow, nullptr);
  // From a contact's or a date's field as from a text's (searched last).
  const struct {
    const char* column;
    const char* text;
  } fields[] = {{"From", "Ada"}, {"Due By", "03/09/2026"}, {"Subject", "roof"}};
  for (const auto& field : fields) {
    SCOPED_TRACE(field.column);
    QLineEdit* searchFor = log_->ChooseSearchColumn(QString::fromLatin1(field.column));
    ASSERT_NE(searchFor, nullptr);
    user::Click(searchFor);
    user::Type(QString::fromLatin1(field.text));
    user::Key(Qt::Key_Return);
    EXPECT_TRUE(user::WaitFor([searchNow] { return user::FocusWidget() == searchNow; }))
        << (user::FocusWidget() ? user::FocusWidget()->metaObject()->className() : "no focus");
  }
  user::Key(Qt::Key_Return);
  EXPECT_TRUE(user::WaitFor([this] { return log_->Subjects() == QStringList{"Roof samples"}; }))
      << log_->Subjects().join(", ").toStdString();
}

TEST_F(SampleCompanySearch, BeforeAColumnIsChosenSearchForShowsItTakesNothing) {
  log_->Press(QStringLiteral("Search"));
  // The field beside "Search for:" (control 207 of the panel).
  QLineEdit* searchFor = nullptr;
  ASSERT_TRUE(user::WaitFor([&] {
    for (QLineEdit* edit : log_->Children<QLineEdit>())
      if (edit->isVisible() && edit->property("vyCtrlId").toUInt() == 207) searchFor = edit;
    return searchFor != nullptr;
  }));
  user::Click(searchFor);
  user::Type(QStringLiteral("roof"));
  EXPECT_TRUE(searchFor->text().isEmpty());
  EXPECT_FALSE(searchFor->isEnabled());
  // Drawn as a field that takes no typing is, on the window's face colour.
  EXPECT_EQ(searchFor->palette().color(QPalette::Base), searchFor->palette().color(QPalette::Window));
  EXPECT_TRUE(vytest::SaveScreenshot(log_->Frame(), QStringLiteral("samplelog-search-nocolumn.png")));
}

TEST_F(SampleCompanySearch, APastedSearchTextIsKeptToWhatItsSearchCanUse) {
  const QString pasted(32767, u'7');
  QGuiApplication::clipboard()->setText(pasted);
  // What each field keeps, and the box that says what became of the paste.
  const struct {
    const char* column;
    int kept;
    const char* said;
  } fields[] = {{"Subject", 30, "Paste Cut Short"},
                {"From", 60, "Paste Cut Short"},
                {"Due By", 10, "Paste Cut Short"},
                {"Time", 0, "Paste Refused"}};  // digits alone are no time
  log_->Press(QStringLiteral("Search"));
  for (const auto& field : fields) {
    SCOPED_TRACE(field.column);
    QLineEdit* searchFor = log_->ChooseSearchColumn(QString::fromLatin1(field.column));
    ASSERT_NE(searchFor, nullptr);
    user::Click(searchFor);
    user::Key(Qt::Key_A, Qt::ControlModifier);
    user::ModalSeen seen;
    user::AnswerNextModal(Qt::Key_Return, &seen);
    user::Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(user::WaitFor([&seen] { return seen.shown == 1; }));
    EXPECT_EQ(seen.title, field.said);
    EXPECT_EQ(searchFor->text(), pasted.left(field.kept));
    EXPECT_TRUE(user::WaitFor([searchFor] { return user::FocusWidget() == searchFor; }));
  }
}

// The width a combo box needs to show a text whole, beside its arrow.
int WidthShowing(const QComboBox& combo, const QString& text) {
  QStyleOptionComboBox option;
  option.initFrom(&combo);
  option.editable = combo.isEditable();
  const QSize content(combo.fontMetrics().horizontalAdvance(text), combo.fontMetrics().height());
  return combo.style()->sizeFromContents(QStyle::CT_ComboBox, &option, content, &combo).width();
}

// "Column to search" shows each of its entries whole, the longest too,
// wherever the row has room for that beside a date in "Search for"; at the
// log's opening size, narrower than that, "Search for" still holds a date
// whole and the list takes the rest.
TEST_F(SampleCompanySearch, TheColumnToSearchListIsAsWideAsItsLongestEntry) {
  QLineEdit* searchFor = log_->OpenSearch(QStringLiteral("Date"));
  ASSERT_NE(searchFor, nullptr);
  QComboBox* columns = nullptr;
  for (QComboBox* combo : log_->Children<QComboBox>())
    if (combo->findText(QStringLiteral("Completed On")) >= 0) columns = combo;
  ASSERT_NE(columns, nullptr);
  ASSERT_TRUE(user::WaitFor([columns] { return columns->isVisible(); }));
  int longest = 0;
  for (int item = 0; item < columns->count(); ++item)
    longest = std::max(longest, WidthShowing(*columns, columns->itemText(item)));
  const QString date = QStringLiteral("12/31/2026");
  const int dateWidth = searchFor->fontMetrics().horizontalAdvance(date);
  EXPECT_TRUE(vytest::SaveScreenshot(log_->Frame(), QStringLiteral("samplelog-search-columns.png")));
  EXPECT_GE(searchFor->contentsRect().width(), dateWidth);
  EXPECT_GT(columns->width(), searchFor->width() / 2);

  QWidget* frame = log_->Frame();
  ASSERT_NE(frame, nullptr);
  frame->resize(frame->width() + longest, frame->height());
  ASSERT_TRUE(user::WaitFor([columns, longest] { return columns->width() >= longest; }))
      << columns->width() << " of " << longest;
  EXPECT_GE(searchFor->contentsRect().width(), dateWidth);
}

// Picks the entry `text` of a combo box from its dropped list, with clicks.
void PickFrom(QComboBox* combo, const QString& text) {
  user::Click(combo);
  ASSERT_TRUE(user::WaitFor([combo] { return combo->view()->isVisible(); }));
  const QModelIndex index = combo->model()->index(combo->findText(text), 0);
  ASSERT_TRUE(index.isValid()) << text.toStdString();
  combo->view()->scrollTo(index);
  user::Click(combo->view()->viewport(), combo->view()->visualRect(index).center());
  ASSERT_TRUE(user::WaitFor([combo, text] { return !combo->view()->isVisible() && combo->currentText() == text; }));
}

// The advanced search's condition dialog is a window of the program (its
// icon) that offers the fields a person searches by, by the log's headings,
// and words a condition so; the search then finds by it.
TEST_F(SampleCompanySearch, TheConditionDialogOffersTheLogsHeadingsAndSearchesByThem) {
  TypeEntry(*log_, QStringLiteral("03/02/2026"), QStringLiteral("Crane permit"));
  TypeEntry(*log_, QStringLiteral("03/09/2026"), QStringLiteral("Roof samples"));
  log_->Press(QStringLiteral("Search"));
  bool set = false;
  user::OnNextModal([&set](QWidget* dialog) {
    const HICON program = LoadIconA(GetModuleHandleA(nullptr), 1);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(dialog->windowIcon().pixmap(32, 32).toImage(), program->pixmap(32, 32).toImage());
    auto* field = dialog->findChild<QComboBox*>(QStringLiteral("field"));
    ASSERT_NE(field, nullptr);
    QStringList offered;
    for (int item = 0; item < field->count(); ++item) offered << field->itemText(item);
    for (const char* heading : {"Date", "Subject", "Due By", "Status", "Comments"})
      EXPECT_TRUE(offered.contains(QString::fromLatin1(heading))) << heading << " in " << offered.join(", ").toStdString();
    for (const QString& offer : offered)
      EXPECT_FALSE(offer.startsWith(QStringLiteral("CL"))) << offer.toStdString() << " is a name of the data file";
    PickFrom(field, QStringLiteral("Subject"));
    user::Click(dialog->findChild<QLineEdit*>(QStringLiteral("value")));
    user::Type(QStringLiteral("Roof samples"));
    user::ClickButton(dialog, QStringLiteral("Add"));
    auto* conditions = dialog->findChild<QListWidget*>(QStringLiteral("conditionList"));
    ASSERT_NE(conditions, nullptr);
    ASSERT_EQ(conditions->count(), 1);
    EXPECT_EQ(conditions->item(0)->text(), QStringLiteral("Subject = \"Roof samples\""));
    EXPECT_TRUE(vytest::SaveScreenshot(dialog, QStringLiteral("samplelog-conditions.png")));
    user::ClickButton(dialog, QStringLiteral("OK"));
    set = true;
  });
  log_->Press(QStringLiteral("Advanced..."));
  ASSERT_TRUE(user::WaitFor([&set] { return set; }));
  ASSERT_TRUE(user::WaitForNoModal());
  log_->Press(QStringLiteral("Search Now"));
  EXPECT_TRUE(user::WaitFor([this] { return log_->Subjects() == QStringList{"Roof samples"}; }))
      << log_->Subjects().join(", ").toStdString();
}

// Conditions the condition dialog takes and the log cannot use (one
// condition in two pairs of parentheses, which the log refuses to nest
// deeper than there are conditions), entered and searched with keys: Search
// Now says that the log cannot search and why, in a box of the log's
// window; the grid keeps what it listed, and the keys are back in the
// window.
TEST_F(SampleCompanySearch, SearchNowWithConditionsTheLogCannotUseSaysWhy) {
  TypeEntry(*log_, QStringLiteral("03/02/2026"), QStringLiteral("Crane permit"));
  const QStringList listed = log_->Subjects();
  log_->Press(QStringLiteral("Search"));
  bool set = false;
  user::OnNextModal([&set](QWidget* dialog) {
    user::Click(dialog->findChild<QSpinBox*>(QStringLiteral("open")));
    user::Key(Qt::Key_A, Qt::ControlModifier);
    user::Type(QStringLiteral("2"));
    user::Key(Qt::Key_Tab);  // the field
    auto* field = dialog->findChild<QComboBox*>(QStringLiteral("field"));
    ASSERT_NE(field, nullptr);
    user::Key(Qt::Key_Home);
    for (int item = 0; item < field->count() && field->currentText() != QStringLiteral("Date"); ++item)
      user::Key(Qt::Key_Down);
    ASSERT_EQ(field->currentText(), QStringLiteral("Date"));
    user::Key(Qt::Key_Tab);  // the operation: =
    user::Key(Qt::Key_Tab);
    user::Type(QStringLiteral("12/12/2025"));
    user::Key(Qt::Key_Tab);
    user::Key(Qt::Key_A, Qt::ControlModifier);
    user::Type(QStringLiteral("2"));
    user::Key(Qt::Key_Tab);  // Add
    EXPECT_EQ(user::FocusWidget(), dialog->findChild<QWidget*>(QStringLiteral("add")));
    user::Key(Qt::Key_Space);
    auto* conditions = dialog->findChild<QListWidget*>(QStringLiteral("conditionList"));
    ASSERT_NE(conditions, nullptr);
    auto* error = dialog->findChild<QLabel*>(QStringLiteral("error"));
    ASSERT_EQ(conditions->count(), 1) << (error ? error->text().toStdString() : std::string());
    EXPECT_EQ(conditions->item(0)->text(), QStringLiteral("((Date = \"12/12/2025\"))"));
    user::ClickButton(dialog, QStringLiteral("OK"));
    set = true;
  });
  log_->Press(QStringLiteral("Advanced..."));
  ASSERT_TRUE(user::WaitFor([&set] { return set; }));
  ASSERT_TRUE(user::WaitForNoModal());
  QWidget* owner = nullptr;
  QString said;
  user::OnNextModal([&](QWidget* box) {
    owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
    if (auto* message = qobject_cast<QMessageBox*>(box)) said = message->text();
    EXPECT_TRUE(vytest::SaveScreenshot(box, QStringLiteral("samplelog-search-refused.png")));
    user::Key(Qt::Key_Return);
  });
  user::Key(Qt::Key_E, Qt::AltModifier);  // S&earch Now
  ASSERT_TRUE(user::WaitFor([&] { return !said.isEmpty(); }));
  EXPECT_TRUE(said.startsWith(QStringLiteral("Unable to search the Correspondence Log.  "))) << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("The search cannot use these conditions: condition 1 opens 2 parentheses, "
                                           "and a condition may open or close no more than there are conditions (1). "
                                           "Take out the parentheses it does not need.")))
      << said.toStdString();
  EXPECT_EQ(owner, log_->Frame()) << "a box of the log's window";
  EXPECT_TRUE(user::WaitFor([this] { return user::FocusWidget() && user::FocusWidget()->window() == log_->Frame(); }));
  EXPECT_EQ(log_->Subjects(), listed);
}

}  // namespace

// The search panel of the sample company's log as a newcomer uses it:
// Return in "Search for" goes on to Search Now, and Return there searches;
// before a column is chosen "Search for" shows that it takes nothing; what
// is pasted into a search field is kept to what its search can use.
#include "samplelog.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPalette>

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
    for (QLineEdit* edit : log_->Frame()->findChildren<QLineEdit*>())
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
  const struct {
    const char* column;
    int kept;
  } fields[] = {{"Subject", 30}, {"From", 60}, {"Due By", 10}, {"Time", 11}};
  log_->Press(QStringLiteral("Search"));
  for (const auto& field : fields) {
    SCOPED_TRACE(field.column);
    QLineEdit* searchFor = log_->ChooseSearchColumn(QString::fromLatin1(field.column));
    ASSERT_NE(searchFor, nullptr);
    user::Click(searchFor);
    user::Key(Qt::Key_A, Qt::ControlModifier);
    user::Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(searchFor->text(), pasted.left(field.kept));
  }
}

}  // namespace

// A window whose handling of what a person did meets a data file it cannot
// read, used as a person does under a window manager: the box that says so
// comes over the window, and once it is answered the window is as it was,
// its fields holding what was typed, and the keys are back in the field
// the person typed in last, though a button pressed took them.

#include "mfc/afxdlg.h"
#include "testsupport/unansweredboxes.h"
#include "testsupport/useractions.h"
#include "vycommon/status.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include <functional>

namespace user = vytest::user;

// Named, as the files of a unity build share their anonymous namespace.
namespace datafailurekeystest {

constexpr UINT kNameEdit = 11;
constexpr UINT kNoteEdit = 12;
constexpr UINT kCheckButton = 13;

vyDialogTemplate DialogTemplate() {
  vyDialogTemplate dialog;
  dialog.title = QStringLiteral("Entry");
  dialog.size = QSize(220, 70);
  const DWORD stop = WS_VISIBLE | WS_TABSTOP;
  dialog.items = {
      {kNameEdit, vyControlKind::Edit, QRect(7, 7, 100, 12), {}, stop | WS_BORDER, {}},
      {kNoteEdit, vyControlKind::Edit, QRect(7, 25, 100, 12), {}, stop | WS_BORDER, {}},
      {kCheckButton, vyControlKind::PushButton, QRect(160, 25, 50, 14), QStringLiteral("&Check"), stop, {}},
      {IDOK, vyControlKind::DefPushButton, QRect(160, 7, 50, 14), QStringLiteral("OK"), stop, {}},
  };
  return dialog;
}

// Check and OK read a data file that cannot be read.
class EntryDialog : public CDialog {
 public:
  EntryDialog() { OnCommandId(kCheckButton, [] { Read(); }); }
  void OnOK() override { Read(); }

 private:
  static void Read() {
    throw x_abort_exception(QStringLiteral("Data file error while looking for a record: a named pipe stands there"),
                            X_ABORT_CANNOT_OPEN, QStringLiteral("/company/master.qzm"));
  }
};

class DataFailureKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dialog.CreateIndirect(DialogTemplate()));
    ASSERT_TRUE(user::ShowActive(dialog.GetSafeHwnd()));
    user::Click(Field(kNameEdit));
    user::Type(QStringLiteral("Footings"));
    user::Key(Qt::Key_Tab);
    user::Type(QStringLiteral("poured"));
  }
  void TearDown() override { EXPECT_TRUE(unanswered.Texts().isEmpty()) << unanswered.Texts().join(u'\n').toStdString(); }
  QLineEdit* Field(UINT id) const { return qobject_cast<QLineEdit*>(dialog.GetDlgItem(id)->GetSafeHwnd()); }
  QWidget* Control(UINT id) const { return dialog.GetDlgItem(id)->GetSafeHwnd(); }

  EntryDialog dialog;
  // A box that keys gone astray brought up is closed, and fails the test.
  user::UnansweredBoxes unanswered;
};

TEST_F(DataFailureKeysTest, TheBoxComesOverTheWindowWhichKeepsWhatWasTypedAndGivesTheKeysBackToTheField) {
  const struct {
    const char* how;
    UINT field;  // where the keys are as the person acts
    std::function<void()> act;
  } ways[] = {
      {"an access key pressed in a field", kNoteEdit, [] { user::Key(Qt::Key_C, Qt::AltModifier); }},
      {"Return in a field, which presses the default button", kNameEdit, [] { user::Key(Qt::Key_Return); }},
      {"a click on a button, which takes the keys", kNoteEdit, [this] { user::Click(Control(kCheckButton)); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    user::Click(Field(way.field));
    user::ModalSeen seen;
    QWidget* over = nullptr;
    user::OnNextModal([&](QWidget* box) {
      over = box->parentWidget() ? box->parentWidget()->window() : nullptr;
      seen.title = box->windowTitle();
      user::Key(Qt::Key_Return);
    });
    way.act();
    ASSERT_TRUE(user::WaitFor([&] { return !seen.title.isEmpty(); })) << "no box said it";
    EXPECT_EQ(seen.title, QStringLiteral("Cannot Open Data File"));
    EXPECT_EQ(over, dialog.GetSafeHwnd());
    ASSERT_TRUE(user::WaitForNoModal());
    EXPECT_TRUE(dialog.GetSafeHwnd()->isVisible());
    EXPECT_EQ(Field(kNameEdit)->text(), QStringLiteral("Footings"));
    EXPECT_EQ(Field(kNoteEdit)->text(), QStringLiteral("poured"));
    QWidget* field = Field(way.field);
    EXPECT_TRUE(user::WaitFor([field] { return user::FocusWidget() == field; }))
        << "the keys are on " << (user::FocusWidget() ? user::FocusWidget()->metaObject()->className() : "nothing");
  }
  // Typing goes on in the field the keys went back to.
  user::Key(Qt::Key_End);
  user::Type(QStringLiteral("-today"));
  EXPECT_EQ(Field(kNoteEdit)->text(), QStringLiteral("poured-today"));
}

}  // namespace datafailurekeystest

// The paste guard over every kind of editor Qt makes, as a user pastes: from
// a clipboard that holds nothing (on X nobody owns it; a copy with nothing
// selected copies nothing) the paste keys, the middle button and the
// context menu's Paste change nothing and the window stays; a clipboard or
// selection that holds text still pastes it.  On this Qt a text edit's
// paste from such a clipboard ends the program.  The guard is the one the
// test program's main() installed, as the host's main() does.

#include "testsupport/clipboardactions.h"
#include "testsupport/useractions.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace user = vytest::user;

namespace {

// One kind of editor: made in a dialog, made ready to take keys (the table
// opens its cell's editor), and read.
struct EditorKind {
  const char* name;
  std::function<QWidget*()> make;
  std::function<QWidget*(QWidget* made)> open;
  std::function<QString(QWidget* made)> text;
  const char* pasted;  // a text it takes whole; none for one that takes no paste
};

QWidget* Itself(QWidget* made) { return made; }

QWidget* CellEditor(QWidget* made) {
  auto* table = static_cast<QTableWidget*>(made);
  user::DoubleClick(table->viewport(), table->visualItemRect(table->item(0, 0)).center());
  QLineEdit* editor = nullptr;
  EXPECT_TRUE(user::WaitFor([&] { return (editor = table->findChild<QLineEdit*>()) && editor->hasFocus(); }));
  return editor;
}

std::vector<EditorKind> Kinds() {
  const auto text = [](QWidget* made) { return user::EditorText(made); };
  return {
      {"line edit", [] { return new QLineEdit; }, Itself, text, "Pasted"},
      {"plain text edit", [] { return new QPlainTextEdit; }, Itself, text, "Pasted"},
      {"rich text edit", [] { return new QTextEdit; }, Itself, text, "Pasted"},
      {"read-only text edit",
       [] {
         auto* edit = new QPlainTextEdit(QStringLiteral("Kept"));
         edit->setReadOnly(true);
         return edit;
       },
       Itself, text, nullptr},
      {"spin box", [] { return new QSpinBox; }, Itself, text, "42"},
      {"date edit", [] { return new QDateEdit(QDate(2026, 3, 19)); }, Itself, text, nullptr},
      {"editable combo",
       [] {
         auto* combo = new QComboBox;
         combo->setEditable(true);
         return combo;
       },
       Itself, text, "Pasted"},
      {"table cell editor",
       [] {
         auto* table = new QTableWidget(1, 1);
         table->setItem(0, 0, new QTableWidgetItem);
         return table;
       },
       CellEditor,
       [](QWidget* made) { return user::EditorText(made->findChild<QLineEdit*>()); },
       "Pasted"},
  };
}

class PasteGuard : public ::testing::TestWithParam<EditorKind> {
 protected:
  void SetUp() override {
    dialog = new QDialog;
    dialog->setWindowTitle(QString::fromLatin1(GetParam().name));
    auto* layout = new QVBoxLayout(dialog);
    made = GetParam().make();
    layout->addWidget(made);
    ASSERT_TRUE(user::ShowActive(dialog));
    user::Click(made);
    editor = GetParam().open(made);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(user::WaitFor([this] { return editor->hasFocus() || editor->isAncestorOf(user::FocusWidget()); }));
    before = GetParam().text(made);
  }
  void TearDown() override { delete dialog.data(); }

  QPointer<QDialog> dialog;
  QWidget* made = nullptr;
  QWidget* editor = nullptr;
  QString before;
};

TEST_P(PasteGuard, APasteFromAnEmptyClipboardChangesNothing) {
  user::PasteFromAnEmptyClipboard(editor);
  ASSERT_TRUE(dialog && dialog->isVisible());
  EXPECT_EQ(GetParam().text(made), before);

  // The editor's own menu offers no Paste.
  bool seen = false;
  bool offered = true;
  user::OnNextPopup([&](QWidget* popup) {
    seen = true;
    offered = false;
    for (QAction* action : popup->actions()) {
      if (action->objectName() == "edit-paste") offered = action->isEnabled();
    }
    user::Key(Qt::Key_Escape);
  });
  user::Click(editor, QPoint(-1, -1), Qt::RightButton);
  ASSERT_TRUE(user::WaitFor([&seen] { return seen && !QApplication::activePopupWidget(); }));
  EXPECT_FALSE(offered);
  EXPECT_EQ(GetParam().text(made), before);
}

TEST_P(PasteGuard, AClipboardOrSelectionHoldingTextStillPastes) {
  if (!GetParam().pasted) GTEST_SKIP() << "the editor takes no paste";
  const QString pasted = QString::fromLatin1(GetParam().pasted);
  QGuiApplication::clipboard()->setText(pasted);
  user::Key(Qt::Key_A, Qt::ControlModifier);
  user::Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(user::WaitFor([&] { return GetParam().text(made) == pasted; })) << GetParam().text(made).toStdString();
  if (!QGuiApplication::clipboard()->supportsSelection()) return;
  user::Key(Qt::Key_A, Qt::ControlModifier);
  user::Key(Qt::Key_Delete);
  QGuiApplication::clipboard()->setText(pasted, QClipboard::Selection);
  user::Click(editor, QPoint(-1, -1), Qt::MiddleButton);
  EXPECT_TRUE(user::WaitFor([&] { return GetParam().text(made).contains(pasted); }))
      << GetParam().text(made).toStdString();
}

std::string NameOf(const ::testing::TestParamInfo<EditorKind>& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, PasteGuard, ::testing::ValuesIn(Kinds()), NameOf);

}  // namespace

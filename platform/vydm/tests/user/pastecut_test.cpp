// A paste longer than a text field holds, in a grid's cell (its line and
// the box of several lines it opens) and in a window's fields: the field
// keeps what fits, and a box owned by the window says that the paste was
// cut and to how many characters; once it is answered the keys are back in
// the field, in the window, which is the active one again (the cell's box
// opens again once it is), so that a click moves them to the next field.
// A key typed past the length is refused without a box.
#include "testsupport/readiness.h"
#include "testsupport/testenv.h"
#include "testsupport/unansweredboxes.h"
#include "testsupport/useractions.h"
#include "vydm/exchange.h"
#include "vydm/gridcontrols.h"
#include "vydm/stringmem.h"
#include "vydm/strformatter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableView>

#include <functional>
#include <memory>

namespace user = vytest::user;

namespace {

// What each field holds at most (a permit number's length).
constexpr int kLength = 20;
const QString kHeld = QStringLiteral("PN-");

class PasteCutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(700, 260);
    windowWnd.Attach(&window);
    row.AppendRow({kHeld});
    grid = std::make_unique<vydmGridWnd>(&windowWnd, 300, vydmControlAttribs(230, 10, 450, 200),
                                         vydmGridAttribs(STD_GRID_STYLE), &row);
    cell = new vydmMultiLineEditCombo(grid.get(), 201, {}, vydmDEXProxy(&row, 0), kLength);
    grid->AddColumn(cell, vydmGridColAttribs("Permit No.", 8, 20, 32512, 0x241, 0xFFFFFF));
    ASSERT_TRUE(line.Create(WS_VISIBLE | WS_TABSTOP | WS_BORDER, QRect(10, 10, 200, 24), &windowWnd, 101));
    ASSERT_TRUE(box.Create(WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_MULTILINE, QRect(10, 44, 200, 80), &windowWnd, 102));
    lineLength.Attach(line);
    boxLength.Attach(box);
    line.SetWindowText(kHeld);
    qobject_cast<QPlainTextEdit*>(box.GetSafeHwnd())->setPlainText(kHeld);
    ASSERT_TRUE(user::ShowActive(&window));
  }
  void TearDown() override {
    EXPECT_EQ(unanswered.Texts(), QStringList()) << "boxes no step answered";
    grid.reset();
    (void)windowWnd.Detach();
  }

  QTableView* View() const { return grid->ImplWindow(); }
  // A way into a field, and what it shows and holds.
  struct Field {
    const char* name;
    std::function<void()> enter;
    std::function<QWidget*()> editor;
    std::function<QString()> held;
  };
  Field Cell() {
    return {"a grid's cell",
            [this] { user::Click(View()->viewport(), View()->visualRect(View()->model()->index(0, 0)).center()); },
            [this] { return static_cast<QWidget*>(cell->Edit()); },
            [this] { return row.NewValueAsString(0); }};
  }
  // The box of several lines that the cell's editor opens (Alt+Down).
  Field CellBox() {
    return {"a grid cell's box of several lines",
            [this] {
              if (cell->IsDroppedDown()) return;
              Cell().enter();
              ASSERT_TRUE(user::WaitFor([this] { return user::FocusWidget() == cell->Edit(); }));
              user::Key(Qt::Key_Down, Qt::AltModifier);
              ASSERT_TRUE(user::WaitFor([this] { return cell->IsDroppedDown(); }));
            },
            [this] { return static_cast<QWidget*>(cell->Box()); }, [this] { return row.NewValueAsString(0); }};
  }
  Field LineField() {
    return {"a window's field", [this] { user::Click(line.GetSafeHwnd()); }, [this] { return line.GetSafeHwnd(); },
            [this] { return line.GetWindowText(); }};
  }
  Field BoxField() {
    auto* text = qobject_cast<QPlainTextEdit*>(box.GetSafeHwnd());
    return {"a window's field of several lines", [text] { user::Click(text->viewport()); },
            [text] { return static_cast<QWidget*>(text); }, [text] { return text->toPlainText(); }};
  }

  QWidget window;
  CWnd windowWnd;
  vydmStringMemDataSource row{0, {"PERMIT"}, {}, "row"};
  std::unique_ptr<vydmGridWnd> grid;
  vydmMultiLineEditCombo* cell = nullptr;
  vyEdit line;
  vyEdit box;
  vyStrEditFormatter lineLength{kLength, 0, 0};
  vyStrEditFormatter boxLength{kLength, 0, 0};
  user::UnansweredBoxes unanswered;
};

// The text of a box shown, and the window it belongs to.
struct BoxSeen {
  int shown = 0;
  QString title;
  QString text;
  QWidget* owner = nullptr;
};
void AnswerAndKeep(BoxSeen* seen) {
  user::OnNextModal([seen](QWidget* box) {
    seen->owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
    seen->title = box->windowTitle();
    if (auto* message = qobject_cast<QMessageBox*>(box)) seen->text = message->text();
    ++seen->shown;
    user::Key(Qt::Key_Return);
  });
}

TEST_F(PasteCutTest, APasteLongerThanTheFieldHoldsIsCutAndSaidInABoxOfTheWindow) {
  const QString pasted = QStringLiteral("0123456789").repeated(300);  // 3,000 characters
  const QString kept = kHeld + pasted.left(kLength - kHeld.size());
  for (const Field& field : {Cell(), CellBox(), LineField(), BoxField()}) {
    for (const bool shiftInsert : {false, true}) {
      SCOPED_TRACE(std::string(field.name) + (shiftInsert ? ", Shift+Insert" : ", Ctrl+V"));
      QGuiApplication::clipboard()->setText(pasted);
      field.enter();
      ASSERT_TRUE(user::WaitFor([&] { return user::FocusWidget() == field.editor(); }));
      user::Key(Qt::Key_End);
      BoxSeen seen;
      AnswerAndKeep(&seen);
      user::Key(shiftInsert ? Qt::Key_Insert : Qt::Key_V, shiftInsert ? Qt::ShiftModifier : Qt::ControlModifier);
      ASSERT_TRUE(user::WaitFor([&] { return seen.shown == 1; }));
      EXPECT_EQ(seen.title, "Paste Cut Short");
      EXPECT_TRUE(seen.text.contains(QStringLiteral("holds no more than %1 characters").arg(kLength)))
          << seen.text.toStdString();
      EXPECT_EQ(seen.owner, &window) << "a box of the field's window";
      EXPECT_TRUE(user::WaitFor([&] { return user::FocusWidget() == field.editor(); })) << "the keys are back";
      // In the window the person works in: one the program no longer took
      // for its active window would take no click or access key once the
      // cell's box closed.
      EXPECT_EQ(QApplication::activeWindow(), &window) << "the active window is "
                                                        << user::Describe(QApplication::activeWindow());
      EXPECT_EQ(field.held(), kept);
      // A key typed past the length is refused without a word (a box would
      // take the keys that follow, and stay unanswered).
      user::Type(QStringLiteral("x"));
      EXPECT_EQ(field.held(), kept);
      // Back to what the field held, for the next way.
      user::Key(Qt::Key_A, Qt::ControlModifier);
      user::Type(kHeld);
      EXPECT_EQ(field.held(), kHeld);
    }
    // The cell's box is closed again for the next field's click.
    if (cell->IsDroppedDown()) user::Key(Qt::Key_Escape);
    ASSERT_TRUE(user::WaitFor([this] { return !cell->IsDroppedDown(); }));
  }
  EXPECT_TRUE(vytest::SaveScreenshot(&window, "paste-cut.png"));
}

}  // namespace

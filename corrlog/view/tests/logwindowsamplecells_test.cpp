// The cells of the sample company's log as a newcomer types through them:
// Tab and Return each move on from every cell of a row and what is typed
// next lands in the next cell; Escape takes back the edit of a saved row's
// subject; a new row's attachments are taken through its attachments cell
// and through the row's menu, opened from the cell being edited, and marked
// at once.
#include "samplelog.h"

#include "vydm/gridcontrols.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

namespace {

using namespace logtest;
namespace user = vytest::user;

const QString kSubjectColumn = QStringLiteral("Subject");

// The headings of the cells a row is typed through, in order: the shown
// columns with an editor that takes keys (the picture cells are clicked).
QStringList TypedHeadings(const LogWindowUser& log) {
  QStringList headings;
  vydmGridWnd* grid = log.GridWindow();
  QTableView* view = log.Grid();
  if (!grid || !view) return headings;
  for (int column = 0; column < grid->NumColumns(); ++column) {
    CWnd* control = grid->ColumnControl(column);
    if (control && !dynamic_cast<vydmBmpCheckBox*>(control) && !view->isColumnHidden(column)) {
      headings << grid->ColumnLabel(column);
    }
  }
  return headings;
}

// Whether the keys go to the editor of a column's cell.
bool FocusInCell(const LogWindowUser& log, const QString& heading) {
  vydmGridWnd* grid = log.GridWindow();
  CWnd* control = grid ? grid->ColumnControl(log.Column(heading)) : nullptr;
  QWidget* editor = control ? control->GetSafeHwnd() : nullptr;
  QWidget* focus = user::FocusWidget();
  return editor && editor->isVisible() && focus && (focus == editor || editor->isAncestorOf(focus));
}

TEST_F(SampleCompanyLog, TabAndReturnMoveOnFromEveryCellAndTheNextTextLandsThere) {
  const LogWindowUser log(OpenLog());
  ASSERT_NE(log.Frame(), nullptr);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("J-100"), 0));
  const QStringList headings = TypedHeadings(log);
  ASSERT_GE(headings.size(), 8) << headings.join(", ").toStdString();
  const struct {
    Qt::Key key;
    const char* subject;
  } walks[] = {{Qt::Key_Tab, "Crane permit"}, {Qt::Key_Return, "Roof samples"}};
  for (const auto& walk : walks) {
    SCOPED_TRACE(walk.subject);
    log.Press(QStringLiteral("New"));
    ASSERT_TRUE(user::WaitFor([&] { return FocusInCell(log, headings.first()); }));
    for (const QString& heading : headings) {
      ASSERT_TRUE(FocusInCell(log, heading)) << "the keys are not in " << heading.toStdString();
      if (heading == "Date") user::Type(QStringLiteral("03/02/2026"));
      if (heading == kSubjectColumn) user::Type(QString::fromLatin1(walk.subject));
      user::Key(walk.key);
    }
    // Past the last cell: the row is written and the next row's first cell
    // takes the keys, past the picture cells.
    EXPECT_TRUE(user::WaitFor([&] { return log.Subjects().contains(QString::fromLatin1(walk.subject)); }))
        << log.Subjects().join(", ").toStdString();
    EXPECT_TRUE(FocusInCell(log, headings.first()));
  }
  EXPECT_TRUE(vytest::SaveScreenshot(log.Frame(), QStringLiteral("samplelog-typed-with-tab-and-return.png")));
}

TEST_F(SampleCompanyLog, EscapeTakesBackTheEditOfASavedRowsSubject) {
  const LogWindowUser log(OpenLog());
  ASSERT_NE(log.Frame(), nullptr);
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("J-100"), 0));
  TypeEntry(log, QStringLiteral("03/02/2026"), QStringLiteral("Crane permit"));
  const int row = log.RowOf(QStringLiteral("Crane permit"));
  log.ClickCell(row, kSubjectColumn);
  ASSERT_TRUE(user::WaitFor([&] { return FocusInCell(log, kSubjectColumn); }));
  user::Type(QStringLiteral("Q"));  // over the subject, which the click selected
  ASSERT_NE(log.GridWindow(), nullptr);
  ASSERT_EQ(log.GridWindow()->CellText(row, log.Column(kSubjectColumn)), QStringLiteral("Q"));
  user::Key(Qt::Key_Escape);
  ASSERT_NE(log.GridWindow(), nullptr);
  EXPECT_EQ(log.GridWindow()->CellText(row, log.Column(kSubjectColumn)), QStringLiteral("Crane permit"));
  auto* subject = qobject_cast<QLineEdit*>(user::FocusWidget());
  ASSERT_NE(subject, nullptr) << "the keys left the subject's cell";
  EXPECT_EQ(subject->text(), QStringLiteral("Crane permit"));
  EXPECT_FALSE(log.GridWindow()->DataSource()->IsRowChanged());
  EXPECT_TRUE(vytest::SaveScreenshot(log.Frame(), QStringLiteral("samplelog-escape-undoes.png")));
  // Moving on writes nothing; the window closes without asking.
  log.Press(QStringLiteral("New"));
  EXPECT_EQ(log.Subjects(), QStringList{"Crane permit"});
  log.Press(QStringLiteral("Close"));
  EXPECT_TRUE(user::WaitFor([] { return LogFrames().isEmpty(); }));
}

// What a row's first cell (Quick Launch) and last cell (Attachments) show.
QStringList MarksOfRow(const LogWindowUser& log, int row) {
  const QTableView* grid = log.Grid();
  if (!grid) return {};
  const QAbstractItemModel* rows = grid->model();
  return {rows->index(row, 0).data().toString(), rows->index(row, rows->columnCount() - 1).data().toString()};
}

TEST_F(SampleCompanyLog, ANewRowsAttachmentsAreTakenFromItsCellAndItsMenuAndMarkedAtOnce) {
  const LogWindowUser log(OpenLog());
  ASSERT_NE(log.Frame(), nullptr);
  // Wide enough to show the row's last cell.
  log.Frame()->resize(1260, 600);
  ASSERT_TRUE(user::ShowActive(log.Frame()));
  ASSERT_TRUE(log.ChooseJob(QStringLiteral("J-100"), 0));
  log.Press(QStringLiteral("New"));
  ASSERT_TRUE(user::WaitFor([&log] { return log.FocusInGrid(); }));
  user::Type(QStringLiteral("03/02/2026"));
  for (int cell = 0; cell < 3; ++cell) user::Key(Qt::Key_Return);
  user::Type(QStringLiteral("Crane permit"));
  const int row = 0;
  ASSERT_NE(log.GridWindow(), nullptr);
  ASSERT_TRUE(log.GridWindow()->DataSource()->IsNewRow());

  // A click on the unsaved row's attachments cell opens its attachments.
  bool noted = false;
  user::OnNextModal([&](QWidget* dialog) {
    user::Click(dialog->findChild<QPlainTextEdit*>());
    user::Type(QStringLiteral("Permit at the site office"));
    noted = true;
    user::ClickButton(dialog, QStringLiteral("OK"));
  });
  QTableView* grid = log.Grid();
  ASSERT_NE(grid, nullptr);
  const QRect attachments = grid->visualRect(grid->model()->index(row, grid->model()->columnCount() - 1));
  user::Click(grid->viewport(), attachments.center());
  EXPECT_TRUE(user::WaitFor([&] { return noted; }));
  EXPECT_TRUE(user::WaitForNoModal());
  EXPECT_EQ(MarksOfRow(log, row), (QStringList{QString(), QStringLiteral("@")})) << "marked before it is saved";

  // A right click in the cell being edited opens the row's menu.
  log.ClickCell(row, kSubjectColumn);
  ASSERT_TRUE(user::WaitFor([&] { return FocusInCell(log, kSubjectColumn); }));
  bool linked = false;
  QStringList items;
  user::OnNextPopup([&](QWidget* popup) {
    auto* menu = qobject_cast<QMenu*>(popup);
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) items << action->text();
    user::OnNextModal([&](QWidget* dialog) {
      user::Click(dialog->findChild<QLineEdit*>());
      user::Type(QStringLiteral("/tmp/crane-permit.pdf"));
      user::ClickButton(dialog, QStringLiteral("Add"));
      linked = true;
      user::ClickButton(dialog, QStringLiteral("OK"));
    });
    user::Click(menu, menu->actionGeometry(menu->actions().front()).center());
  });
  ASSERT_NE(log.GridWindow(), nullptr);
  QWidget* editor = log.GridWindow()->ColumnControl(log.Column(kSubjectColumn))->GetSafeHwnd();
  user::Click(editor, editor->rect().center(), Qt::RightButton);
  EXPECT_EQ(items.value(0), QStringLiteral("Attachments"));
  EXPECT_TRUE(user::WaitFor([&] { return linked; }));
  EXPECT_TRUE(user::WaitForNoModal());
  EXPECT_EQ(MarksOfRow(log, row), (QStringList{QStringLiteral("\u2197"), QStringLiteral("@")}));
  EXPECT_TRUE(vytest::SaveScreenshot(log.Frame(), QStringLiteral("samplelog-new-row-attachments.png")));

  // Written with the row.
  log.Press(QStringLiteral("New"));
  ASSERT_TRUE(user::WaitFor([&log] { return log.Subjects() == QStringList{"Crane permit"}; }));
  EXPECT_EQ(MarksOfRow(log, log.RowOf(QStringLiteral("Crane permit"))),
            (QStringList{QStringLiteral("\u2197"), QStringLiteral("@")}));
}

}  // namespace

// The keyboard focus in an edited grid follows the active cell: a click on
// another column's cell hands it from one cell editor to the next, not to
// the window's next control.
#include "editedgrid.h"
#include "testsupport/useractions.h"

#include <QApplication>

using namespace vydmtest;

namespace {

using GridFocusTest = EditedGridTest;

TEST_F(GridFocusTest, AClickOnAnotherCellOfTheRowGivesTheFocusToThatCellsEditor) {
  ASSERT_TRUE(vytest::user::ShowActive(&parent));
  const auto editorHasFocus = [this](int column) {
    QWidget* editor = grid->ColumnControl(column)->GetSafeHwnd();
    return QApplication::focusWidget() == editor || editor->isAncestorOf(QApplication::focusWidget());
  };
  vytest::user::Click(View(), Cell(1, 0));
  ASSERT_TRUE(editorHasFocus(0));
  vytest::user::Click(View(), Cell(1, 1));
  EXPECT_EQ(grid->ActiveColumnId(), QStringLiteral("CITY"));
  EXPECT_TRUE(editorHasFocus(1)) << "the focus went to "
                                 << (QApplication::focusWidget()
                                         ? QApplication::focusWidget()->metaObject()->className()
                                         : "nothing");
  vytest::user::Type(QStringLiteral("Quay"));
  EXPECT_EQ(source->NewValueAsString(source->IndexForColumn("CITY")).right(4), QStringLiteral("Quay"));
}

}  // namespace

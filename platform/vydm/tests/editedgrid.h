// A grid over the rows file that edits NAME and CITY in place, in a window
// with a button after it (as a window's next control after its grid).
#pragma once

#include "gridfixture.h"
#include "testsupport/testenv.h"
#include "vydm/controls.h"
#include "vydm/exchange.h"
#include "vydm/grid.h"

#include <gtest/gtest.h>
#include <QPushButton>
#include <QTableView>

namespace vydmtest {

class EditedGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vyPath::SetDataFolder(vytest::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    FillRows(3);
    parentWnd.Attach(&parent);
    parent.resize(420, 290);
    source = new vydmBufferedFileDataSource(RowsQuery(objects), nullptr);
    grid = std::make_unique<vydmGridWnd>(&parentWnd, 300, vydmControlAttribs(0, 0, 400, 240),
                                         vydmGridAttribs(STD_GRID_STYLE | GRID_DELETE_DATABUFFER), source);
    for (const char* column : {"NAME", "CITY"}) {
      grid->AddColumn(new vydmEditLine(grid.get(), 201, {}, vydmDEXProxy(source, source->IndexForColumn(column))),
                      vydmGridColAttribs(column, 8, 14, 32512, 0x241, 0xFFFFFF));
    }
    next.setParent(&parent);
    next.setGeometry(0, 250, 80, 30);
    parent.show();
    grid->Refresh();
  }
  void TearDown() override { grid.reset(); }

  QTableView* View() const { return grid->ImplWindow(); }
  // The centre of a cell, in the view's own coordinates.
  QPoint Cell(int row, int column) const {
    return View()->viewport()->mapTo(View(), View()->visualRect(View()->model()->index(row, column)).center());
  }

  QWidget parent;
  CWnd parentWnd;
  QPushButton next{QStringLiteral("Next")};
  vydmObjectManager objects;
  vydmBufferedFileDataSource* source = nullptr;
  std::unique_ptr<vydmGridWnd> grid;
};

}  // namespace vydmtest

// The notification and grid-lock scopes over a real data source and grid:
// changes made inside them reach the grid once, at the end.

#include "core/utils/scopeguards.h"
#include "vydm/grid.h"
#include "vydm/stringmem.h"

#include <gtest/gtest.h>

#include <QTableView>

namespace {

struct Counter : vydmDataSourceListener {
  void OnDataSourceChanged(vydmDataSource*, Change) override { ++calls; }
  int calls = 0;
};

TEST(ScopeGuardsTest, ASuppressedSourceTellsItsListenersOnceAtTheEnd) {
  vydmStringMemDataSource source(0, {"A"}, {}, "n");
  Counter counter;
  source.AddListener(&counter);
  {
    CDataSourceSuppressNotification quiet(&source, true);
    EXPECT_TRUE(source.IsNotificationSupressed());
    source.AppendRow({"1"});
    source.AppendRow({"2"});
    EXPECT_EQ(counter.calls, 0);
  }
  EXPECT_FALSE(source.IsNotificationSupressed());
  EXPECT_EQ(counter.calls, 1);
  {
    // The state the source has already: nothing changes, also at the end.
    CDataSourceSuppressNotification same(&source, false);
    source.AppendRow({"3"});
  }
  EXPECT_EQ(counter.calls, 2);
  source.RemoveListener(&counter);
}

TEST(ScopeGuardsTest, ALockedGridShowsTheChangesWhenTheScopeEnds) {
  auto* source = new vydmStringMemDataSource(0, {"A"}, {}, "n");
  vydmGridWnd grid(nullptr, 1, vydmControlAttribs(0, 0, 200, 200), vydmGridAttribs(GRID_DELETE_DATABUFFER), source);
  {
    CGridLockUpdate lock(&grid, true);
    EXPECT_TRUE(grid.IsLockUpdate());
    source->AppendRow({"x"});
    source->AppendRow({"y"});
    EXPECT_EQ(grid.ImplWindow()->model()->rowCount(), 0);
  }
  EXPECT_FALSE(grid.IsLockUpdate());
  EXPECT_EQ(grid.ImplWindow()->model()->rowCount(), 2);
  CGridLockUpdate none(nullptr, true);  // a null grid is left alone
}

}  // namespace

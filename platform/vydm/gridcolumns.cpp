// The columns a grid shows: those the program makes live, and those the
// person hides and shows from a heading's menu (GRID_ALLOW_HIDESHOW_COLS_UI),
// whose choice is kept under the grid's registry key.
#include "vydm/grid.h"

#include "mfc/afxcmn.h"
#include "mfc/vygetapp.h"
#include "win/registry.h"

#include <QTableView>

namespace {

// Below the grid's key: one value a column, named by its column id, 1 for
// shown and 0 for hidden.
const char* const kShownColumnsKey = "\\Shown Columns";

}  // namespace

void vydmGridWnd::SetColumnShown(int column, bool shown) {
  columns_[static_cast<size_t>(column)].live = shown;
  if (QTableView* view = ImplWindow()) view->setColumnHidden(column, !shown);
}

void vydmGridWnd::SetColsLive(const QStringList& columnIds) {
  for (int column = 0; column < static_cast<int>(columns_.size()); ++column) {
    SetColumnShown(column, columnIds.contains(ColumnDataLabel(column), Qt::CaseInsensitive));
  }
  ApplyKeptColumns();
  if (ImplWindow()) FitWindowToHeight();  // fewer columns may need no scroll bar under the rows
}

bool vydmGridWnd::IsColumnShown(int column) const {
  return column >= 0 && static_cast<size_t>(column) < columns_.size() && columns_[static_cast<size_t>(column)].live;
}

// A column without a heading cannot be named in the menu.
bool vydmGridWnd::ColumnInMenu(int column) const {
  if (!allowHideShow_ || column < 0 || static_cast<size_t>(column) >= columns_.size()) return false;
  const vydmGridColAttribs& attribs = columns_[static_cast<size_t>(column)];
  return attribs.hideColumnUI && !attribs.label.isEmpty();
}

// The last column of the menu shown stays: its heading is where the others
// are shown again from.
bool vydmGridWnd::CanHideColumn(int column) const {
  if (!ColumnInMenu(column) || !IsColumnShown(column)) return false;
  for (int other = 0; other < static_cast<int>(columns_.size()); ++other) {
    if (other != column && ColumnInMenu(other) && IsColumnShown(other)) return true;
  }
  return false;
}

void vydmGridWnd::AddColumnItems(CMenu& menu) const {
  bool first = true;
  for (int column = 0; column < static_cast<int>(columns_.size()); ++column) {
    if (!ColumnInMenu(column)) continue;
    if (first && !menu.Items().empty()) menu.AppendMenu(MF_SEPARATOR);
    first = false;
    const bool shown = IsColumnShown(column);
    const UINT flags = MF_STRING | (shown ? MF_CHECKED : MF_UNCHECKED) | (shown && !CanHideColumn(column) ? MF_GRAYED : 0);
    menu.AppendMenu(flags, vydmGRID_CMD_SHOWCOLUMN + static_cast<UINT>(column), columns_[static_cast<size_t>(column)].label);
  }
}

bool vydmGridWnd::ShowColumn(int column, bool shown) {
  if (!ColumnInMenu(column)) return false;
  if (IsColumnShown(column) == shown) return true;
  if (!shown && !CanHideColumn(column)) return false;
  const bool wasActive = !shown && column == active_;
  if (wasActive) {
    if (!LeaveActiveCell()) return false;
    active_ = -1;
  }
  SetColumnShown(column, shown);
  FitWindowToHeight();
  KeepShownColumns();
  if (wasActive) {
    // The cell goes on to the nearest cell of the row that takes keys.
    const auto nearest = [this, column] {
      for (int step : {1, -1}) {
        for (int other = column + step; other >= 0 && other < NumColumns(); other += step) {
          if (IsTabStop(other)) return other;
        }
      }
      return -1;
    };
    if (const int next = nearest(); next >= 0) (void)SetActiveCell(source_->ColID(SourceColumn(next)));
  }
  PlaceEditor();
  return true;
}

void vydmGridWnd::SetRegistryKey(const QString& key) {
  registryKey_ = key;
  ApplyKeptColumns();
}

QString vydmGridWnd::KeptColumnsPath() const {
  return VYGetApp()->RegistryPath() + QStringLiteral("\\") + registryKey_ + QString::fromLatin1(kShownColumnsKey);
}

void vydmGridWnd::ApplyKeptColumns(int first) {
  if (registryKey_.isEmpty() || !allowHideShow_) return;
  const QString path = KeptColumnsPath();
  bool changed = false;
  for (int column = std::max(first, 0); column < static_cast<int>(columns_.size()); ++column) {
    if (!ColumnInMenu(column)) continue;
    const std::optional<DWORD> shown = RegGetNumber(HKEY_CURRENT_USER, path, ColumnDataLabel(column));
    if (!shown || (*shown != 0) == IsColumnShown(column)) continue;
    SetColumnShown(column, *shown != 0);
    changed = true;
  }
  if (changed && ImplWindow()) FitWindowToHeight();
}

// Every column of the menu, so that a column added to the grid later (a
// column added to a log) shows as it is made until the person chooses.
void vydmGridWnd::KeepShownColumns() const {
  if (registryKey_.isEmpty()) return;
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, KeptColumnsPath(), &key) != ERROR_SUCCESS) return;
  for (int column = 0; column < static_cast<int>(columns_.size()); ++column) {
    if (ColumnInMenu(column)) (void)RegSetValueEx(key, ColumnDataLabel(column), IsColumnShown(column) ? 1u : 0u);
  }
  RegCloseKey(key);
}

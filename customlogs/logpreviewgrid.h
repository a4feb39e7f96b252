// The preview strip of the column designer: a row of column headers drawn
// like a sheet, one column per log column in display order and a blank
// column at the end (where a new column is made), with a selected column
// and horizontal scrolling.  LogPreviewGrid tells the designer of changes
// through call-backs.
#pragma once

#include "customlogs/logcolumntype.h"
#include "mfc/afxwin.h"

#include <functional>
#include <vector>

class LogColumn;
class QPainter;
class QScrollBar;

// Width in characters of a column: Text its maximum + 2 when that is 1 to
// 25, else 27; every other kind a fixed width.
int LogColumnWidth(LogColumnType type, unsigned short maxCharacters, unsigned short decimalPlaces);
int LogColumnWidth(const LogColumn& column);
// Width in dialog units of a preview column: the kind's width, or 4 per
// heading character + 4 when wider; at least 5.
int PreviewColumnUnits(LogColumnType type, unsigned short maxCharacters, const QString& heading);
// Pixels of dialog units in the system's default GUI font.
int PreviewUnitsToPixels(int units);

class LogDrawGrid : public CWnd {
 public:
  struct Column {
    int width = 0;  // pixels
    QString heading;
    bool bold = false;  // a saved column
  };
  static constexpr int kHeaderHeight = 20;
  static constexpr int kBlankColumnUnits = 104;

  LogDrawGrid();
  ~LogDrawGrid() override;
  BOOL CreateGrid(DWORD style, const QRect& rect, CWnd* parent, UINT id);

  int ColumnCount() const { return static_cast<int>(m_Columns.size()); }
  const Column& ColumnAt(int index) const { return m_Columns[static_cast<size_t>(index)]; }
  int Selected() const { return m_nSelected; }
  int ScrollPosition() const;
  int TotalWidth() const;
  // The column under an x of the client area (scroll position added); -1 for none.
  int ColumnAtX(int x) const;
  void Paint(QPainter& painter);

 protected:
  void AppendBlankColumn();
  void UpdateScrollRange();
  // Scrolls so that the selected column is wholly in view and redraws.
  void ShowSelection();
  virtual void OnLeftClick(const QPoint&) {}
  virtual void OnRightClick(const QPoint&) {}
  void OnScroll(int action);

  std::vector<Column> m_Columns;
  int m_nSelected = -1;
  QScrollBar* m_pScrollBar = nullptr;
  friend class LogDrawGridWidget;
};

class LogPreviewGrid : public LogDrawGrid {
 public:
  using Changed = std::function<void()>;
  using MayLeave = std::function<bool()>;
  using RightClick = std::function<void(const QPoint& screen)>;
  using BeforeSelect = std::function<bool(int position)>;

  // Makes the window with one blank column and selects position 1.
  BOOL Create(DWORD extendedStyle, DWORD style, const QRect& rect, CWnd* parent, UINT id);
  // Adds a column before the blank one (designer start-up).
  void AddColumn(const QString& heading, LogColumnType type, unsigned short maxCharacters, unsigned short decimals,
                 bool bold);
  // Positions from 1.
  void SelectPosition(int position);
  void SetCurrentColumn(const QString& heading, LogColumnType type, unsigned short maxCharacters,
                        unsigned short decimals, bool bold);
  void DeleteCurrent();
  void MoveCurrentLeft();
  void MoveCurrentRight();
  void SelectNext();
  void SelectPrevious();
  // A click on the column under a point of the client area.
  void ClickAt(const QPoint& point, bool right);

  bool HasRealSelection() const { return m_nSelected >= 0 && m_nSelected < ColumnCount() - 1; }
  bool CanSelectPrevious() const { return m_nSelected > 0; }
  bool CanSelectNext() const { return m_nSelected < ColumnCount() - 1; }
  bool CanMoveRight() const { return m_nSelected < ColumnCount() - 2; }
  bool HasSelection() const { return m_nSelected >= 0; }

  void SetChangedCallback(Changed callback) { m_Changed = std::move(callback); }
  void SetMayLeaveCallback(MayLeave callback) { m_MayLeave = std::move(callback); }
  void SetRightClickCallback(RightClick callback) { m_RightClick = std::move(callback); }
  void SetBeforeSelectCallback(BeforeSelect callback) { m_BeforeSelect = std::move(callback); }

 protected:
  void OnLeftClick(const QPoint& point) override { ClickAt(point, false); }
  void OnRightClick(const QPoint& point) override { ClickAt(point, true); }

 private:
  // Selects a column (0-based); `byUser` asks may-leave first and tells of
  // the change afterwards.
  bool Select(int index, bool byUser);
  void RunChanged();

  Changed m_Changed;
  MayLeave m_MayLeave;
  RightClick m_RightClick;
  BeforeSelect m_BeforeSelect;
};

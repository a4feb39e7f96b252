/*
 * Draws a row of column headers over empty sheet rows and keeps which column is selected. A Qt
 * widget receives paint, mouse and resize events and passes them to its grid, which holds the
 * column list, the selected index and the scroll bar. Clicks and next/previous steps go through
 * Select, where call-backs may refuse the change. The strip relies on its last column being the
 * blank one, so Create must run before columns are added. Code that changes the widths updates the
 * scroll range before it scrolls to the selection.
 */
#include "customlogs/logpreviewgrid.h"

#include "customlogs/logcolumn.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QWidget>

namespace {

// Units are mostly 4 per character, but a Date has 52 for 12 characters, so neither number can be
// derived from the other.
struct KindWidth {
  int characters;
  int units;
};

KindWidth WidthOfKind(LogColumnType type) {
  switch (type) {
    case LogColumnType::List:
    case LogColumnType::Contact:
    case LogColumnType::CustomList: return {22, 88};
    case LogColumnType::Number: return {18, 72};
    case LogColumnType::Date: return {12, 52};
    case LogColumnType::Time: return {10, 40};
    case LogColumnType::CheckBox: return {3, 12};
    case LogColumnType::Phone: return {17, 68};
    case LogColumnType::SpecSection:
    case LogColumnType::Commitment:
    case LogColumnType::CostCode: return {14, 56};
    case LogColumnType::Equipment:
    case LogColumnType::Extra: return {12, 48};
    case LogColumnType::Category: return {7, 28};
    default: return {2, 8};
  }
}

// Two characters of margin are added up to a maximum of 25: 10 gives 12 and 25 gives 27. A maximum
// of 0 or above 25 also gives 27, so a long text does not widen the column further.
int TextCharacters(unsigned short maxCharacters) {
  return maxCharacters >= 1 && maxCharacters <= 25 ? maxCharacters + 2 : 27;
}

}  // namespace

// The maximum counts for Text only, and the decimal places do not change the width of any kind.
int LogColumnWidth(LogColumnType type, unsigned short maxCharacters, unsigned short) {
  if (type == LogColumnType::Text) return TextCharacters(maxCharacters);
  return WidthOfKind(type).characters;
}

int LogColumnWidth(const LogColumn& column) {
  return LogColumnWidth(column.Type(), column.Text().MaxCharacters(), column.Number().DecimalPlaces());
}

// The wider of kind and heading wins. A Text column of at most 10 characters needs 12 * 4 = 48
// units; a heading of 15 characters needs 4 * 15 + 4 = 64, so the column gets 64.
int PreviewColumnUnits(LogColumnType type, unsigned short maxCharacters, const QString& heading) {
  const int kind = type == LogColumnType::Text ? TextCharacters(maxCharacters) * 4 : WidthOfKind(type).units;
  const int units = std::max(kind, 4 * static_cast<int>(heading.size()) + 4);
  return units < 6 ? 5 : units;
}

// Four horizontal units make one average character, measured over the 52 letters and rounded. An
// extent of 312 gives (312 / 26 + 1) / 2 = 6 pixels, so 104 units become 6 * 104 / 4 = 156.
// Multiplying before dividing keeps the part of units that is not a multiple of 4.
int PreviewUnitsToPixels(int units) {
  const QFontMetrics metrics(QApplication::font());
  const int extent = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  const int base = (extent / 26 + 1) / 2;
  return base * units / 4;
}

// ---- the window

class LogDrawGridWidget : public QWidget {
 public:
  explicit LogDrawGridWidget(LogDrawGrid* grid) : grid_(grid) {
    setFocusPolicy(Qt::NoFocus);
    // Qt does not clear the background first, so Paint has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  // Cuts the link to a grid that is being destroyed; the event handlers then do nothing with it.
  void Forget() { grid_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!grid_) return;
    QPainter painter(this);
    grid_->Paint(painter);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (!grid_) return;
    if (event->button() == Qt::LeftButton) grid_->OnLeftClick(event->position().toPoint());
    if (event->button() == Qt::RightButton) grid_->OnRightClick(event->position().toPoint());
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (!grid_ || !grid_->m_pScrollBar) return;
    const int height = grid_->m_pScrollBar->sizeHint().height();
    grid_->m_pScrollBar->setGeometry(0, this->height() - height, width(), height);
    // The page is the widget's width, so a new width changes how far the strip can scroll.
    grid_->UpdateScrollRange();
  }

 private:
  LogDrawGrid* grid_;
};

LogDrawGrid::LogDrawGrid() = default;

LogDrawGrid::~LogDrawGrid() {
  if (auto* widget = dynamic_cast<LogDrawGridWidget*>(GetSafeHwnd())) widget->Forget();
}

BOOL LogDrawGrid::CreateGrid(DWORD style, const QRect& rect, CWnd* parent, UINT id) {
  auto* widget = new LogDrawGridWidget(this);
  m_pScrollBar = new QScrollBar(Qt::Horizontal, widget);
  m_pScrollBar->setFocusPolicy(Qt::NoFocus);
  // The signal comes after the slider position has moved but before the value follows, so OnScroll
  // can still replace the target.
  QObject::connect(m_pScrollBar, &QScrollBar::actionTriggered, widget, [this](int action) { OnScroll(action); });
  QObject::connect(m_pScrollBar, &QScrollBar::valueChanged, widget, [widget] { widget->update(); });
  widget->setGeometry(rect);
  TakeWindow(widget, parent, id, style);
  return TRUE;
}

int LogDrawGrid::ScrollPosition() const { return m_pScrollBar ? m_pScrollBar->value() : 0; }

int LogDrawGrid::TotalWidth() const {
  int total = 0;
  for (const Column& column : m_Columns) total += column.width;
  return total;
}

// Each column owns its left edge but not its right one. With widths 50 and 80 scrolled by 20, the
// first column covers -20 to 29 and x = 30 already belongs to the second.
int LogDrawGrid::ColumnAtX(int x) const {
  int left = -ScrollPosition();
  for (int index = 0; index < ColumnCount(); ++index) {
    const int right = left + m_Columns[static_cast<size_t>(index)].width;
    if (x >= left && x < right) return index;
    left = right;
  }
  return -1;
}

void LogDrawGrid::AppendBlankColumn() {
  m_Columns.push_back(Column{PreviewUnitsToPixels(kBlankColumnUnits), QString(), false});
}

// The range is what does not fit: 500 pixels of columns in a width of 300 scroll from 0 to 200.
// Setting a smaller range also pulls the current position back into it.
void LogDrawGrid::UpdateScrollRange() {
  if (!m_pScrollBar || !GetSafeHwnd()) return;
  const int page = GetSafeHwnd()->width();
  // The bar stays shown even when everything fits.
  m_pScrollBar->setRange(0, std::max(0, TotalWidth() - page));
  m_pScrollBar->setPageStep(std::max(1, page));
  m_pScrollBar->setSingleStep(1);
}

// Scrolls no further than needed: a column from 250 to 350 in a width of 300 moves position 0 to
// 50. If the column is wider than the window, its right end is the one shown. The bar clamps the
// position, so after a change of widths UpdateScrollRange has to come first.
void LogDrawGrid::ShowSelection() {
  if (GetSafeHwnd() && m_nSelected >= 0 && m_nSelected < ColumnCount()) {
    int left = 0;
    for (int index = 0; index < m_nSelected; ++index) left += m_Columns[static_cast<size_t>(index)].width;
    const int right = left + m_Columns[static_cast<size_t>(m_nSelected)].width;
    const int width = GetSafeHwnd()->width();
    int position = ScrollPosition();
    if (left < position) position = left;
    if (right - position > width) position = right - width;
    if (m_pScrollBar) m_pScrollBar->setValue(position);
  }
  Invalidate();
}

// Turns the arrow steps into steps by column. With columns starting at 0, 80 and 160 and the
// position at 100, a step back goes to 80 and a step forward to 160. The target is clamped, as a
// start near the end may lie beyond the furthest scroll position.
void LogDrawGrid::OnScroll(int action) {
  if (!m_pScrollBar) return;
  const int position = ScrollPosition();
  // Start of each column, to step by columns.
  std::vector<int> starts;
  int left = 0;
  for (const Column& column : m_Columns) {
    starts.push_back(left);
    left += column.width;
  }
  int target = m_pScrollBar->sliderPosition();
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      target = 0;
      for (int start : starts)
        if (start < position) target = start;
      break;
    case QAbstractSlider::SliderSingleStepAdd:
      target = position;
      for (int start : starts)
        if (start > position) {
          target = start;
          break;
        }
      break;
    default:
      return;  // pages, the thumb and the ends: the bar's own handling
  }
  m_pScrollBar->setSliderPosition(std::clamp(target, m_pScrollBar->minimum(), m_pScrollBar->maximum()));
}

// Columns are laid out from minus the scroll position, the same rule as in ColumnAtX, so what is
// drawn and what a click hits agree. The two must be changed together.
void LogDrawGrid::Paint(QPainter& painter) {
  QWidget* widget = GetSafeHwnd();
  const QPalette palette = QApplication::palette();
  const QColor face = palette.color(QPalette::Button);
  const QColor highlight = palette.color(QPalette::Highlight);
  const QColor window = palette.color(QPalette::Base);
  const int height = widget->height() - (m_pScrollBar ? m_pScrollBar->height() : 0);
  painter.fillRect(widget->rect(), face);
  QFont normal = widget->parentWidget() ? widget->parentWidget()->font() : QApplication::font();
  QFont bold = normal;
  bold.setBold(true);
  int left = -ScrollPosition();
  for (int index = 0; index < ColumnCount(); ++index) {
    const Column& column = m_Columns[static_cast<size_t>(index)];
    const bool selected = index == m_nSelected;
    painter.fillRect(QRect(left, kHeaderHeight, column.width, height - kHeaderHeight), selected ? highlight : window);
    QStyleOptionButton button;
    button.rect = QRect(left, 0, column.width, kHeaderHeight);
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    widget->style()->drawControl(QStyle::CE_PushButtonBevel, &button, &painter, widget);
    painter.setPen(selected ? highlight : window);
    painter.drawLine(left, kHeaderHeight - 1, left + column.width - 1, kHeaderHeight - 1);
    painter.setFont(column.bold ? bold : normal);
    painter.setPen(palette.color(QPalette::ButtonText));
    painter.drawText(QRect(left, 0, column.width, kHeaderHeight - 1), Qt::AlignCenter | Qt::TextSingleLine,
                     column.heading);
    painter.setPen(face);
    painter.drawLine(left + column.width - 1, 0, left + column.width - 1, height);
    left += column.width;
  }
  painter.setPen(face.darker(115));
  // Row lines start 19 pixels below the 20-pixel header, at 39, 58, 77 and so on. After the loop
  // `left` is the right edge of the last column, where the lines end if the window is wider.
  for (int y = 39; y < height; y += 19) painter.drawLine(0, y, std::min(left, widget->width()), y);
}

// ---- the designer's strip

BOOL LogPreviewGrid::Create(DWORD, DWORD style, const QRect& rect, CWnd* parent, UINT id) {
  // The blank column has to exist before position 1 can be selected and before AddColumn can
  // insert in front of it.
  if (!CreateGrid(style, rect, parent, id)) return FALSE;
  AppendBlankColumn();
  UpdateScrollRange();
  SelectPosition(1);
  return TRUE;
}

void LogPreviewGrid::AddColumn(const QString& heading, LogColumnType type, unsigned short maxCharacters,
                               unsigned short, bool bold) {
  const int width = PreviewUnitsToPixels(PreviewColumnUnits(type, maxCharacters, heading));
  m_Columns.insert(m_Columns.end() - 1, Column{width, heading, bold});
  // With only the blank column selected at 0, one insertion makes the count 2 and moves the blank
  // to 1; the test 0 == 2 - 2 moves the selection with it. A selected real column lies before the
  // insertion and keeps its index.
  if (m_nSelected == ColumnCount() - 2) ++m_nSelected;  // the blank column keeps its selection
  UpdateScrollRange();
  Invalidate();
}

// A selection by the program: may-leave is not asked and no change is told, but before-select can
// still refuse it.
void LogPreviewGrid::SelectPosition(int position) {
  if (position - 1 == m_nSelected || position - 1 < 0) return;
  (void)Select(position - 1, false);
}

// Callers pass an index other than the current one. Both call-backs are asked before anything
// changes, so a refusal leaves the strip as it was; before-select gets the position counted from
// 1.
bool LogPreviewGrid::Select(int index, bool byUser) {
  if (index < 0 || index >= ColumnCount()) return false;
  if (byUser && m_MayLeave && !m_MayLeave()) return false;
  if (m_BeforeSelect && !m_BeforeSelect(index + 1)) return false;
  const int left = m_nSelected;
  // A real column left without a heading is dropped. In A, empty, B, blank with the empty one
  // selected, choosing index 3 removes index 1, so the target becomes 2. The blank column at the
  // end is exempt.
  if (left >= 0 && left < ColumnCount() - 1 && m_Columns[static_cast<size_t>(left)].heading.isEmpty()) {
    m_Columns.erase(m_Columns.begin() + left);
    if (index > left) --index;
    UpdateScrollRange();
  }
  m_nSelected = index;
  ShowSelection();
  if (byUser) RunChanged();
  return true;
}

void LogPreviewGrid::RunChanged() {
  if (m_Changed) m_Changed();
}

void LogPreviewGrid::SetCurrentColumn(const QString& heading, LogColumnType type, unsigned short maxCharacters,
                                      unsigned short, bool bold) {
  if (m_nSelected < 0 || m_nSelected >= ColumnCount()) return;
  Column& column = m_Columns[static_cast<size_t>(m_nSelected)];
  const int width = PreviewUnitsToPixels(PreviewColumnUnits(type, maxCharacters, heading));
  // Only what is drawn is compared: a change from List to Contact keeps the same width and needs
  // no redraw.
  if (column.heading == heading && column.width == width && column.bold == bold) return;
  // Worked out before the column is overwritten. A first heading turns the blank column into a
  // real one, so a new blank is appended and the change is told; later edits of the heading are
  // not. `column` must not be used after the append, which may move the vector's storage.
  const bool firstHeading = column.heading.isEmpty() && !heading.isEmpty() && m_nSelected == ColumnCount() - 1;
  column = Column{width, heading, bold};
  UpdateScrollRange();
  ShowSelection();
  if (firstHeading) {
    AppendBlankColumn();
    UpdateScrollRange();
    RunChanged();
  }
}

// The index stays, so the next column, or the blank one, becomes the selected one. The blank
// itself is refused, which keeps the index valid. May-leave and before-select are not asked.
void LogPreviewGrid::DeleteCurrent() {
  if (!HasRealSelection()) return;
  m_Columns.erase(m_Columns.begin() + m_nSelected);
  UpdateScrollRange();
  ShowSelection();
  RunChanged();
}

// The selection follows the moved column. The total width is unchanged, so the scroll range stays,
// and no call-back tells of the new order.
void LogPreviewGrid::MoveCurrentLeft() {
  if (m_nSelected <= 0 || m_nSelected >= ColumnCount()) return;
  std::swap(m_Columns[static_cast<size_t>(m_nSelected)], m_Columns[static_cast<size_t>(m_nSelected - 1)]);
  --m_nSelected;
  ShowSelection();
}

void LogPreviewGrid::MoveCurrentRight() {
  // The last real column stops here, since another step would put it behind the blank: with 3 real
  // columns and the blank, only indexes 0 and 1 can move.
  if (m_nSelected < 0 || m_nSelected >= ColumnCount() - 2) return;
  std::swap(m_Columns[static_cast<size_t>(m_nSelected)], m_Columns[static_cast<size_t>(m_nSelected + 1)]);
  ++m_nSelected;
  ShowSelection();
}

void LogPreviewGrid::SelectNext() {
  if (CanSelectNext()) (void)Select(m_nSelected + 1, true);
}

void LogPreviewGrid::SelectPrevious() {
  if (CanSelectPrevious()) (void)Select(m_nSelected - 1, true);
}

// A right click first tries to select the column under it. Its call-back then runs even if that
// selection was refused or the point lies beyond the columns, so the handler has to go by the
// current selection.
void LogPreviewGrid::ClickAt(const QPoint& point, bool right) {
  const int index = ColumnAtX(point.x());
  if (index >= 0 && index != m_nSelected) (void)Select(index, true);
  if (right && m_RightClick && GetSafeHwnd()) m_RightClick(GetSafeHwnd()->mapToGlobal(point));
}

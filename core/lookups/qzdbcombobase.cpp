/*
 * Turns a named query and a column list into a buffered data source, a drop-down grid and a combo
 * over that grid. ConstructDBCombo keeps a fixed order: building the source fills dataBuffer_,
 * shownColumns_ and listWidth_, which MakeGrid then reads, and the finished grid goes to the
 * combo. The equipment lookup builds its grid and combo its own way from the same source. A second
 * combo class has a find button that is a sibling window, so moves, showing and read-only changes
 * must be passed on to it.
 */
#include "core/lookups/qzdbcombobase.h"

#include "core/fieldcoreconstants.h"
#include "core/lookups/qzlookupdex.h"
#include "suite/vyObjectFactory.h"

#include <algorithm>

namespace {

constexpr QChar kListSeparator = u':';
constexpr QChar kNameSeparator = u',';
constexpr int kGridExtraWidth = 20;
constexpr int kCapitalWidth = 6;
constexpr int kMinimumCharacters = 4;
constexpr DWORD kColumnScrollsStyle = 0x2000;
constexpr UINT kFindBitmap = 1;
constexpr int kFindButtonOffset = 5;
constexpr int kControlUnitsHigh = 16;
constexpr WORD kClickedNotification = 0;

// A column specification split in its query list and its shown list.
struct ColumnLists {
  QStringList query;
  QStringList shown;
};

// Splits at the first colon: "JID,JDESC,JNUM:JDESC,JNUM" gives three query names and two shown
// ones. Without a colon both lists hold the whole specification, so every queried column is shown.
ColumnLists SplitColumnSpec(const CString& spec) {
  const qsizetype colon = spec.indexOf(kListSeparator);
  const QString query = colon < 0 ? spec : spec.left(colon);
  const QString shown = colon < 0 ? spec : spec.mid(colon + 1);
  return {query.split(kNameSeparator, Qt::SkipEmptyParts), shown.split(kNameSeparator, Qt::SkipEmptyParts)};
}

}  // namespace

// ---- qzDBComboBase

qzDBComboBase::qzDBComboBase(CWnd* parent, unsigned short id, const vydmControlAttribs& attribs, vyTask& task,
                             const vyioFileSpec& fileSpec, int table, const CString& columnSpec,
                             vydmObjectManager* objects, const CString& queryName, int listIndex, unsigned long style,
                             const vydmDEXProxy& exchange)
    : parent_(parent),
      controlId_(id),
      attributes_(attribs),
      exchange_(exchange),
      task_(&task),
      fileSpec_(fileSpec),
      table_(table),
      columnSpec_(columnSpec),
      listIndex_(listIndex),
      comboStyle_(style),
      objects_(objects),
      queryName_(queryName) {}

// The combo was given a plain pointer to the grid, and the grid deletes the data buffer, hence
// this order. files_ is the first member declared, so it outlives both.
qzDBComboBase::~qzDBComboBase() {
  combo_.reset();
  grid_.reset();
}

int qzDBComboBase::ColumnWidth(const vydmQueryColumn& column, bool withMinimum) {
  const int characters = withMinimum ? std::max<int>(column.DefaultWidth(), kMinimumCharacters) : column.Length();
  return characters * (column.Capitalize() ? kCapitalWidth : kCharacterWidth);
}

// A second call would append the shown columns to shownColumns_ again.
vydmDBComboBox* qzDBComboBase::ConstructDBCombo() {
  BuildDataSource();
  return BuildControl();
}

vydmBufferedFileDataSource* qzDBComboBase::BuildDataSource() {
  vydmQuery* query = objects_->FindQuery(queryName_);
  const bool found = query != nullptr;
  // A query found under this name is reused as it is; this combo's file, table and index count
  // only when the query is new.
  if (!found) {
    query = objects_->NewQuery(queryName_);
    query->SetRoot(objects_->Table(fileSpec_.Code(), static_cast<short>(table_)), fileSpec_,
                   static_cast<short>(listIndex_), listIndex_);
    query->Root()->SetStyle(1);
  }
  const ColumnLists lists = SplitColumnSpec(columnSpec_);
  std::vector<vydmQueryColumn*> queryColumns;
  for (const QString& name : lists.query) {
    vydmQueryColumn* column =
        found ? query->Column(name, true) : query->Root()->AddColumn(new vydmTableColumnQueryColumn(name, 1));
    // A shown name that is missing from the query list is silently left out.
    if (lists.shown.contains(name)) shownColumns_.push_back(column);
  }
  if (shownColumns_.size() >= 2) gridColumnStyle_ |= STD_GRIDCOL_STYLE;
  // The source describes its columns (widths, headings) when it opens.
  dataBuffer_ = new vydmBufferedFileDataSource(query, task_, Files());
  // The widths can be summed only after the source above exists. Two columns without capitals, of
  // default widths 10 and 3, give 50 + 20 = 70.
  listWidth_ = 0;
  for (const vydmQueryColumn* column : shownColumns_) listWidth_ += ColumnWidth(*column, true);
  return dataBuffer_;
}

vydmFileManager* qzDBComboBase::Files() {
  if (!files_) files_ = std::make_unique<vydmFileManager>(task_, 0);
  return files_.get();
}

// Needs BuildDataSource to have run. The result stays owned by grid_; replacing that grid also
// deletes the data buffer, so a second grid must not be made over the same buffer.
vydmGridWnd* qzDBComboBase::MakeGrid(DWORD columnStyle, bool withMinimum) {
  auto grid = std::make_unique<vydmGridWnd>(
      parent_, 0, vydmControlAttribs(0, 0, listWidth_ + kGridExtraWidth, 0, kDropDownWindowStyle),
      vydmGridAttribs(RECSELECT_GRID_STYLE | GRID_SHRINKTOFIT | GRID_DELETE_DATABUFFER, columnStyle, 0), dataBuffer_);
  for (const vydmQueryColumn* column : shownColumns_) {
    DWORD style = kColumnStyle;
    // Without the minimum a column gets its full length, while the window is still sized from the
    // default widths. A column of default width 20 and length 30 therefore scrolls.
    if (!withMinimum && column->DefaultWidth() < column->Length()) style |= kColumnScrollsStyle;
    // The width goes back to plain characters: 10 capitalised ones give 60 / 5 = 12. The source
    // index is looked up by column ID because hidden columns also take places in the source, so
    // the loop's position would not match.
    vydmGridColAttribs attribs(column->Desc(), column->MinHeadWidth() * 4,
                               ColumnWidth(*column, withMinimum) / kCharacterWidth,
                               dataBuffer_->IndexForColumn(column->ColumnID()), style);
    grid->AddColumn(nullptr, attribs);
  }
  grid_ = std::move(grid);
  return grid_.get();
}

vydmGridWnd* qzDBComboBase::BuildDropDownGrid(vyEditFormatter*) { return MakeGrid(gridColumnStyle_, true); }

vydmDBComboBox* qzDBComboBase::BuildControl() {
  vydmGridWnd* grid = BuildDropDownGrid(nullptr);
  combo_ = std::make_unique<vydmDBComboBox>(parent_, controlId_, attributes_, exchange_, grid, comboStyle_);
  combo_->SetFormatter(nullptr);
  return combo_.get();
}

// The old combo goes first, as it may still point to the grid about to be replaced. A null grid
// keeps the present one.
void qzDBComboBase::AdoptControl(std::unique_ptr<vydmGridWnd> grid, std::unique_ptr<vydmDBComboBox> combo) {
  combo_.reset();
  if (grid) grid_ = std::move(grid);
  combo_ = std::move(combo);
}

void qzDBComboBase::SetReadOnly(bool readOnly) {
  if (combo_) combo_->SetReadOnly(readOnly, true);
}

// ---- qzDBEquipmentCombo

qzDBEquipmentCombo::qzDBEquipmentCombo(CWnd* parent, unsigned short id, const vydmControlAttribs& attribs,
                                       vyTask& task, vydmObjectManager* objects, int listIndex, unsigned long style,
                                       const vydmDEXProxy& exchange)
    : qzDBComboBase(parent, id, attribs, task, vyioFileSpec(QStringLiteral("eqm"), 1, 810), 1,
                    QStringLiteral("EQUIP,EDESC:EQUIP,EDESC"), objects, QStringLiteral("EquipmentQuery"), listIndex,
                    style, exchange) {}

// Takes full column lengths and no headings. MakeGrid has already stored the grid in grid_, so
// AdoptControl gets null for it and replaces just the combo.
vydmDBComboBox* qzDBEquipmentCombo::ConstructDBCombo() {
  BuildDataSource();
  vydmGridWnd* grid = MakeGrid(GridColumnStyle() & ~COLS_HDR, false);
  auto combo = std::make_unique<vydmDBComboBox>(Parent(), ControlId(), Attributes(), Exchange(), grid,
                                                ComboStyle() | kComboStyleFormatted);
  AdoptControl(nullptr, std::move(combo));
  return GetQZDBCombo();
}

// ---- qzDBSingleButtonComboBase

qzDBSingleButtonComboBase::qzDBSingleButtonComboBase(CComPtr<vyObjectFactory::IObjectFactory>& factory, CWnd* parent,
                                                     unsigned int id, const vydmControlAttribs& attribs,
                                                     vydmDEXBase* exchange, vydmGridWnd* dropDown, unsigned long style,
                                                     unsigned int buttonId)
    : vydmDBComboBox(parent, id, attribs, vydmDEXProxy(exchange), dropDown, style),
      factory_(factory),
      controlProxy_(dynamic_cast<qzCommonControlProxy*>(exchange)) {
  if (buttonId != 0) CreateFindButton(parent, buttonId);
  // If the exchange is null or of another class, controlProxy_ is null and read-only changes don't
  // reach the button.
  if (controlProxy_) controlProxy_->SetIsReadOnlyCallBack([this](bool readOnly) { OnReadOnlyChanged(readOnly); });
}

qzDBSingleButtonComboBase::~qzDBSingleButtonComboBase() {
  // The call-back captures this object and must not outlast it. The proxy in turn has to outlive
  // the combo for this call.
  if (controlProxy_) controlProxy_->SetIsReadOnlyCallBack({});
}

void qzDBSingleButtonComboBase::CreateFindButton(CWnd* parent, unsigned int buttonId) {
  const QRect combo = GetSafeHwnd()->geometry();
  // QRect::right() is the last pixel inside, hence the + 1: a combo at x 100, 80 wide, puts the
  // button at 185. A combo 21 pixels high gets the 23-pixel button one pixel above its top.
  const QRect place(combo.right() + 1 + kFindButtonOffset, combo.top() + (combo.height() - BtnWidth()) / 2,
                    BtnWidth(), BtnWidth());
  button_ = std::make_unique<qzDBSingleButtonComboBase_ReflectorBtn>(this);
  button_->Create(QString(), kCentredBitmapButtonStyle, place, parent, buttonId);
  button_->SetToolTipText(QStringLiteral("Find"));
  button_->EnableToolTips(TRUE);
  button_->LoadBitmaps(kFindBitmap, kTransparentMagenta);
}

BOOL qzDBSingleButtonComboBase_ReflectorBtn::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam,
                                                          LRESULT* result) {
  // TRUE marks the click as handled, so it doesn't go on to the parent as a command.
  if (message != WM_COMMAND || HIWORD(wParam) != kClickedNotification) {
    return vyBmpButton::OnChildNotify(message, wParam, lParam, result);
  }
  combo_->OnButtonClick(GetDlgCtrlID());
  return TRUE;
}

void qzDBSingleButtonComboBase::OnButtonClick(int id) {
  if (buttonCallBack_) {
    buttonCallBack_(id);
  } else {
    SetFocus();
  }
}

void qzDBSingleButtonComboBase::DisableFindButton(bool disable) {
  // button_ is null when no button id was given, and has no window if Create failed; Show,
  // ShowInCell and Move test both too.
  if (button_ && button_->GetSafeHwnd()) button_->EnableWindow(!disable);
}

void qzDBSingleButtonComboBase::Show(int showCommand) {
  ShowWindow(showCommand);
  if (button_ && button_->GetSafeHwnd()) button_->ShowWindow(showCommand);
}

void qzDBSingleButtonComboBase::ShowInCell(QWidget* window, const QRect* cell) {
  if (cell) {
    QRect field = *cell;
    if (button_ && button_->GetSafeHwnd()) {
      // Qt hides a widget when its parent changes; the Show call at the end makes the button
      // visible again.
      button_->GetSafeHwnd()->setParent(window->parentWidget());
      // A cell at x 100, 120 wide, puts the button at 197 and leaves the field 97 pixels.
      button_->MoveWindow(field.right() + 1 - BtnWidth(), field.y(), BtnWidth(), field.height());
      field.setWidth(field.width() - BtnWidth());
    }
    MoveWindow(field);
  }
  Show(cell ? SW_SHOW : SW_HIDE);
}

int qzDBSingleButtonComboBase::ButtonsWidth(const QWidget* window) const {
  return vydmDBComboBox::ButtonsWidth(window) + (button_ ? BtnWidth() : 0);
}

void qzDBSingleButtonComboBase::Move(int x, int y, int width, int height) {
  if (button_ && button_->GetSafeHwnd()) {
    button_->MoveWindow(x + width - BtnWidth(), y, BtnWidth(), height);
    width -= BtnWidth();
  }
  // A combo's window height includes its dropped list, so a height of one field or less would
  // leave the list no room. The button, placed above, keeps the height asked for.
  if (height <= vydmControlAttribs(0, 0, 0, kControlUnitsHigh, 0).PixelRect(this).height()) {
    height = GetClientRect().height() + ImplControl()->GetDroppedControlRect().height();
  }
  MoveWindow(x, y, width, height);
}

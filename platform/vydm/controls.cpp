#include "vydm/controls.h"

#include "mfc/readonlylook.h"
#include "vydm/beep.h"
#include "vydm/comboparts.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

vydmEditLine::vydmEditLine(CWnd* parent, UINT id, const vydmControlAttribs& attribs, const vydmDEXProxy& dex,
                           vyEditFormatter* formatter)
    : dex_(dex) {
  vyEdit::Create((attribs.style & ~ES_MULTILINE) | WS_BORDER, attribs.rect, parent, id);  // a line, always
  SetFormatter(formatter);
  if (auto* line = qobject_cast<QLineEdit*>(GetSafeHwnd())) {
    QObject::connect(line, &QLineEdit::textEdited, line, [this, line](const QString& text) {
      if (reading_ || !TakeEdit(*line, text)) return;
      edited_ = true;
      if (GetFormatter() && !GetFormatter()->IsValid(text)) return;  // kept on screen for correcting
      (void)dex_.SetValue(GetFormatter() ? GetFormatter()->Unformat(text) : text, 0, true);
    });
  }
  if (vydmDataSource* source = dex_.Source()) source->AddListener(this);
  Read();
}

vydmEditLine::~vydmEditLine() {
  if (vydmDataSource* source = dex_.Source()) source->RemoveListener(this);
}

void vydmEditLine::Read() {
  reading_ = true;
  const QString value = dex_.Value();
  shown_ = GetFormatter() ? GetFormatter()->Format(value) : value;
  SetWindowText(shown_);
  edited_ = false;
  reading_ = false;
}

// A text shown as it was stored, which the formatter would not take, is
// edited freely: the check when the field is left decides.
bool vydmEditLine::TakeEdit(QLineEdit& line, const QString& text) {
  const vyEditFormatter* formatter = GetFormatter();
  if (!formatter || formatter->Accepts(text) || !formatter->Accepts(shown_)) {
    shown_ = text;
    return true;
  }
  // The cursor goes back to where the change began.
  const auto cursor = line.cursorPosition() - (text.size() - shown_.size());
  reading_ = true;
  line.setText(shown_);
  line.setCursorPosition(static_cast<int>(std::clamp<qsizetype>(cursor, 0, shown_.size())));
  reading_ = false;
  xw_beep();
  return false;
}

void vydmEditLine::ShowAsStored() {
  vyEditFormatter* formatter = GetFormatter();
  if (!edited_ || !formatter || !InvalidReason().isEmpty()) return;
  const QString value = formatter->Unformat(formatter->Format(formatter->Unformat(GetWindowText())));
  if (value != dex_.Value()) (void)dex_.SetValue(value, 0, true);
  Read();
}

LRESULT vydmEditLine::OnVerify(WPARAM wParam, LPARAM lParam) {
  if (edited_) {
    if (const LRESULT refused = vyEdit::OnVerify(wParam, lParam)) return refused;
  }
  ShowAsStored();
  return 0;
}

bool vydmEditLine::LeaveCell() {
  ShowAsStored();
  return true;
}

void vydmEditLine::OnDataSourceChanged(vydmDataSource*, Change change) {
  if (change != Change::Values || !GetSafeHwnd() || !GetSafeHwnd()->hasFocus()) Read();
}

// The keys of a dropped list: Enter takes the focus row, Escape closes the
// list without taking anything.
class vydmDropDownKeys : public QObject {
 public:
  explicit vydmDropDownKeys(vydmDBComboBox* combo) : combo_(combo) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        (void)combo_->ChooseFocusRow();
        return true;
      case Qt::Key_Escape:
        combo_->DropDownGrid(false);
        return true;
      default:
        return false;
    }
  }

 private:
  vydmDBComboBox* combo_;
};

vydmDBComboBox::vydmDBComboBox(CWnd* parent, UINT id, const vydmControlAttribs& attribs, const vydmDEXProxy& dex,
                               vydmGridWnd* dropDown, DWORD)
    : dex_(dex) {
  const vydmComboParts parts = vydmMakeComboParts(attribs.rect);
  QWidget* window = parts.window;
  edit_ = parts.edit;
  button_ = parts.button;
  popup_ = parts.popup;
  TakeWindow(window, parent, id, attribs.style);
  QObject::connect(button_, &QToolButton::clicked, window, [this] { DropDownGrid(!IsDroppedDown()); });
  QObject::connect(edit_, &QLineEdit::textEdited, edit_, [this](const QString& text) {
    if (reading_) return;
    (void)dex_.SetValue(formatter_ ? formatter_->Unformat(text) : text, 0, true);
    UserChanged();
    if (IsDroppedDown()) FindText(formatter_ ? formatter_->Unformat(text) : text);
  });
  QObject::connect(edit_, &QLineEdit::editingFinished, edit_, [this] {
    if (!validatePending_) return;
    validatePending_ = false;
    FireEvent(vydmCTL_EVT_VALIDATE);
  });
  if (vydmDataSource* source = dex_.Source()) source->AddListener(this);
  ReplaceDropDown(dropDown);
  Read();
}

vydmDBComboBox::~vydmDBComboBox() {
  if (vydmDataSource* source = dex_.Source()) source->RemoveListener(this);
  ReplaceDropDown(nullptr);
}

// A list let go keeps no tie to this combo: it may serve another one next.
// One click on a row, or Enter, takes it.
void vydmDBComboBox::ReplaceDropDown(vydmGridWnd* grid) {
  QObject::disconnect(pickOnClick_);
  QObject::disconnect(pickOnDoubleClick_);
  if (listView_ && listKeys_) listView_->removeEventFilter(listKeys_.get());
  listView_ = nullptr;
  if (dropDown_ && dropDown_->GetSafeHwnd() && popup_) dropDown_->GetSafeHwnd()->setParent(nullptr);
  dropDown_ = grid;
  if (!dropDown_ || !dropDown_->GetSafeHwnd() || !popup_) return;
  QTableView* view = dropDown_->ImplWindow();
  popup_->layout()->addWidget(view);
  pickOnClick_ = QObject::connect(view, &QTableView::clicked, popup_, [this] { (void)ChooseFocusRow(); });
  pickOnDoubleClick_ = QObject::connect(view, &QTableView::doubleClicked, popup_, [this] { (void)PickFocusRow(); });
  if (!listKeys_) listKeys_ = std::make_unique<vydmDropDownKeys>(this);
  listView_ = view;
  view->installEventFilter(listKeys_.get());
}

QString vydmDBComboBox::CtrlValue() const { return edit_ ? edit_->text() : QString(); }


void vydmDBComboBox::SetText(const QString& text) {
  if (!edit_) return;
  reading_ = true;
  edit_->setText(text);
  reading_ = false;
}

void vydmDBComboBox::SetNewValue(const QString& text) {
  if (!edit_) return;
  reading_ = true;
  edit_->setText(formatter_ ? formatter_->Format(text) : text);
  reading_ = false;
  (void)dex_.SetValue(text, 0, true);
}

void vydmDBComboBox::Read() {
  if (!edit_) return;
  reading_ = true;
  const QString value = dex_.Value();
  edit_->setText(formatter_ ? formatter_->Format(value) : value);
  reading_ = false;
}

void vydmDBComboBox::SetReadOnly(bool readOnly, bool) {
  dex_.SetReadOnly(readOnly);
  if (!edit_ || !button_) return;
  edit_->setReadOnly(readOnly || !combo_.AllowEntry());
  vyShowReadOnly(edit_, readOnly);
  button_->setEnabled(!readOnly);
}

bool vydmDBComboBox::IsDroppedDown() const { return popup_ && popup_->isVisible(); }

void vydmDBComboBox::DropDownGrid(bool drop) {
  if (!popup_ || !edit_) return;
  if (!drop) {
    popup_->hide();
    return;
  }
  if (!dropDown_) return;
  // The field is the one being edited while its list is down: the focus
  // comes back to it when the list closes.
  if (!edit_->hasFocus() && GetSafeHwnd()->isActiveWindow()) edit_->setFocus(Qt::PopupFocusReason);
  edit_->setReadOnly(edit_->isReadOnly() || !combo_.AllowEntry());
  QRect rect =
      vydmDropDownRect(GetSafeHwnd(), QSize(std::max({GetSafeHwnd()->width(), dropDown_->PreferredWidth(), 240}), 180));
  popup_->setGeometry(rect);
  // Shown first: the list then reads as many rows as its grid shows.
  popup_->show();
  dropDown_->DataSource()->MoveToTop();
  // As wide as its columns need for those rows, within the screen.
  if (const int fitting = dropDown_->FitColumnsToRows(); fitting > rect.width()) {
    rect = vydmDropDownRect(GetSafeHwnd(), QSize(fitting, rect.height()));
    popup_->setGeometry(rect);
  }
  combo_.SetDroppedControlRect(rect);
  dropDown_->SetFocus();
}

bool vydmDBComboBox::FindText(const QString& text) {
  if (!dropDown_) return false;
  vydmDataSource* list = dropDown_->DataSource();
  const int column = list->IndexForColumn(combo_.DisplayColumn());
  if (column < 0 || text.isEmpty()) return false;
  list->ClearFindValues();
  list->SetFindValue(column, text);
  const bool found = list->FindGE();
  list->ClearFindValues();
  return found;
}

bool vydmDBComboBox::PickFocusRow() {
  if (!dropDown_) return false;
  vydmDataSource* list = dropDown_->DataSource();
  const int column = list->IndexForColumn(combo_.DisplayColumn());
  if (!list->HasFocusRow() || column < 0) return false;
  const QString text = list->ColValue(column);
  if (text.isEmpty() && !combo_.AllowBlank()) return false;
  const bool changed = text != CtrlValue();
  SetNewValue(text);
  DropDownGrid(false);
  if (changed) UserChanged();
  validatePending_ = false;
  FireEvent(vydmCTL_EVT_VALIDATE);
  return true;
}

namespace {

// The next field after `from` in its window's tab order: a control that
// takes the focus by Tab and is no button (the list and find buttons beside
// a field are passed over); null when there is none.
QWidget* NextField(QWidget* from) {
  for (QWidget* next = from->nextInFocusChain(); next && next != from; next = next->nextInFocusChain()) {
    if (next->window() == from->window() && next->isVisible() && next->isEnabled() &&
        (next->focusPolicy() & Qt::TabFocus) && !next->focusProxy() && !qobject_cast<QAbstractButton*>(next))
      return next;
  }
  return nullptr;
}

}  // namespace

bool vydmDBComboBox::ChooseFocusRow() {
  if (!PickFocusRow()) return false;
  // The user chose: the focus moves on to the next field (a grid's cell
  // editor leaves moving on to its grid).
  QWidget* window = GetSafeHwnd();
  for (QWidget* above = window ? window->parentWidget() : nullptr; above; above = above->parentWidget())
    if (qobject_cast<QAbstractItemView*>(above)) return true;
  if (!edit_ || !edit_->isVisible()) return true;
  QWidget* next = NextField(edit_);
  while (next && window->isAncestorOf(next)) next = NextField(next);
  (next ? next : edit_.data())->setFocus(Qt::TabFocusReason);
  return true;
}

void vydmDBComboBox::UserChanged() {
  validatePending_ = true;
  FireEvent(vydmCTL_EVT_CHANGED);
}

void vydmDBComboBox::AddEventCallback(int kind, vydmEventCallback callback) {
  events_.Add(kind, std::move(callback));
}

int vydmDBComboBox::FireEvent(int kind) { return events_.Fire(kind, GetSafeHwnd()); }

int vydmDBComboBox::ValidatePending() {
  if (!validatePending_) return 0;
  validatePending_ = false;
  const int answer = FireEvent(vydmCTL_EVT_VALIDATE);
  if (answer != 0) validatePending_ = true;
  return answer;
}

void vydmDBComboBox::OnDataSourceChanged(vydmDataSource*, Change change) {
  if (edit_ && (change != Change::Values || !edit_->hasFocus())) Read();
}

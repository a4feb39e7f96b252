#include "vydm/controls.h"

#include "mfc/datafailure.h"
#include "mfc/readonlylook.h"
#include "vydm/beep.h"
#include "vydm/comboparts.h"
#include "vydm/dropdownkeys.h"
#include "vydm/pastewatch.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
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
    (void)vydmPasteWatch::Of(line);
    QObject::connect(line, &QLineEdit::textEdited, line, vyGuarded(line, [this, line](const QString& text) {
      if (reading_ || !TakeEdit(*line, text)) return;
      edited_ = true;
      if (GetFormatter() && !GetFormatter()->IsValid(text)) return;  // kept on screen for correcting
      (void)dex_.SetValue(GetFormatter() ? GetFormatter()->Unformat(text) : text, 0, true);
    }));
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

namespace {

// A key refused gets a beep; a paste refused, a box that says why, with
// what the formatter says of the text it would have left.
void TellRefused(QLineEdit& line, const vyEditFormatter& formatter, const QString& text) {
  vydmPasteWatch* watch = vydmPasteWatch::Of(&line);
  if (!watch->Pasting()) {
    xw_beep();
    return;
  }
  QString why = formatter.Refusal(text);
  if (why.isEmpty()) why = QStringLiteral("\"%1\" is not what this field holds.").arg(text.trimmed());
  watch->SayRefused(why);
}

}  // namespace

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
  TellRefused(line, *formatter, text);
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

// The keys of a dropped list: Enter takes the focus row and is then the
// field's (vydmPassOnReturn); Escape, F4, Alt+Up and Alt+Down close the list
// without taking anything.  The list closed otherwise (a click outside it)
// takes nothing either.
class vydmDropDownKeys : public vyGuardedEventFilter {
 public:
  explicit vydmDropDownKeys(vydmDBComboBox* combo) : combo_(combo) {}

 private:
  bool Filter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide) {
      combo_->ListClosed();
      return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (vydmTakesFromList(*key)) {
      if (combo_->PickFocusRow()) vydmPassOnReturn(combo_->Edit());
      return true;
    }
    if (!vydmClosesDropDown(*key)) return false;
    combo_->DropDownGrid(false);
    return true;
  }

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
  QObject::connect(button_, &QToolButton::clicked, window, vyGuarded(window, [this] { DropDownGrid(!IsDroppedDown()); }));
  QObject::connect(edit_, &QLineEdit::textEdited, edit_, vyGuarded(edit_, [this](const QString& text) {
    if (reading_) return;
    // Typed with the list closed, the text no longer names the row picked
    // from it before (the owner takes the list's focus row for the row the
    // text names).
    if (!IsDroppedDown() && dropDown_ && dropDown_->DataSource()->HasFocusRow())
      dropDown_->DataSource()->SetFocus(-1, 0, true);
    (void)dex_.SetValue(formatter_ ? formatter_->Unformat(text) : text, 0, true);
    UserChanged();
    if (IsDroppedDown()) FindText(formatter_ ? formatter_->Unformat(text) : text);
  }));
  QObject::connect(edit_, &QLineEdit::editingFinished, edit_, vyGuarded(edit_, [this] {
    if (!validatePending_) return;
    validatePending_ = false;
    FireEvent(vydmCTL_EVT_VALIDATE);
  }));
  fieldKeys_ = std::make_unique<vydmDropDownOpener>(vydmDropDownOpener::Field{
      [this] { return IsDroppedDown(); }, [this](bool open) { DropDownGrid(open); },
      [this] { return IsClosedList(); }});
  edit_->installEventFilter(fieldKeys_.get());
  listKeys_ = std::make_unique<vydmDropDownKeys>(this);
  popup_->installEventFilter(listKeys_.get());
  combo_.SetEntryChangedCallback([this] { ShowEntryAllowed(); });
  if (vydmDataSource* source = dex_.Source()) source->AddListener(this);
  ReplaceDropDown(dropDown);
  Read();
}

vydmDBComboBox::~vydmDBComboBox() {
  // The field goes after this object, and loses the keyboard as it goes
  // (its window closed while it was being typed in): what it says then
  // reaches no part of this one.
  if (edit_) QObject::disconnect(edit_, nullptr, edit_, nullptr);
  if (vydmDataSource* source = dex_.Source()) source->RemoveListener(this);
  combo_.SetEntryChangedCallback({});
  if (edit_) edit_->removeEventFilter(fieldKeys_.get());
  if (popup_) popup_->removeEventFilter(listKeys_.get());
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
  pickOnClick_ = QObject::connect(view, &QTableView::clicked, popup_, vyGuarded(view, [this] { (void)ChooseFocusRow(); }));
  pickOnDoubleClick_ =
      QObject::connect(view, &QTableView::doubleClicked, popup_, vyGuarded(view, [this] { (void)PickFocusRow(); }));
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
  readOnly_ = readOnly;
  if (!edit_ || !button_) return;
  ShowEntryAllowed();
  vyShowReadOnly(edit_, readOnly);
  button_->setEnabled(!readOnly);
}

void vydmDBComboBox::ShowEntryAllowed() {
  if (edit_) edit_->setReadOnly(readOnly_ || !combo_.AllowEntry());
}

bool vydmDBComboBox::IsDroppedDown() const { return popup_ && popup_->isVisible(); }

void vydmDBComboBox::DropDownGrid(bool drop) {
  if (!popup_ || !edit_) return;
  if (!drop) {
    // The keys go on in the field when the list had them.
    const bool listHadKeys = popup_->isAncestorOf(QApplication::focusWidget());
    popup_->hide();
    if (listHadKeys) edit_->setFocus(Qt::PopupFocusReason);
    return;
  }
  // A read-only field's list does not open (its button is off).
  if (!dropDown_ || readOnly_ || IsDroppedDown()) return;
  // The field is the one being edited while its list is down: the focus
  // comes back to it when the list closes.
  if (!edit_->hasFocus() && GetSafeHwnd()->isActiveWindow()) edit_->setFocus(Qt::PopupFocusReason);
  ShowEntryAllowed();
  QRect rect =
      vydmDropDownRect(GetSafeHwnd(), QSize(std::max({GetSafeHwnd()->width(), dropDown_->PreferredWidth(), 240}), 180));
  popup_->setGeometry(rect);
  listStart_ = dropDown_->DataSource()->GetFocusRowBookmark();
  listOpen_ = true;
  // Shown first: the list then reads as many rows as its grid shows.
  popup_->show();
  OpenOnValue();
  // As wide as its columns need for those rows, within the screen.
  if (const int fitting = dropDown_->FitColumnsToRows(); fitting > rect.width()) {
    rect = vydmDropDownRect(GetSafeHwnd(), QSize(fitting, rect.height()));
    popup_->setGeometry(rect);
  }
  combo_.SetDroppedControlRect(rect);
  dropDown_->SetFocus();
}

// The list opens on the row that shows the field's text (found as typing
// finds it), or on its first row when the field is empty or no row shows
// its text.
void vydmDBComboBox::OpenOnValue() {
  vydmDataSource* list = dropDown_->DataSource();
  const QString value = formatter_ ? formatter_->Unformat(CtrlValue()) : CtrlValue();
  const int column = list->IndexForColumn(combo_.DisplayColumn());
  if (!value.isEmpty() && FindText(value) && list->ColValue(column).compare(value, Qt::CaseInsensitive) == 0) return;
  list->MoveToTop();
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
  listOpen_ = false;  // picked: the list keeps the row
  listStart_.reset();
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

void vydmDBComboBox::ListClosed() {
  if (!listOpen_) return;
  listOpen_ = false;
  const std::unique_ptr<vydmBookmark> start = std::move(listStart_);
  ReturnListTo(start.get());
}

void vydmDBComboBox::ReturnListTo(const vydmBookmark* row) {
  if (!dropDown_) return;
  vydmDataSource* list = dropDown_->DataSource();
  if (!row || !list->GoToBookmark(*row, true)) list->SetFocus(-1, 0, true);
}

vydmDBComboBox::FieldState vydmDBComboBox::State() const {
  return {CtrlValue(), dex_.Value(), validatePending_,
          dropDown_ ? dropDown_->DataSource()->GetFocusRowBookmark() : nullptr};
}

bool vydmDBComboBox::TakeChosenValue(const FieldState& before) {
  validatePending_ = false;
  if (FireEvent(vydmCTL_EVT_VALIDATE) == 0) {
    FireEvent(vydmCTL_EVT_CHANGED);
    return true;
  }
  ReturnListTo(before.listRow.get());
  if (dex_.Value() != before.value) (void)dex_.SetValue(before.value, 0, true);
  SetText(before.text);
  validatePending_ = before.changePending;
  return false;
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

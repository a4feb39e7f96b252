#include "core/contacts/qzmulticontacteditcombo.h"

#include "core/contacts/contactclipboard.h"
#include "core/contacts/contactlistpopup.h"
#include "core/contacts/multicontacteditimpl.h"
#include "core/contacts/multicontactformatteddata.h"
#include "core/contacts/multicontacttext.h"
#include "core/contacts/qzmulticontacteditbox.h"
#include "hqm/messagebox.h"
#include "mfc/datafailure.h"
#include "mfc/hostservices.h"
#include "vydm/beep.h"
#include "vydm/comboparts.h"
#include "vydm/dropdownkeys.h"
#include "vydm/exchange.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// The multi-line view: lines of text it shows at least and at most, and its
// margins in pixels.
constexpr int kViewMinimumLines = 4;
constexpr int kViewMaximumLines = 15;
constexpr int kViewMargin = 2;
constexpr int kViewMinimumWidth = 150;
constexpr int kViewLinePadding = 8;

bool IsGridCell(const QWidget* window) {
  const QWidget* parent = window ? window->parentWidget() : nullptr;
  return parent && qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
}

// Whether the caret of the view cannot go further up (or down) a line.
bool OnOuterLine(const QPlainTextEdit& view, QTextCursor::MoveOperation direction) {
  QTextCursor cursor = view.textCursor();
  return !cursor.movePosition(direction);
}

}  // namespace

// Focus coming to the line, keys that close the view, and the field shown
// or hidden as a grid cell.
class qzMultiContactEditCombo::Events : public vyGuardedEventFilter {
 public:
  explicit Events(qzMultiContactEditCombo& combo) : combo_(combo) {}

 protected:
  bool Filter(QObject* watched, QEvent* event) override {
    const bool fieldWindow = watched == combo_.Edit() || watched == combo_.Box();
    if (fieldWindow && event->type() == QEvent::FocusIn) combo_.LinkEditActions();
    // The focus leaves the field, not only its window for a menu or another window.
    if (fieldWindow && event->type() == QEvent::FocusOut) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) combo_.UnlinkEditActions();
    }
    if (watched == combo_.Edit() && event->type() == QEvent::FocusIn) {
      EnterLine(static_cast<QFocusEvent*>(event)->reason());
    } else if (watched == combo_.Edit() && event->type() == QEvent::KeyPress) {
      return LineKey(static_cast<QKeyEvent*>(event));
    } else if (watched == combo_.Box() && event->type() == QEvent::KeyPress) {
      return ViewKey(static_cast<QKeyEvent*>(event));
    } else if (watched == combo_.GetSafeHwnd()) {
      if (event->type() == QEvent::Hide && combo_.IsDroppedDown()) combo_.DropDown(false);
      if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && IsGridCell(combo_.GetSafeHwnd()))
        (void)combo_.Notify(event->type() == QEvent::Show ? kShownInGrid : kHiddenInGrid);
    }
    return false;
  }

 private:
  // A list too long for the line opens in the view when the field is
  // entered from outside (not when the view gives the focus back).
  void EnterLine(Qt::FocusReason reason) {
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason || combo_.readOnly_) return;
    if (combo_.minimizingParent_ || combo_.popupMode_ != kPopupOnEntry) return;
    QLineEdit* line = combo_.Edit();
    const QString text = line->text();
    const bool long_ = text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
                       line->fontMetrics().horizontalAdvance(text) > line->contentsRect().width();
    if (long_) combo_.OpenView();
  }

  // F4 and Alt+Down open the list of contacts, as in every contact field;
  // Alt+Up opens the view.
  bool LineKey(QKeyEvent* key) {
    const bool altUp = key->key() == Qt::Key_Up && (key->modifiers() & Qt::AltModifier);
    if (altUp || vydmDropDownKey(*key, false) != vydmDropKey::Toggle) return false;
    combo_.OpenList();
    return true;
  }

  // Esc, F4, Alt+Up and Alt+Down close the view; Enter, Tab, and Up on the
  // first line or Down on the last close it and go on to the line.
  bool ViewKey(QKeyEvent* key) {
    const Qt::KeyboardModifiers modifiers = key->modifiers();
    bool passOn = false;
    switch (key->key()) {
      case Qt::Key_Escape:
      case Qt::Key_F4: break;
      case Qt::Key_Up:
      case Qt::Key_Down:
        if (modifiers & Qt::AltModifier) break;
        if (!OnOuterLine(*combo_.Box(), key->key() == Qt::Key_Up ? QTextCursor::Up : QTextCursor::Down)) return false;
        passOn = true;
        break;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) return false;
        passOn = true;
        break;
      case Qt::Key_Tab:
      case Qt::Key_Backtab: passOn = true; break;
      default: return false;
    }
    combo_.CloseView();
    if (passOn) {
      QKeyEvent again(key->type(), key->key(), modifiers, key->text(), key->isAutoRepeat(), key->count());
      QApplication::sendEvent(combo_.Edit(), &again);
    }
    return true;
  }

  qzMultiContactEditCombo& combo_;
};

qzMultiContactEditCombo::qzMultiContactEditCombo(CWnd* parent, unsigned short id, unsigned short buttonId,
                                                 const vydmControlAttribs& attribs, const vydmDEXProxy& proxy,
                                                 int maximumLength, qzContactComboDataSet& dataSet, unsigned long flags)
    : vydmMultiLineEditCombo(parent, id, attribs, proxy, maximumLength),
      popupMode_(static_cast<unsigned>((flags >> 2) & 3) == kPopupOnEntry ? kPopupOnEntry : kPopupWhenAsked) {
  line_ = std::make_unique<_qzMultiContactEditBoxImpl>(Edit(), nullptr);
  model_ = std::make_unique<qzMultiContactFormattedData>(maximumLength, dataSet, line_.get());
  formatter_ = std::make_unique<qzMultiContactEditFormatter>(model_.get());
  line_->SetFormatter(formatter_.get());
  view_ = std::make_unique<_qzMultiContactEditBoxImpl>(Box(), nullptr);
  Box()->document()->setDocumentMargin(kViewMargin);
  Box()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the lines wrap
  (void)model_->CreateLookupSource();
  list_ = std::make_unique<qzContactListPopup>(GetSafeHwnd(),
                                               [this](const qzContactLookupSource::Row& contact) { TakeFromList(contact); });
  if (buttonId != 0) {
    button_ = qzMakeListContactsButton(this, GetSafeHwnd()->geometry(), buttonId, [this] { OnFindBtnClick(); });
    QWidget* button = button_->GetSafeHwnd();
    button->setFixedWidth(BtnWidth());
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    ReplaceDropButton(button);
  }
  qzRouteMultiContactEdit(*line_, *model_);
  qzRouteMultiContactKeys(*view_, *model_, view_.get());
  line_->AddCallback(_qzMultiContactEditBoxImpl::kVerifyUnhandled, [this](vydmEvent*) { return DBComboAutomaticUpdate(); });
  // After the windows' own routers, so that these events are seen first.
  events_ = std::make_unique<Events>(*this);
  Edit()->installEventFilter(events_.get());
  Box()->installEventFilter(events_.get());
  GetSafeHwnd()->installEventFilter(events_.get());
  SetReadOnly(proxy.IsReadOnly(), false);
  Read();
}

qzMultiContactEditCombo::~qzMultiContactEditCombo() {
  UnlinkEditActions();
  if (QWidget* window = GetSafeHwnd()) window->removeEventFilter(events_.get());
  if (QLineEdit* line = Edit()) line->removeEventFilter(events_.get());
  if (QPlainTextEdit* view = Box()) view->removeEventFilter(events_.get());
  button_.reset();
  list_.reset();
  view_.reset();
  line_.reset();  // its call-backs reach the model
}

void qzMultiContactEditCombo::Read() {
  if (!line_) return;  // while the field is being built
  if (GetDSValue() == Edit()->text()) return;
  Show(model_->FromContactsXML(Exchange().Value()));
  SetModify(false);
  Edit()->selectAll();
}

CString qzMultiContactEditCombo::GetDSValue() const { return qzMultiContactText::NamesOf(Exchange().Value()); }

CString qzMultiContactEditCombo::GetDSValue(short row) const {
  const vydmDataSource* source = Exchange().Source();
  return source ? qzMultiContactText::NamesOf(source->RowValue(row, Exchange().SourceColumn())) : CString();
}

QString qzMultiContactEditCombo::CellText(const QString& value) const {
  const QString names = qzMultiContactText::NamesOf(value);
  const auto lineEnd = std::find_if(names.begin(), names.end(),
                                    [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); });
  return names.left(lineEnd - names.begin());
}

CString qzMultiContactEditCombo::CtrlValue() const {
  QString text = Edit()->text();
  const int limit = MaxLength();
  if (text.size() <= limit) return text;
  const bool splitsLineBreak = text[limit - 1] == QLatin1Char('\r') && text[limit] == QLatin1Char('\n');
  text.truncate(splitsLineBreak ? limit - 1 : limit);
  return text;
}

bool qzMultiContactEditCombo::SetDSValue(const CString& value) {
  if (programValue_ && Notify(kStoringProgramValue)) {
    programValue_ = false;
    return false;
  }
  return Exchange().SetValue(value, 0, true);
}

void qzMultiContactEditCombo::SetNewValue(const CString& value) {
  programValue_ = true;
  if (SetDSValue(value)) Read();
}

bool qzMultiContactEditCombo::WriteToDS() {
  programValue_ = true;
  CString xml;
  return model_->ToContactsXML(xml) && SetDSValue(xml);
}

// The model's check: names resolved and spaced in the line (its modified
// flag kept), or the failing text selected and the reason told.
bool qzMultiContactEditCombo::ExitValidation() {
  CString text = Edit()->text();
  CString reason;
  const bool valid = model_->Validate(text, &reason);
  CWnd* host = AfxGetMainWnd();
  if (valid) {
    if (host) (void)host->SendMessage(vyWM_EDIT_VALIDATION, 0, 0);
    return true;
  }
  vyEditValidationNotice notice;
  notice.error = reason;
  line_->GetSel(notice.start, notice.end);
  const bool told = host && host->SendMessage(vyWM_EDIT_VALIDATION, 0, reinterpret_cast<LPARAM>(&notice)) != 0;
  if (!told && !reason.isEmpty()) (void)hqmMessageBox(reason, QStringLiteral("Corvell"), hqmStyleOK);
  return false;
}

int qzMultiContactEditCombo::DBComboAutomaticUpdate() {
  if (!programValue_) return 0;
  // Kept back by the application: the field may still be left.
  return !WriteToDS() && programValue_ ? 1 : 0;
}

void qzMultiContactEditCombo::SetCallbacks(vydmCallbackMgr* manager) {
  if (manager && userId_ != 0) manager->JoinCtlCallbacks(GetDlgCtrlID(), userId_);
}

_qzMultiContactEditBoxImpl* qzMultiContactEditCombo::FocusWindow() const {
  return IsDroppedDown() ? view_.get() : line_.get();
}

bool qzMultiContactEditCombo::HasSelectedText() const {
  return IsDroppedDown() ? Box()->textCursor().hasSelection() : Edit()->hasSelectedText();
}

void qzMultiContactEditCombo::LinkEditActions() {
  vyHostEditActions& actions = vyHostEditActions::Instance();
  const auto undoable = [this] {
    return IsDroppedDown() ? Box()->document()->isUndoAvailable() : Edit()->isUndoAvailable();
  };
  // A cut or paste in the line is the user's change; the view's reaches the line itself.
  const auto changed = [this] {
    if (!IsDroppedDown()) SetModify(true);
  };
  actions.Link(this, vyEDIT_CUT, {[this] { return HasSelectedText(); }, [this, changed] {
                                    model_->Cut(FocusWindow());
                                    changed();
                                  }});
  actions.Link(this, vyEDIT_COPY, {[this] { return HasSelectedText(); }, [this] { model_->Copy(FocusWindow()); }});
  actions.Link(this, vyEDIT_PASTE, {[] { return !qzContactClipboard::Text().isEmpty(); }, [this, changed] {
                                      model_->Paste(FocusWindow());
                                      changed();
                                    }});
  actions.Link(this, vyEDIT_UNDO, {undoable, [this] { IsDroppedDown() ? Box()->undo() : Edit()->undo(); }});
  actions.Link(this, vyEDIT_REDO, {undoable, [this] { IsDroppedDown() ? Box()->redo() : Edit()->redo(); }});
}

void qzMultiContactEditCombo::UnlinkEditActions() { vyHostEditActions::Instance().Unlink(this); }

bool qzMultiContactEditCombo::Write() {
  if (!programValue_ && !GetModify()) return true;
  return ExitValidation() && WriteToDS();
}

bool qzMultiContactEditCombo::LeaveCell() {
  if (!GetModify()) return true;
  if (!ExitValidation()) return false;
  // Stored, or kept back by the application: either way the cell may be left.
  if (!WriteToDS() && programValue_) return false;
  SetModify(false);
  return true;
}

void qzMultiContactEditCombo::SetModify(bool modified) { line_->SetModify(modified ? TRUE : FALSE); }

bool qzMultiContactEditCombo::GetModify() const { return line_->GetModify() != FALSE; }

void qzMultiContactEditCombo::SetReadOnly(bool readOnly, bool) {
  if (readOnly == readOnly_ && Edit()->isReadOnly() == readOnly) return;
  readOnly_ = readOnly;
  Exchange().SetReadOnly(readOnly);
  vydmMultiLineEditCombo::SetReadOnly(readOnly);
  line_->SetReadOnly(readOnly ? TRUE : FALSE);
  if (button_) button_->EnableWindow(!readOnly);
  model_->SetReadOnly(readOnly);
}

void qzMultiContactEditCombo::OnFindBtnClick() {
  model_->SelectContacts();
  Edit()->setFocus(Qt::PopupFocusReason);
}

void qzMultiContactEditCombo::OnEdited(const QString& text) {
  // The view's text (edited there by the model or by the view itself) goes
  // to the line; the line's own edits stay there until written.
  if (!IsDroppedDown() || text == Edit()->text()) return;
  line_->SetWindowText(text);  // the selection follows when the view closes
  SetModify(true);
  PlaceDrop();
}

QString qzMultiContactEditCombo::CurrentText() const { return Edit() ? Edit()->text() : Text(); }

void qzMultiContactEditCombo::OpenView() {
  int start = 0, end = 0;
  line_->GetSel(start, end);
  DropDown(true);
  view_->SetSel(start, end);
}

void qzMultiContactEditCombo::CloseView() {
  int start = 0, end = 0;
  view_->GetSel(start, end);
  DropDown(false);
  line_->SetSel(start, end);
  Edit()->setFocus(Qt::PopupFocusReason);
}

QAbstractItemView* qzMultiContactEditCombo::ChoiceList() const { return list_ ? list_->List() : nullptr; }

void qzMultiContactEditCombo::OpenList() {
  if (readOnly_) return;
  std::vector<qzContactLookupSource::Row> contacts = model_->ListedContacts();
  const int current = model_->ListedAtCaret(contacts, line_.get());
  list_->Open(std::move(contacts), current);
}

// The contact goes in the line, which keeps the keys; a form's field then
// has the Return, as after every list.
void qzMultiContactEditCombo::TakeFromList(const qzContactLookupSource::Row& contact) {
  Edit()->setFocus(Qt::PopupFocusReason);
  if (!model_->TakeContact(contact, line_.get())) {
    xw_beep();  // no room left in the field
    return;
  }
  vydmPassOnReturn(GetSafeHwnd());
}

// Between 4 and 15 lines high, at least as wide as the field, a sixth of
// the screen and 150 pixels, widened to the longest line up to half the
// screen; beside the field, on the screen.
QRect qzMultiContactEditCombo::DropRect() const {
  QWidget* field = GetSafeHwnd();
  QPlainTextEdit* view = Box();
  const QRect screen = field->screen() ? field->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
  const QFontMetrics metrics(view->font());
  const QString text = view->toPlainText();
  int longest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) longest = std::max(longest, metrics.horizontalAdvance(line));
  int width = std::max({field->width(), screen.width() / 6, kViewMinimumWidth});
  width = std::max(width, std::min(longest + kViewLinePadding, screen.width() / 2));
  const int chrome = 2 * (view->frameWidth() + kViewMargin);
  const QRect wrapped = metrics.boundingRect(QRect(0, 0, width - chrome, 1 << 20), Qt::TextWordWrap, text);
  const int lines = std::clamp(wrapped.height() / std::max(1, metrics.lineSpacing()), kViewMinimumLines, kViewMaximumLines);
  const int height = std::min(lines * metrics.lineSpacing() + chrome, screen.height());
  return vydmDropDownRect(field, QSize(width, height));
}

/*
 * Implements the controls that a grid shows over its active cell, and the formatter for number
 * columns. A check box or multi-line control reads its value through its exchange, writes the
 * person's changes back the same way, and listens to the data source so that it can read again
 * when the row changes. While a control fills its own widgets it holds a reading flag, so that
 * showing a value is not taken for an edit. A write that the exchange refuses is followed by a
 * fresh read, which puts the stored value back on screen. The number formatter keeps no text: it
 * turns stored text into shown text and judges what was typed.
 */
#include "vydm/gridcontrols.h"

#include "mfc/datafailure.h"
#include "vycommon/customlists.h"
#include "vycommon/decimalround.h"
#include "vycommon/paths.h"
#include "vydm/comboparts.h"
#include "vydm/dropdownkeys.h"
#include "vydm/pastewatch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

// Case and outer spaces do not matter, so " YES " and "1" are checked. Whatever is not one of the
// four words, an empty value included, counts as cleared.
bool vydmIsChecked(const QString& value) {
  const QString plain = value.trimmed().toLower();
  return plain == u"yes" || plain == u"y" || plain == u"true" || plain == u"1";
}

// ---- check boxes

// A click on the cell beside the box's small square is the grid's: it ticks
// the box of the active cell (vydmGridWnd::OnRowsClick).
vydmCheckBox::vydmCheckBox(CWnd* parent, UINT id, const vydmControlAttribs& attribs, const QString& caption,
                           const vydmDEXProxy& dex)
    : dex_(dex) {
  auto* box = new QCheckBox(caption);
  box->setGeometry(attribs.rect);
  box->setAutoFillBackground(true);
  TakeWindow(box, parent, id, attribs.style);
  QObject::connect(box, &QCheckBox::clicked, box, vyGuarded(box, [this](bool checked) {
    if (!reading_) OnClicked(checked);
  }));
  // The source may be null, and the control then listens to nothing. The destructor must take the
  // listener off again, or the source would call a control that is gone.
  if (vydmDataSource* source = dex_.Source()) source->AddListener(this);
  Read();
}

vydmCheckBox::~vydmCheckBox() {
  if (vydmDataSource* source = dex_.Source()) source->RemoveListener(this);
}

QCheckBox* vydmCheckBox::ImplWindow() const { return qobject_cast<QCheckBox*>(GetSafeHwnd()); }

bool vydmCheckBox::IsChecked() const { return ImplWindow() && ImplWindow()->isChecked(); }

// Goes through the widget's own click, so the clicked signal leads to OnClicked just as it does
// for the mouse. Setting the check mark directly would write nothing.
void vydmCheckBox::Click() {
  if (ImplWindow() && ImplWindow()->isEnabled()) ImplWindow()->click();
}

void vydmCheckBox::Read() {
  if (!ImplWindow()) return;
  reading_ = true;
  ImplWindow()->setChecked(vydmIsChecked(dex_.Value()));
  reading_ = false;
}

// The widget has already changed its mark when this runs. If the exchange refuses the value, Read
// sets the mark back to what the row holds.
void vydmCheckBox::OnClicked(bool checked) {
  if (!dex_.SetValue(checked ? QStringLiteral("Yes") : QStringLiteral("No"), 0, true)) Read();
}

QString vydmCheckBox::CellText(const QString& value) const {
  return vydmIsChecked(value) ? QStringLiteral("X") : QString();
}

vydmBmpCheckBox::vydmBmpCheckBox(CWnd* parent, UINT id, const vydmControlAttribs& attribs, const QString& caption,
                                 const vydmDEXProxy& dex, UINT checkedBitmap, UINT clearedBitmap)
    : vydmCheckBox(parent, id, attribs, caption, dex), checked_(checkedBitmap), cleared_(clearedBitmap) {}

// Nothing is written here: the click is handed to the call-backs under this control's id, and they
// decide what it does. Without a source or call-backs the click has no effect.
void vydmBmpCheckBox::OnClicked(bool) {
  Read();  // the picture follows the row, not the click
  vydmDataSource* source = dex_.Source();
  if (source && source->Callbacks()) (void)source->Callbacks()->FireCtl(this, GetDlgCtrlID(), vydmCTL_EVT_CLICKED, source);
}

QString vydmBmpCheckBox::CellText(const QString& value) const {
  return vydmIsChecked(value) ? QStringLiteral("@") : QString();
}

// ---- multi-line text

namespace {
// Alt+Down, Alt+Up and F4 in the line open or close the box; in the box
// they and Escape close it, and Tab closes it and goes on to the line
// (which moves on as its Tab does).  The box closed by a click outside it
// shows its text in the line.
class DropKeys : public vyGuardedEventFilter {
 public:
  explicit DropKeys(vydmMultiLineEditCombo& combo) : combo_(combo) {}

 private:
  bool Filter(QObject* watched, QEvent* event) override {
    // Hide events of the line and the inner box arrive here too. Only the pop-up is a window, so
    // only its hiding runs the closing steps. The event is passed on in each case.
    if (event->type() == QEvent::Hide) {
      if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow()) combo_.DropDown(false);
      return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // In the line only the toggle keys are taken; other keys, Tab among them, stay with the line
    // edit.
    if (watched == combo_.Edit()) {
      const bool toggle = vydmDropDownKey(*key, false) == vydmDropKey::Toggle;
      if (toggle) combo_.DropDown(!combo_.IsDroppedDown());
      return toggle;
    }
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (!vydmClosesDropDown(*key) && !tab) return false;
    combo_.DropDown(false);
    combo_.Edit()->setFocus(Qt::PopupFocusReason);
    if (tab) {
      // The box's own Tab event is swallowed, so a copy is sent to the line once the focus is
      // there. The copy keeps the modifiers, so Shift+Tab still goes backwards.
      QKeyEvent again(key->type(), key->key(), key->modifiers(), key->text());
      QApplication::sendEvent(combo_.Edit(), &again);
    }
    return true;
  }

  vydmMultiLineEditCombo& combo_;
};

// The pair is replaced before the single line feed, so "a\r\nb" becomes "a b" with one space. The
// other order would leave the carriage return in the line.
QString OnOneLine(const QString& text) {
  QString line = text;
  line.replace(QLatin1String("\r\n"), QLatin1String(" "));
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return line;
}
}  // namespace

vydmMultiLineEditCombo::vydmMultiLineEditCombo(CWnd* parent, UINT id, const vydmControlAttribs& attribs,
                                               const vydmDEXProxy& dex, int maxLength, int)
    : dex_(dex), maxLength_(maxLength > 0 ? maxLength : 32767) {
  auto* window = new QWidget;
  auto* layout = new QHBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  edit_ = new QLineEdit(window);
  edit_->setMaxLength(maxLength_);
  (void)vydmPasteWatch::Of(edit_);
  button_ = new QToolButton(window);
  button_->setArrowType(Qt::DownArrow);
  // A click on the button must not take the focus from the line, since losing it would look like
  // leaving the cell.
  button_->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(edit_, 1);
  layout->addWidget(button_);
  window->setFocusProxy(edit_);
  window->setGeometry(attribs.rect);
  // The box sits in a plain pop-up window: a pop-up closes itself on a
  // click outside it and on Escape, which a text box as the pop-up would
  // take for its own (and keep every click of the program).
  popup_ = new QFrame(window, Qt::Popup);
  auto* popupLayout = new QVBoxLayout(popup_);
  popupLayout->setContentsMargins(0, 0, 0, 0);
  box_ = new QPlainTextEdit(popup_);
  popupLayout->addWidget(box_);
  (void)vydmPasteWatch::Of(box_);
  TakeWindow(window, parent, id, attribs.style);
  QObject::connect(edit_, &QLineEdit::textEdited, edit_, vyGuarded(edit_, [this](const QString& text) {
    if (!reading_) OnEdited(text);
  }));
  keys_ = std::make_unique<DropKeys>(*this);
  edit_->installEventFilter(keys_.get());
  box_->installEventFilter(keys_.get());
  popup_->installEventFilter(keys_.get());
  QObject::connect(button_, &QToolButton::clicked, window, vyGuarded(window, [this] { DropDown(!IsDroppedDown()); }));
  QObject::connect(box_, &QPlainTextEdit::textChanged, box_, vyGuarded(box_, [this] {
    if (reading_ || readOnly_) return;
    // RefuseExcess cuts the text with the reading flag set, so the cut does not come back through
    // this handler. OnEdited then gets the shortened text, once.
    if (box_->toPlainText().size() > maxLength_) RefuseExcess();
    OnEdited(box_->toPlainText());
  }));
  if (vydmDataSource* source = dex_.Source()) source->AddListener(this);
  Read();
}

vydmMultiLineEditCombo::~vydmMultiLineEditCombo() {
  if (vydmDataSource* source = dex_.Source()) source->RemoveListener(this);
  for (QObject* watched : {static_cast<QObject*>(edit_.data()), static_cast<QObject*>(box_.data()),
                           static_cast<QObject*>(popup_.data())}) {
    // A widget may already have gone with its window, hence the null test. Those still there must
    // let go of the filter before keys_ is destroyed.
    if (watched) watched->removeEventFilter(keys_.get());
  }
}

void vydmMultiLineEditCombo::Show(const QString& text) {
  reading_ = true;
  text_ = text;
  if (edit_) {
    // Text that is already shown is not set again, because setting it would move the cursor while
    // the person types.
    if (edit_->text() != OnOneLine(text)) edit_->setText(OnOneLine(text));
    // The line shows breaks as spaces, so an edit there would store "a b" in place of "a\nb". Text
    // with a line break can therefore be changed only in the box.
    edit_->setReadOnly(readOnly_ || text.contains(QLatin1Char('\n')));
  }
  if (box_ && box_->toPlainText() != text) box_->setPlainText(text);
  reading_ = false;
}

// The box refuses what goes past its length, as the line does: the text
// just put in before the cursor loses its end, and the cursor stays; a
// paste cut so is said.
void vydmMultiLineEditCombo::RefuseExcess() {
  const int excess = box_->toPlainText().size() - maxLength_;
  QTextCursor cursor = box_->textCursor();
  const int end = cursor.position();
  reading_ = true;
  // With a limit of 10, 13 characters and the cursor at 8, the excess is 3 and characters 5 to 8
  // go. With the cursor at 2 there are too few characters before it, so the other branch cuts
  // everything after the tenth.
  if (end >= excess) {
    cursor.setPosition(end - excess);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
  } else {
    cursor.setPosition(maxLength_);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  }
  cursor.removeSelectedText();
  reading_ = false;
  if (vydmPasteWatch* watch = vydmPasteWatch::Of(box_); watch->Pasting()) watch->SayCut(maxLength_);
}

void vydmMultiLineEditCombo::Write(const QString& text) {
  text_ = text.left(maxLength_);
  if (!dex_.SetValue(text_, 0, true)) Read();
}

// Does what typing would do: the text is cut to the limit, shown without being taken for an edit,
// then passed to OnEdited once.
void vydmMultiLineEditCombo::Type(const QString& text) {
  if (readOnly_) return;
  Show(text.left(maxLength_));
  OnEdited(text.left(maxLength_));
}

void vydmMultiLineEditCombo::Read() { Show(dex_.Value()); }

void vydmMultiLineEditCombo::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  if (box_) box_->setReadOnly(readOnly);
  // The line's read-only state depends on both the flag and the line breaks, so Show works it out
  // again after the flag has changed.
  Show(CurrentText());
}

void vydmMultiLineEditCombo::ReplaceDropButton(QWidget* button) {
  if (!button_ || !GetSafeHwnd()) return;
  auto* layout = static_cast<QHBoxLayout*>(GetSafeHwnd()->layout());
  button->setParent(GetSafeHwnd());
  // The layout hands back the item that held the old button, and the caller has to delete it. The
  // old button itself stays as a hidden child. The new button's click is not connected here.
  delete layout->replaceWidget(button_, button);
  button_->hide();
  button->show();
}

QRect vydmMultiLineEditCombo::DropRect() const {
  QWidget* window = GetSafeHwnd();
  // At least 240 pixels wide and six text lines tall: a control 180 wide drops a box of 240, one
  // 300 wide a box of 300.
  return vydmDropDownRect(window, QSize(std::max(window->width(), 240), 6 * window->fontMetrics().height()));
}

void vydmMultiLineEditCombo::DropDown(bool drop) {
  if (!box_ || !popup_ || !GetSafeHwnd()) return;
  if (!drop) {
    // Hiding the pop-up sends a Hide event, which DropKeys answers by calling this method again.
    // The flag ends that second call.
    if (closing_) return;
    closing_ = true;
    popup_->hide();
    Show(CurrentText());
    closing_ = false;
    return;
  }
  if (box_->toPlainText() != CurrentText()) {
    reading_ = true;
    box_->setPlainText(CurrentText());
    reading_ = false;
  }
  PlaceDrop();
  popup_->show();
  box_->setFocus();
}

void vydmMultiLineEditCombo::PlaceDrop() {
  if (popup_) popup_->setGeometry(DropRect());
}

QLineEdit* vydmMultiLineEditCombo::Edit() const { return edit_; }

QPlainTextEdit* vydmMultiLineEditCombo::Box() const { return box_; }

bool vydmMultiLineEditCombo::IsDroppedDown() const { return popup_ && popup_->isVisible(); }

QString vydmMultiLineEditCombo::CellText(const QString& value) const { return OnOneLine(value); }

void vydmMultiLineEditCombo::OnDataSourceChanged(vydmDataSource*, Change change) {
  // A change of values is not read while the person is typing, as it would replace the text under
  // the cursor. Other kinds of change are read regardless.
  const bool typing = edit_ && (edit_->hasFocus() || IsDroppedDown());
  if (change != Change::Values || !typing) Read();
}

// ---- choices

vydmDEXtoDSCustomListCol::vydmDEXtoDSCustomListCol(vydmDataSource* source, const QString& columnId, long list, int)
    : vydmDEXtoDSChoiceCol(source, source ? source->IndexForColumn(columnId) : -1, {}), list_(list) {
  SetChoices(CustomListChoices(vyPath::DataFolder(), list));
}

vyDropEditList::vyDropEditList(QComboBox* box) : box_(box) {}

void vyDropEditList::SetAllowEntry(bool allow) {
  if (box_) box_->setEditable(allow);
}

bool vyDropEditList::AllowEntry() const { return box_ && box_->isEditable(); }

// The permission is not stored: it is the presence of an empty item in the list. Repeated calls
// add no second one, and clearing the box loses it.
void vyDropEditList::SetAllowBlank(bool allow) {
  if (!box_) return;
  const int blank = box_->findText(QString());
  if (allow && blank < 0) box_->addItem(QString());
  if (!allow && blank >= 0) box_->removeItem(blank);
}

bool vyDropEditList::AllowBlank() const { return box_ && box_->findText(QString()) >= 0; }

// ---- numbers

namespace {

// A double holds 15 significant digits for sure: a stored number's whole
// digits and its decimal places together.
constexpr int kDigitsHeld = 15;

}  // namespace

// With 2 decimals 13 whole digits are left, with none 15. Negative decimals count as none, and at
// least one whole digit is left however many decimals there are.
int vyNumEditFormatter::WholeDigits() const { return std::max(1, kDigitsHeld - std::max(0, decimals_)); }

QString vyNumEditFormatter::Format(const QString& text) const {
  const QString plain = Unformat(text);
  bool number = false;
  const double value = plain.isEmpty() ? 0.0 : plain.toDouble(&number);
  // Text that is not a number is shown as stored, so a bad value stays visible and is not turned
  // into zero.
  if (!plain.isEmpty() && !number) return text;
  // The test comes before rounding, so 0.001 with 2 decimals is not blanked.
  if (value == 0.0 && (format_ & vyNUM_BLANK)) return {};  // also an empty value
  return vyDecimal::Fixed(value, decimals_);
}

// Commas are dropped wherever they stand, so "1,2,3" becomes "123"; their places are not checked.
QString vyNumEditFormatter::Unformat(const QString& text) const {
  QString plain = text.trimmed();
  plain.remove(QLatin1Char(','));
  return plain;
}

bool vyNumEditFormatter::IsValid(const QString& text) const {
  const QString plain = Unformat(text);
  if (plain.isEmpty()) return true;
  bool number = false;
  const double value = plain.toDouble(&number);
  // Both tests are needed: "1e5" converts to a number but Accepts turns it down, while "-" passes
  // Accepts and does not convert.
  return number && std::isfinite(value) && Accepts(text);
}

namespace {

// How many whole digits a text holds that is written as a number is (a
// sign, digits with thousands commas, a decimal point and its decimals);
// none for a text written otherwise.
std::optional<qsizetype> WholeDigitsOf(const QString& text) {
  // "-1,234.50" gives 4 and ".5" gives 0. Leading zeros count, so "0001" gives 4 as well. An empty
  // text matches with 0.
  static const QRegularExpression kNumberLike(QStringLiteral("^\\s*[-+]?([0-9,]*)(\\.[0-9]*)?\\s*$"));
  const QRegularExpressionMatch match = kNumberLike.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const QString whole = match.captured(1);
  return std::count_if(whole.begin(), whole.end(), [](QChar c) { return c.isDigit(); });
}

}  // namespace

// Looser than IsValid, as it lets through unfinished entries such as "-" or "12.". The number of
// decimals typed is not limited here.
bool vyNumEditFormatter::Accepts(const QString& text) const {
  const std::optional<qsizetype> whole = WholeDigitsOf(text);
  return whole && *whole <= WholeDigits();
}

QString vyNumEditFormatter::Refusal(const QString& text) const {
  if (IsValid(text)) return {};
  if (const std::optional<qsizetype> whole = WholeDigitsOf(text); whole && *whole > WholeDigits()) {
    // The typed text is put in first, which is sound because a text that got here holds only a
    // sign, digits, commas, a point and spaces, so it cannot contain a place marker for the second
    // value.
    return QStringLiteral("\"%1\" has more digits before its decimal point than this field holds (%2).")
        .arg(text.trimmed())
        .arg(WholeDigits());
  }
  return QStringLiteral("\"%1\" is not a number. Enter it with digits, a decimal point before its decimals and, "
                        "if you like, commas between its thousands.")
      .arg(text.trimmed());
}

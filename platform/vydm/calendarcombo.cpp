/*
 * Runs a field that holds a date as text and offers a calendar in a popup. Typing and picking both
 * end in UserChanged, which colours the text, writes a readable date to the exchange and fires the
 * change event; SetText and Read fill the field without going there. The widgets are held by
 * QPointer, so their destruction shows as null, while the two event filters belong to the control.
 */
#include "vydm/calendarcombo.h"

#include "mfc/datafailure.h"
#include "mfc/readonlylook.h"
#include "vydm/comboparts.h"
#include "vydm/dropdownkeys.h"
#include "vydm/vywin.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QTime>
#include <QToolButton>
#include <QWidget>

namespace {

// The date a text stands for; false for text that is no date (an empty
// text is no date, and readable).
bool ReadDate(const QString& text, vyDate& date) {
  if (date.SetVal(text.trimmed())) return true;
  date.Clear();
  return false;
}

// What a field or a cell shows for a stored value.
QString ShownValue(const QString& value) {
  vyDate date;
  // A null date goes on to the tests below, so an empty value comes back empty instead of being
  // formatted.
  if (ReadDate(value, date) && !date.IsNull()) return date.Format();
  const QString trimmed = value.trimmed();
  // Once past the date test, "2:30 PM" fits the second pattern and shows nothing. A text that is
  // neither date nor time is returned untrimmed, so the user sees what is stored.
  for (const char* format : {"h:mm:ss AP", "h:mm AP"}) {
    if (QTime::fromString(trimmed, QString::fromLatin1(format)).isValid()) return QString();
  }
  return value;
}

// The keys of the open calendar that close it: Return in its days takes
// the day and is then the field's Return, as in every open list; the
// others leave the date as it was.
class CalendarKeys : public vyGuardedEventFilter {
 public:
  explicit CalendarKeys(vydmCalendarCombo& combo) : combo_(combo) {}

 private:
  bool Filter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto& key = *static_cast<QKeyEvent*>(event);
    // The year being typed takes its own Return.
    if (vydmTakesFromList(key) && qobject_cast<QAbstractItemView*>(watched)) {
      combo_.Pick(combo_.Calendar()->selectedDate());
      vydmPassOnReturn(combo_.Edit());
      return true;
    }
    if (!vydmClosesDropDown(key)) return false;
    combo_.DropDown(false);
    combo_.Edit()->setFocus(Qt::PopupFocusReason);  // the keys go on in the field
    return true;
  }

  vydmCalendarCombo& combo_;
};

}  // namespace

vydmCalendarCombo::vydmCalendarCombo(CWnd* parent, UINT id, const vydmControlAttribs& attribs, vydmDEXBase* dex)
    : dex_(dex) {
  const vydmComboParts parts = vydmMakeComboParts(attribs.rect);
  QWidget* field = parts.window;
  edit_ = parts.edit;
  button_ = parts.button;
  popup_ = parts.popup;
  TakeWindow(field, parent, id, attribs.style);
  calendar_ = new QCalendarWidget(popup_);
  popup_->layout()->addWidget(calendar_);
  // Qt emits textEdited for the user's typing but not for setText, which is what keeps SetText and
  // Read from writing back to the exchange.
  QObject::connect(edit_, &QLineEdit::textEdited, field, vyGuarded(field, [this](const QString& text) { UserChanged(text); }));
  QObject::connect(button_, &QToolButton::clicked, field, vyGuarded(field, [this] { DropDown(!IsDroppedDown()); }));
  QObject::connect(calendar_, &QCalendarWidget::clicked, field, vyGuarded(field, [this](const QDate& day) { Pick(day); }));
  QObject::connect(calendar_, &QCalendarWidget::activated, field, vyGuarded(field, [this](const QDate& day) { Pick(day); }));
  fieldKeys_ = std::make_unique<vydmDropDownOpener>(
      vydmDropDownOpener::Field{[this] { return IsDroppedDown(); }, [this](bool open) { DropDown(open); }, {}});
  edit_->installEventFilter(fieldKeys_.get());
  calendarKeys_ = std::make_unique<CalendarKeys>(*this);
  calendar_->installEventFilter(calendarKeys_.get());
  // Keys go to whichever inner widget has the focus, so a filter on the calendar alone would miss
  // them.
  for (QWidget* part : calendar_->findChildren<QWidget*>()) part->installEventFilter(calendarKeys_.get());
  OnMessage(vyWM_VERIFY, [this](WPARAM, LPARAM reason) -> LRESULT {
    const QString why = InvalidReason();
    vySetVerifyReason(reason, why);
    return why.isEmpty() ? 0 : 1;
  });
  Read();
}

vydmCalendarCombo::vydmCalendarCombo(CWnd* parent, UINT id, const vydmControlAttribs& attribs,
                                     const vydmDEXProxy& dex)
    : vydmCalendarCombo(parent, id, attribs, static_cast<vydmDEXBase*>(nullptr)) {
  // The delegated constructor ran without an exchange, so its Read did nothing; the value can be
  // fetched only now. dex_ points at the object ownDex_ holds, which has to live as long as it is
  // used.
  ownDex_ = std::make_unique<vydmDEXProxy>(dex);
  dex_ = ownDex_.get();
  Read();
}

vydmCalendarCombo::~vydmCalendarCombo() {
  if (edit_) edit_->removeEventFilter(fieldKeys_.get());
  if (!calendar_) return;
  calendar_->removeEventFilter(calendarKeys_.get());
  for (QWidget* part : calendar_->findChildren<QWidget*>()) part->removeEventFilter(calendarKeys_.get());
}

QCalendarWidget* vydmCalendarCombo::Calendar() const { return calendar_; }
QLineEdit* vydmCalendarCombo::Edit() const { return edit_; }
QToolButton* vydmCalendarCombo::Button() const { return button_; }

void vydmCalendarCombo::SetText(const QString& text) {
  edit_->setText(text);
  // Clears the red that an unreadable typed text may have left.
  ShowReadable(true);
}

// Text that is no date stays on screen in red until it is corrected.
void vydmCalendarCombo::ShowReadable(bool readable) {
  QPalette palette = edit_->palette();
  palette.setColor(QPalette::Text, readable ? QApplication::palette().color(QPalette::Text) : QColor(0xb0, 0x00, 0x20));
  edit_->setPalette(palette);
}

QString vydmCalendarCombo::Text() const { return edit_->text(); }

QString vydmCalendarCombo::InvalidReason() const {
  vyDate date;
  if (ReadDate(Text(), date)) return {};
  return QStringLiteral("\"%1\" is not a valid date. Enter a date as MM/DD/YYYY.").arg(Text().trimmed());
}

vyDate vydmCalendarCombo::Date() const {
  vyDate date;
  (void)ReadDate(Text(), date);
  // ReadDate clears the date on failure, so the ignored result still means a null date here.
  return date;
}

void vydmCalendarCombo::Read() {
  if (!dex_) return;
  SetText(ShownValue(dex_->Value()));
}

QString vydmCalendarCombo::CellText(const QString& value) const { return ShownValue(value); }

void vydmCalendarCombo::SetReadOnly(bool readOnly) {
  // The flag is kept besides the widgets' own state because setText also works on a read-only line
  // edit; Type and Pick have to ask it.
  readOnly_ = readOnly;
  edit_->setReadOnly(readOnly);
  vyShowReadOnly(edit_, readOnly);
  button_->setEnabled(!readOnly);
}

void vydmCalendarCombo::Type(const QString& text) {
  if (readOnly_) return;
  edit_->setText(text);
  // Sent by hand because setText does not emit it; this is how the text reaches UserChanged.
  emit edit_->textEdited(text);
}

void vydmCalendarCombo::Pick(const QDate& day) {
  // Closing comes before the read-only test, so a calendar still open when the field became
  // read-only closes but changes nothing.
  DropDown(false);
  if (readOnly_) return;
  edit_->setText(vyDate::FromQDate(day).Format());
  edit_->setFocus();
  UserChanged(edit_->text());
}

void vydmCalendarCombo::DropDown(bool drop) {
  if (!drop || readOnly_) {
    popup_->hide();
    return;
  }
  const vyDate shown = Date();
  // An empty or unreadable text opens the calendar on today. That is only a preselection: no slot
  // here listens to a changed selection, so the field keeps its text until a day is picked.
  calendar_->setSelectedDate(shown.IsNull() ? QDate::currentDate() : shown.ToQDate());
  popup_->setGeometry(vydmDropDownRect(GetSafeHwnd(), popup_->sizeHint()));
  popup_->show();
  calendar_->setFocus(Qt::PopupFocusReason);
}

bool vydmCalendarCombo::IsDroppedDown() const { return popup_ && popup_->isVisible(); }

void vydmCalendarCombo::UserChanged(const QString& text) {
  vyDate date;
  const bool readable = ReadDate(text, date);
  ShowReadable(readable);
  if (!readable) return;  // kept on screen for correcting, not written
  // An unreadable text never gets here, so the exchange keeps its last value and no event fires.
  // The write precedes the event so that a call-back runs after the exchange was given the new
  // date.
  if (dex_) (void)dex_->SetValue(date.Format(), 0, true);
  events_.Fire(vydmCTL_EVT_CHANGED, GetSafeHwnd());
}

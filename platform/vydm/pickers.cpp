/*
 * Joins Qt widgets to a data exchange for picking a choice or a date, and reads typed times. A
 * pick or edit goes from the widget's signal to the exchange and then to the call-backs, so these
 * run after the new value was handed over; Read goes the other way, from the exchange to the
 * widget. While reading_ is set, changes the code itself makes to a widget are not written back.
 * The date and time readers return an invalid QDate or QTime for text they cannot read, and their
 * callers test for that.
 */
#include "vydm/pickers.h"

#include <QCalendarWidget>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

vydmComboParts vydmMakeComboParts(const QRect& rect) {
  vydmComboParts parts;
  parts.window = new QWidget;
  parts.window->setGeometry(rect);
  auto* row = new QHBoxLayout(parts.window);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  parts.edit = new QLineEdit(parts.window);
  parts.button = new QToolButton(parts.window);
  parts.button->setArrowType(Qt::DownArrow);
  // Without this a click on the button would take the keys from the edit.
  parts.button->setFocusPolicy(Qt::NoFocus);
  row->addWidget(parts.edit, 1);
  row->addWidget(parts.button);
  parts.window->setFocusProxy(parts.edit);
  // Qt::Popup makes this a top-level window placed in screen coordinates, but as a child of the
  // combo's window it is still deleted with it.
  parts.popup = new QWidget(parts.window, Qt::Popup);
  new QVBoxLayout(parts.popup);
  parts.popup->layout()->setContentsMargins(0, 0, 0, 0);
  return parts;
}

int vydmEventCallbacks::Fire(int kind, HWND window) {
  auto it = events_.find(kind);
  if (it == events_.end()) return 0;
  vydmEvent event;
  event.kind = kind;
  event.window = window;
  // The list is walked in place, so a call-back must not add another of the same kind while it
  // runs.
  for (const vydmEventCallback& callback : it->second)
    if (const int answer = callback(&event)) return answer;
  return 0;
}

// ---- drop-down list

vydmDropDownList::vydmDropDownList(CWnd* parent, UINT id, const vydmControlAttribs& attribs, vydmDEXBase* dex)
    : dex_(dex) {
  auto* box = new QComboBox;
  box->setEditable(false);
  box->setGeometry(attribs.rect);
  TakeWindow(box, parent, id, attribs.style);
  // Qt emits activated for a user's pick and not for setCurrentIndex, so Read does not come
  // through here.
  QObject::connect(box, &QComboBox::activated, box, [this](int index) {
    if (reading_) return;
    if (dex_) (void)dex_->SetValue(ImplWindow()->itemText(index), 0, true);
    callbacks_.Fire(vydmPICK_EVT_CHANGED, GetSafeHwnd());
  });
  Read();
}

QComboBox* vydmDropDownList::ImplWindow() const { return qobject_cast<QComboBox*>(GetSafeHwnd()); }

// Filling an empty box makes Qt select its first item; the closing Read puts the selection back to
// the exchange's value, or to none.
void vydmDropDownList::SetChoices(const QStringList& choices) {
  reading_ = true;
  ImplWindow()->clear();
  ImplWindow()->addItems(choices);
  reading_ = false;
  Read();
}

QStringList vydmDropDownList::Choices() const {
  QStringList choices;
  for (int i = 0; i < ImplWindow()->count(); ++i) choices << ImplWindow()->itemText(i);
  return choices;
}

void vydmDropDownList::SetDroppedWidth(int width) { ImplWindow()->view()->setMinimumWidth(width); }

QString vydmDropDownList::CurrentText() const { return ImplWindow()->currentText(); }

bool vydmDropDownList::Choose(const QString& text) {
  const int index = ImplWindow()->findText(text, Qt::MatchExactly);
  if (index < 0) return false;
  ImplWindow()->setCurrentIndex(index);
  // setCurrentIndex emits no activated, so it is emitted by hand to run the same write and event
  // as a user's pick.
  emit ImplWindow()->activated(index);
  return true;
}

void vydmDropDownList::Read() {
  reading_ = true;
  // findText gives -1 for a value that is no choice, and index -1 shows an empty box.
  ImplWindow()->setCurrentIndex(dex_ ? ImplWindow()->findText(dex_->Value(), Qt::MatchExactly) : -1);
  reading_ = false;
}

// ---- calendar combo

vydmCalendarCombo::vydmCalendarCombo(CWnd* parent, UINT id, const vydmControlAttribs& attribs, vydmDEXBase* dex)
    : dex_(dex) {
  const vydmComboParts parts = vydmMakeComboParts(attribs.rect);
  QWidget* window = parts.window;
  edit_ = parts.edit;
  button_ = parts.button;
  popup_ = parts.popup;
  edit_->setPlaceholderText(QStringLiteral("MM/DD/YYYY"));
  TakeWindow(window, parent, id, attribs.style);
  calendar_ = new QCalendarWidget(popup_);
  popup_->layout()->addWidget(calendar_);
  QObject::connect(button_, &QToolButton::clicked, window, [this] { DropDown(!IsDroppedDown()); });
  QObject::connect(calendar_, &QCalendarWidget::clicked, calendar_, [this](QDate day) { Pick(day); });
  // textEdited comes from typing and not from setText, so Read and Pick can fill the edit without
  // writing twice.
  QObject::connect(edit_, &QLineEdit::textEdited, edit_, [this](const QString& text) { Write(text); });
  Read();
}

QDate vydmCalendarCombo::ReadDate(const QString& text) {
  static const QRegularExpression parts(QStringLiteral("^\\s*(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4})\\s*$"));
  const QRegularExpressionMatch match = parts.match(text);
  if (!match.hasMatch()) return {};
  // "3-7-2024" gives month 3, day 7, year 2024. "2/30/2024" fits the pattern too, but QDate finds
  // no such day and comes out invalid.
  return QDate(match.captured(3).toInt(), match.captured(1).toInt(), match.captured(2).toInt());
}

QString vydmCalendarCombo::DateText(const QDate& day) {
  return day.isValid() ? day.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

QLineEdit* vydmCalendarCombo::Edit() const { return edit_; }
QCalendarWidget* vydmCalendarCombo::Calendar() const { return calendar_; }

QString vydmCalendarCombo::CtrlValue() const { return edit_ ? edit_->text() : QString(); }

void vydmCalendarCombo::Write(const QString& text) {
  if (reading_) return;
  const QDate day = ReadDate(text);
  // An emptied edit counts as readable: its invalid date turns into an empty text below, which
  // clears the exchange's value.
  const bool readable = text.trimmed().isEmpty() || day.isValid();
  edit_->setStyleSheet(readable ? QString() : QStringLiteral("color: #b00020"));
  if (!readable) return;  // kept on screen for correcting, not written
  if (dex_) (void)dex_->SetValue(DateText(day), 0, true);
  callbacks_.Fire(vydmPICK_EVT_CHANGED, GetSafeHwnd());
}

void vydmCalendarCombo::Type(const QString& text) {
  edit_->setText(text);
  emit edit_->textEdited(text);
}

void vydmCalendarCombo::Pick(const QDate& day) {
  edit_->setText(DateText(day));
  // setText does not emit textEdited, so the write is called directly.
  Write(edit_->text());
  DropDown(false);
}

void vydmCalendarCombo::DropDown(bool drop) {
  if (!popup_) return;
  if (!drop) {
    popup_->hide();
    return;
  }
  const QDate shown = ReadDate(edit_->text());
  // Opens on the typed date, or on today when the edit is empty or unreadable.
  calendar_->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
  QWidget* window = GetSafeHwnd();
  popup_->move(window->mapToGlobal(QPoint(0, window->height())));
  popup_->show();
}

bool vydmCalendarCombo::IsDroppedDown() const { return popup_ && popup_->isVisible(); }

void vydmCalendarCombo::Read() {
  reading_ = true;
  const QString value = dex_ ? dex_->Value() : QString();
  const QDate day = ReadDate(value);
  // A stored value that is no date is shown as it stands, so the user sees what the exchange
  // holds.
  edit_->setText(day.isValid() ? DateText(day) : value);
  edit_->setStyleSheet(QString());
  reading_ = false;
}

// ---- time formatter

QTime vyTimeEditFormatter::ReadTime(const QString& text) {
  static const QRegularExpression parts(
      QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([AaPp][Mm])?\\s*$"));
  const QRegularExpressionMatch match = parts.match(text);
  if (!match.hasMatch()) return {};
  int hour = match.captured(1).toInt();
  const QString half = match.captured(4).toUpper();
  if (!half.isEmpty()) {
    if (hour < 1 || hour > 12) return {};
    // The remainder turns 12 into 0 before the half is added: 12 AM gives 0, 12 PM gives 12 and 3
    // PM gives 15.
    hour = hour % 12 + (half == u"PM" ? 12 : 0);
  }
  // Missing seconds are captured as an empty text, which toInt reads as 0. Values out of range,
  // such as hour 25 or minute 75, give an invalid QTime.
  return QTime(hour, match.captured(2).toInt(), match.captured(3).toInt());
}

bool vyTimeEditFormatter::IsValid(const QString& text) const {
  return text.trimmed().isEmpty() || ReadTime(text).isValid();
}

QString vyTimeEditFormatter::Format(const QString& text) const {
  const QTime time = ReadTime(text);
  // Text that is no time comes back unchanged, so nothing typed is lost.
  return time.isValid() ? time.toString(QStringLiteral("HH:mm:ss")) : text;
}

#include "vydm/calendarcombo.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

vydmCalendarCombo::vydmCalendarCombo(CWnd* parent, UINT id, const vydmControlAttribs& attribs) {
  auto* field = new QWidget;
  auto* row = new QHBoxLayout(field);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  edit_ = new QLineEdit(field);
  button_ = new QToolButton(field);
  button_->setArrowType(Qt::DownArrow);
  button_->setFocusPolicy(Qt::NoFocus);
  row->addWidget(edit_, 1);
  row->addWidget(button_);
  field->setFocusProxy(edit_);
  field->setGeometry(attribs.rect);
  TakeWindow(field, parent, id, attribs.style);
  calendar_ = new QCalendarWidget(field);
  calendar_->setWindowFlags(Qt::Popup);
  QObject::connect(edit_, &QLineEdit::textEdited, field, [this](const QString&) {
    if (changed_) changed_();
  });
  QObject::connect(button_, &QToolButton::clicked, field, [this] { DropDown(!calendar_->isVisible()); });
  QObject::connect(calendar_, &QCalendarWidget::clicked, field, [this](const QDate& day) { Pick(day); });
  QObject::connect(calendar_, &QCalendarWidget::activated, field, [this](const QDate& day) { Pick(day); });
}

QCalendarWidget* vydmCalendarCombo::Calendar() const { return calendar_; }
QLineEdit* vydmCalendarCombo::Edit() const { return edit_; }
QToolButton* vydmCalendarCombo::Button() const { return button_; }

void vydmCalendarCombo::SetText(const QString& text) { edit_->setText(text); }

QString vydmCalendarCombo::Text() const { return edit_->text(); }

vyDate vydmCalendarCombo::Date() const {
  vyDate date;
  if (!date.SetVal(Text().trimmed())) date.Clear();
  return date;
}

void vydmCalendarCombo::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  edit_->setReadOnly(readOnly);
  button_->setEnabled(!readOnly);
}

void vydmCalendarCombo::DropDown(bool drop) {
  if (!drop || readOnly_) {
    calendar_->hide();
    return;
  }
  const vyDate shown = Date();
  calendar_->setSelectedDate(shown.IsNull() ? QDate::currentDate() : shown.ToQDate());
  calendar_->move(GetSafeHwnd()->mapToGlobal(QPoint(0, GetSafeHwnd()->height())));
  calendar_->show();
}

void vydmCalendarCombo::Pick(const QDate& day) {
  calendar_->hide();
  if (readOnly_) return;
  edit_->setText(vyDate::FromQDate(day).Format());
  edit_->setFocus();
  if (changed_) changed_();
}

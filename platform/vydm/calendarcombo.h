// A date field with a calendar that drops down from its button: the user
// types a date ("M/D/YYYY") or picks a day.
#pragma once

#include "vycommon/datetime.h"
#include "vydm/grid.h"

#include <QPointer>
#include <functional>

class QCalendarWidget;
class QLineEdit;
class QToolButton;

class vydmCalendarCombo : public CWnd {
 public:
  vydmCalendarCombo(CWnd* parent, UINT id, const vydmControlAttribs& attribs);

  // Shows a text without counting it as the user's change.
  void SetText(const QString& text);
  QString Text() const;
  // The date of the text; no date for an empty or unreadable text.
  vyDate Date() const;
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return readOnly_; }
  // Drops the calendar down on the shown date, or closes it.
  void DropDown(bool drop);
  QCalendarWidget* Calendar() const;
  QLineEdit* Edit() const;
  QToolButton* Button() const;
  // Told when the user types or picks a date.
  void SetChangedCallback(std::function<void()> changed) { changed_ = std::move(changed); }

 private:
  void Pick(const QDate& day);

  QPointer<QLineEdit> edit_;
  QPointer<QToolButton> button_;
  QPointer<QCalendarWidget> calendar_;
  bool readOnly_ = false;
  std::function<void()> changed_;
};

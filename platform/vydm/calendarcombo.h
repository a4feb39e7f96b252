// A date field with a calendar that drops down from its button (and on
// Alt+Down, Alt+Up and F4 in the field): the user types a date ("M/D/YYYY")
// or picks a day, with a click or with the arrow keys and Return (which is
// then the field's Return, as after a choice in any open list); Escape, F4,
// Alt+Up and Alt+Down in the calendar close it with the date as it was.
// Over an exchange, the field shows the exchange's value and writes a typed
// or picked date back to it as "MM/DD/YYYY" (empty: no date); text that is
// no date is shown in red, kept for correcting and not written, and refused
// when the field is verified (vyWM_VERIFY) with the reason.
#pragma once

#include "vycommon/datetime.h"
#include "vydm/events.h"
#include "vydm/exchange.h"
#include "vydm/grid.h"

#include <QPointer>
#include <memory>

class QCalendarWidget;
class QLineEdit;
class QToolButton;

class vydmCalendarCombo : public CWnd, public vydmGridCellControl {
 public:
  vydmCalendarCombo(CWnd* parent, UINT id, const vydmControlAttribs& attribs, vydmDEXBase* dex = nullptr);
  // Over a column of a source (the exchange is the control's own).
  vydmCalendarCombo(CWnd* parent, UINT id, const vydmControlAttribs& attribs, const vydmDEXProxy& dex);
  ~vydmCalendarCombo() override;
  int CellColumn() const override { return vydmSourceColumnOf(dex_); }
  void ReadCell() override { Read(); }
  // A cell shows a stored date as a date; a time of day alone is the value
  // of no date (a date-time of day 0) and shows nothing.
  QString CellText(const QString& value) const override;

  // Shows a text without counting it as the user's change.
  void SetText(const QString& text);
  QString Text() const;
  // The date of the text; no date for an empty or unreadable text.
  vyDate Date() const;
  // Why the text is no date (empty when it is one, or empty).  The field
  // answers vyWM_VERIFY with it.
  QString InvalidReason() const;
  // Shows the exchange's value again.
  void Read();
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return readOnly_; }
  // Types a text as the user would.
  void Type(const QString& text);
  // Picks a day from the calendar as the user would.
  void Pick(const QDate& day);
  // Drops the calendar down on the shown date, the keys going to it, or
  // closes it.
  void DropDown(bool drop);
  bool IsDroppedDown() const;
  QCalendarWidget* Calendar() const;
  QLineEdit* Edit() const;
  QToolButton* Button() const;
  // Told (vydmCTL_EVT_CHANGED) when the user types or picks a date.
  void AddEventCallback(int kind, vydmEventCallback callback) { events_.Add(kind, std::move(callback)); }

 private:
  void ShowReadable(bool readable);
  void UserChanged(const QString& text);

  std::unique_ptr<vydmDEXProxy> ownDex_;
  vydmDEXBase* dex_;
  QPointer<QLineEdit> edit_;
  QPointer<QToolButton> button_;
  QPointer<QWidget> popup_;
  QPointer<QCalendarWidget> calendar_;
  std::unique_ptr<QObject> fieldKeys_;
  std::unique_ptr<QObject> calendarKeys_;
  bool readOnly_ = false;
  vydmEventCallbacks events_;
};

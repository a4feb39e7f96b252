// Data-manager controls that pick a value rather than take typing: a
// drop-down list of fixed choices and a calendar combo (a date typed or
// picked from a month calendar), each over an exchange; and the time
// formatter of an edit line.
#pragma once

#include "vydm/events.h"
#include "vydm/exchange.h"
#include "vydm/grid.h"
#include "vydm/vywin.h"

#include <QPointer>
#include <QStringList>
#include <map>
#include <vector>

class QCalendarWidget;
class QComboBox;
class QLineEdit;
class QToolButton;

// The window of a combo: an edit with a drop-down button at its right and
// a popup under it (owned by the window), the edit taking the focus.
struct vydmComboParts {
  QWidget* window = nullptr;
  QLineEdit* edit = nullptr;
  QToolButton* button = nullptr;
  QWidget* popup = nullptr;
};
vydmComboParts vydmMakeComboParts(const QRect& rect);

// Event kinds the pickers hand to their call-backs (as vydmDBComboBox does).
constexpr int vydmPICK_EVT_CHANGED = 11;  // the user picked another value

// Call-backs by event kind, called in the order added until one answers
// non-zero.
class vydmEventCallbacks {
 public:
  void Add(int kind, vydmEventCallback callback) { events_[kind].push_back(std::move(callback)); }
  int Fire(int kind, HWND window);

 private:
  std::map<int, std::vector<vydmEventCallback>> events_;
};

// A list of choices: the user picks one, nothing can be typed.  The pick is
// written to the exchange.
class vydmDropDownList : public CWnd {
 public:
  vydmDropDownList(CWnd* parent, UINT id, const vydmControlAttribs& attribs, vydmDEXBase* dex);

  void SetChoices(const QStringList& choices);
  QStringList Choices() const;
  // The width of the dropped list, in pixels.
  void SetDroppedWidth(int width);
  // The text shown.
  QString CurrentText() const;
  // Picks a choice as the user would (the exchange gets it, event 11 fires);
  // false for a text that is no choice.
  bool Choose(const QString& text);
  // Shows the exchange's value again (a value that is no choice shows empty).
  void Read();
  void AddEventCallback(int kind, vydmEventCallback callback) { callbacks_.Add(kind, std::move(callback)); }
  QComboBox* ImplWindow() const;

 private:
  vydmDEXBase* dex_;
  vydmEventCallbacks callbacks_;
  bool reading_ = false;
};

// A date typed as month/day/year or picked from a month calendar that
// drops down under it; the exchange holds the date as "MM/DD/YYYY" (empty:
// no date).  Text that is no date is shown in red and not written.
class vydmCalendarCombo : public CWnd {
 public:
  vydmCalendarCombo(CWnd* parent, UINT id, const vydmControlAttribs& attribs, vydmDEXBase* dex);

  QString CtrlValue() const;
  // Types a text as the user would.
  void Type(const QString& text);
  // Picks a day from the calendar as the user would.
  void Pick(const QDate& day);
  void DropDown(bool drop);
  bool IsDroppedDown() const;
  void Read();
  void AddEventCallback(int kind, vydmEventCallback callback) { callbacks_.Add(kind, std::move(callback)); }
  QLineEdit* Edit() const;
  QCalendarWidget* Calendar() const;

  // The date a text stands for ("M/D/YYYY", also with "-" or "."); invalid
  // when none.
  static QDate ReadDate(const QString& text);
  static QString DateText(const QDate& day);

 private:
  void Write(const QString& text);

  vydmDEXBase* dex_;
  vydmEventCallbacks callbacks_;
  QPointer<QLineEdit> edit_;
  QPointer<QToolButton> button_;
  QPointer<QWidget> popup_;
  QPointer<QCalendarWidget> calendar_;
  bool reading_ = false;
};

// A time of day typed as hours, minutes and seconds ("H:MM", "H:MM:SS",
// with "AM" or "PM" on a 12-hour clock), shown as "HH:MM:SS".
class vyTimeEditFormatter : public vyEditFormatter {
 public:
  explicit vyTimeEditFormatter(int = 0) {}
  bool IsValid(const QString& text) const override;
  QString Format(const QString& text) const override;
  QString Unformat(const QString& text) const override { return Format(text); }
  // The time a text stands for; invalid when none.
  static QTime ReadTime(const QString& text);
};

// The data-manager's bound controls: an edit line over a column of a data
// source, and a combo: an edit with a grid that drops down under it, from
// which a row's display column is picked.
#pragma once

#include "vydm/events.h"
#include "vydm/exchange.h"
#include "vydm/grid.h"
#include "vydm/vywin.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <functional>
#include <map>
#include <memory>
#include <vector>


// Shows the exchange's value and writes what the user types back to it.
// A keystroke or a paste that would leave a text its formatter does not
// accept is refused: the field keeps what it showed, and a key gets a beep,
// a paste a box that says why (vydmPasteWatch).  A text
// that its formatter takes for no value is not written: it stays on screen
// to be put right, and the window's check of the field (or of the cell, its
// vydmCTL_EVT_VALIDATE call-back) tells the user why, from InvalidReason.
// A field left with a value shows it as it is stored (a number rounded to
// its places, a time on the clock, a phone number with its marks).
class vydmEditLine : public vyEdit, public vydmDataSourceListener, public vydmGridCellControl {
 public:
  vydmEditLine(CWnd* parent, UINT id, const vydmControlAttribs& attribs, const vydmDEXProxy& dex,
               vyEditFormatter* formatter = nullptr);
  ~vydmEditLine() override;
  void Read();
  void OnDataSourceChanged(vydmDataSource*, Change change) override;
  LRESULT OnVerify(WPARAM wParam, LPARAM lParam) override;
  int CellColumn() const override { return vydmSourceColumnOf(&dex_); }
  void ReadCell() override { Read(); }
  QString CellText(const QString& value) const override {
    return GetFormatter() ? GetFormatter()->Format(value) : value;
  }
  bool LeaveCell() override;
  // Whether the user changed the text since the value was last shown (a
  // text that is no value is refused only then: one stored so is left as
  // it is).
  bool Edited() const { return edited_; }

 private:
  // What the user typed, when it is a value, shown and kept as stored.
  void ShowAsStored();
  // Takes what the user changed the text to; false (the change taken back)
  // when the formatter does not accept it.
  bool TakeEdit(QLineEdit& line, const QString& text);

  vydmDEXProxy dex_;
  bool reading_ = false;
  // The user changed the text since the value was last shown.
  bool edited_ = false;
  // The text shown before the user's latest change.
  QString shown_;
};

// The settings of a combo's drop-down.  A combo that allows no entry is a
// closed list: its field takes no typing, only a row picked from the list.
class vyGridCombo {
 public:
  void SetDisplayColumn(const QString& id) { displayColumn_ = id; }
  const QString& DisplayColumn() const { return displayColumn_; }
  void SetAllowEntry(bool allow) {
    allowEntry_ = allow;
    if (entryChanged_) entryChanged_();
  }
  bool AllowEntry() const { return allowEntry_; }
  // Told when SetAllowEntry changes what the field takes (its combo).
  void SetEntryChangedCallback(std::function<void()> changed) { entryChanged_ = std::move(changed); }
  void SetAllowBlank(bool allow) { allowBlank_ = allow; }
  bool AllowBlank() const { return allowBlank_; }
  QRect GetDroppedControlRect() const { return droppedRect_; }
  void SetDroppedControlRect(const QRect& rect) { droppedRect_ = rect; }

 private:
  QString displayColumn_;
  bool allowEntry_ = true;
  std::function<void()> entryChanged_;
  bool allowBlank_ = true;
  QRect droppedRect_;
};

class vydmDBComboBox : public CWnd, public vydmDataSourceListener, public vydmGridCellControl {
 public:
  vydmDBComboBox(CWnd* parent, UINT id, const vydmControlAttribs& attribs, const vydmDEXProxy& dex,
                 vydmGridWnd* dropDown, DWORD style = 0);
  ~vydmDBComboBox() override;

  // A new drop-down grid (not owned); null detaches the old one.
  void ReplaceDropDown(vydmGridWnd* grid);
  vydmGridWnd* DropDown() const { return dropDown_; }
  void SetFormatter(vyEditFormatter* formatter) { formatter_ = formatter; }
  QWidget* ImplWindow() const { return GetSafeHwnd(); }
  vyGridCombo* ImplControl() { return &combo_; }
  // The text shown.
  QString CtrlValue() const;
  // Shows a text as it is, without writing it to the exchange.
  void SetText(const QString& text);
  // Shows a text and writes it to the exchange.
  void SetNewValue(const QString& text);
  // Shows the exchange's value again.
  void Read();
  void SetReadOnly(bool readOnly, bool = false);
  void SetIgnoreFocusChange(bool ignore) { ignoreFocusChange_ = ignore; }
  void Show(bool show) { ShowWindow(show ? SW_SHOW : SW_HIDE); }
  void Move(const QRect& rect) { MoveWindow(rect); }
  // Drops the grid down under the edit, or closes it (Alt+Down, Alt+Up and
  // F4 in the field do too, and Down in a closed list).  It opens on the row
  // of the field's value, or on its first row.  Closed without a
  // pick (Escape, F4, a click outside), the list's focus row goes back to
  // the row it had when it opened, so the field's value stays as it was.
  void DropDownGrid(bool drop);
  bool IsDroppedDown() const;
  // Moves the drop-down's list to the first row whose display column is at
  // or after a text (what the user types while the list is down).
  bool FindText(const QString& text);
  // Takes the drop-down's focus row's display column and closes it.
  bool PickFocusRow();
  // The user's click on the focus row: taken, and the focus moves on to the
  // next field.
  bool ChooseFocusRow();
  QLineEdit* Edit() const { return edit_; }

  // Call-backs of an event kind, called in the order added until one
  // answers non-zero; that answer is the result (0 without call-backs).
  void AddEventCallback(int kind, vydmEventCallback callback);
  int FireEvent(int kind);
  // Checks now what the user changed, as leaving the field does: the
  // vydmCTL_EVT_VALIDATE call-backs' answer, 0 when nothing is pending.
  // Leaving the field then checks it again only when this refused it.
  [[nodiscard]] int ValidatePending();

  // What the field shows and holds, whether a change typed there waits to
  // be checked, and its list's row: kept before a value chosen elsewhere
  // is put in, to be put back when that value is refused.
  struct FieldState {
    QString text;
    QString value;
    bool changePending = false;
    std::unique_ptr<vydmBookmark> listRow;
  };
  FieldState State() const;
  // The user chose the value the field now shows elsewhere than in its
  // list (a find window): the owner checks it at once, as when the field
  // is left after a change (vydmCTL_EVT_VALIDATE), and once it takes it is
  // told of the change (vydmCTL_EVT_CHANGED).  A value refused is not kept:
  // the field is as it was `before`.  Whether the value was taken.
  [[nodiscard]] bool TakeChosenValue(const FieldState& before);

  void OnDataSourceChanged(vydmDataSource*, Change change) override;
  int CellColumn() const override { return vydmSourceColumnOf(&dex_); }
  void ReadCell() override { Read(); }
  // A cell shows its value as the field does.
  QString CellText(const QString& value) const override { return formatter_ ? formatter_->Format(value) : value; }
  bool IsClosedList() const override { return !combo_.AllowEntry(); }

 private:
  friend class vydmDropDownKeys;
  void UserChanged();
  // The list closed: without a pick, its focus row as it was on opening.
  void ListClosed();
  // Puts the list's focus row back on `row`, or on none without it.
  void ReturnListTo(const vydmBookmark* row);
  // Puts the opening list on the row of the field's value, or its first.
  void OpenOnValue();
  // The field takes typing unless it is read-only or a closed list.
  void ShowEntryAllowed();
  vydmEventCallbacks events_;
  bool validatePending_ = false;

  vydmDEXProxy dex_;
  vydmGridWnd* dropDown_ = nullptr;
  vyGridCombo combo_;
  vyEditFormatter* formatter_ = nullptr;
  // The combo's parts go with its window.
  QPointer<QLineEdit> edit_;
  QPointer<QToolButton> button_;
  QPointer<QWidget> popup_;
  // The drop-down's click and keys that pick into this combo; dropped with it.
  QMetaObject::Connection pickOnClick_;
  QMetaObject::Connection pickOnDoubleClick_;
  std::unique_ptr<QObject> listKeys_;
  std::unique_ptr<QObject> fieldKeys_;
  QPointer<QWidget> listView_;
  // While the list is open: whether it had a focus row when it opened, and
  // which.
  bool listOpen_ = false;
  std::unique_ptr<vydmBookmark> listStart_;
  bool readOnly_ = false;
  bool ignoreFocusChange_ = false;
  bool reading_ = false;
};

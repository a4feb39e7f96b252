// qzMultiContactEditCombo: a field of several contacts that also serves as
// a grid cell.  Its stored value (through its exchange) is contacts XML;
// the line shows the names each followed by "; ", the "List Contacts"
// button takes the right of the field, and a list too long for the line
// opens in a multi-line view (on entering the field, or Alt+Up) where it is
// edited with the same keys.  F4 and Alt+Down open the list of the job's
// contacts, as in every contact field (qzContactListPopup), from which a
// contact is taken in place of the word being typed.  The text model of the multi-contact edit
// box does the work (qzMultiContactFormattedData).  The typed contacts are
// stored when the cell is left or the value is written.
#pragma once

#include "core/contacts/contactlookupsource.h"
#include "mfc/afxstr.h"
#include "vydm/gridcontrols.h"

#include <functional>
#include <memory>

class vyBmpButton;
class vydmCallbackMgr;
class qzContactComboDataSet;
class qzContactListPopup;
class qzMultiContactEditFormatter;
class qzMultiContactFormattedData;
class _qzMultiContactEditBoxImpl;

class qzMultiContactEditCombo : public vydmMultiLineEditCombo {
 public:
  static constexpr int BtnWidth() { return 23; }
  // What the field tells the application (SetNotificationHandler).
  enum Notification : unsigned {
    kShownInGrid = 15,
    kHiddenInGrid = 16,
    // A value the program put is about to be stored; handled: not stored.
    kStoringProgramValue = 17,
  };

  // How the multi-line view opens (flag bits 2 and 3): by itself on
  // entering a field whose list does not fit the line, and when asked
  // (Alt+Down, Alt+Up); or only when asked.
  enum PopupMode : unsigned { kPopupOnEntry = 0, kPopupWhenAsked = 1 };

  // A find button of that id (none for 0) in the right 23 pixels; bits 2
  // and 3 of the flags are the popup mode.
  qzMultiContactEditCombo(CWnd* parent, unsigned short id, unsigned short buttonId, const vydmControlAttribs& attribs,
                          const vydmDEXProxy& proxy, int maximumLength, qzContactComboDataSet& dataSet,
                          unsigned long flags = 0);
  ~qzMultiContactEditCombo() override;
  qzMultiContactEditCombo(const qzMultiContactEditCombo&) = delete;
  qzMultiContactEditCombo& operator=(const qzMultiContactEditCombo&) = delete;

  _qzMultiContactEditBoxImpl* ImplWindow() const { return line_.get(); }
  _qzMultiContactEditBoxImpl* ViewWindow() const { return view_.get(); }
  vyBmpButton* FindButton() const { return button_.get(); }
  qzMultiContactFormattedData& Model() const { return *model_; }
  // The list of the job's contacts, once opened.
  QAbstractItemView* ChoiceList() const override;

  // Shows the stored value (all of it selected) when the line does not show
  // it already.
  void Read() override;
  // Stores the field's contacts; false when they cannot be written or the
  // application kept the value.
  bool WriteToDS();
  // The resolved contacts stored when the text was changed or put by the
  // program; false (the field keeping the focus) when a name is no contact.
  bool Write();
  // The names of the stored contacts (of a row of the source), each
  // followed by "; ".
  CString GetDSValue() const;
  CString GetDSValue(short row) const;
  CString GetDSValueUnparsed() const { return Exchange().Value(); }
  // The line's text, at most the greatest length.
  CString CtrlValue() const;
  void SetReadOnly(bool readOnly, bool notify = false);
  // Puts a value (contacts XML) as the program's.
  void SetNewValue(const CString& value);
  bool SetDSValue(const CString& value);
  void SetModify(bool modified);
  bool GetModify() const;
  unsigned PopupMode() const { return popupMode_; }
  // While the window the field is on is being minimized or restored, the
  // focus coming back to the field opens no view.
  void SetMinimizingParent(bool minimizing) { minimizingParent_ = minimizing; }
  bool IsMinimizingParent() const { return minimizingParent_; }
  // The verification's automatic update (the edit window's event 11): the
  // contacts are stored only while the value is the program's; 1 (the
  // field keeps the focus) when they could not be.
  int DBComboAutomaticUpdate();
  // The call-backs of the field's events are the manager's for its control
  // id; a field with a user id also runs those of the user id after them
  // (validate, clicked and changed).
  void SetCallbacks(vydmCallbackMgr* manager);
  void SetUserID(unsigned id) { userId_ = id; }
  unsigned UserID() const { return userId_; }
  // The address book's choice of contacts, then the focus back.
  void OnFindBtnClick();
  // Answers true when the application handled the notification.
  void SetNotificationHandler(std::function<bool(Notification)> handler) { notify_ = std::move(handler); }

  QString CellText(const QString& value) const override;
  // Leaving the cell stores a changed text, or keeps the cell.
  bool LeaveCell() override;

 protected:
  void OnEdited(const QString& text) override;
  QString CurrentText() const override;
  QRect DropRect() const override;

 private:
  class Events;
  friend class Events;
  void OpenView();
  void CloseView();
  void OpenList();
  void TakeFromList(const qzContactLookupSource::Row& contact);
  // Checks the text on leaving and tells the host's main window how it
  // went (vyWM_EDIT_VALIDATION); a refusal the host did not take is shown.
  bool ExitValidation();
  // While the field (its line or its view) has the focus it serves the
  // host's Edit actions.
  void LinkEditActions();
  void UnlinkEditActions();
  // The window the user works in now: the view while it is open, else the line.
  _qzMultiContactEditBoxImpl* FocusWindow() const;
  bool HasSelectedText() const;
  bool Notify(Notification notification) const { return notify_ && notify_(notification); }

  std::unique_ptr<_qzMultiContactEditBoxImpl> line_;
  std::unique_ptr<_qzMultiContactEditBoxImpl> view_;
  std::unique_ptr<qzMultiContactFormattedData> model_;
  std::unique_ptr<qzMultiContactEditFormatter> formatter_;
  std::unique_ptr<vyBmpButton> button_;
  std::unique_ptr<qzContactListPopup> list_;
  std::unique_ptr<Events> events_;
  std::function<bool(Notification)> notify_;
  bool programValue_ = false;
  bool readOnly_ = false;
  unsigned popupMode_ = kPopupOnEntry;
  bool minimizingParent_ = false;
  unsigned userId_ = 0;
};

// qzMultiContactEditBox: a one-line field of several contacts whose stored
// value (through its exchange) is contacts XML.  The user types names
// separated by ";" (completed from the form's contacts and resolved in the
// address book), or picks contacts with the "List Contacts" button beside
// the field; the text model does the work (qzMultiContactFormattedData).
#pragma once

#include "mfc/afxstr.h"
#include "vydm/exchange.h"

#include <functional>
#include <memory>

class QRect;

class CEdit;
class CWnd;
class vyBmpButton;
class qzContactComboDataSet;
class qzMultiContactEditFormatter;
class qzMultiContactFormattedData;
class _qzMultiContactEditBoxImpl;
struct vydmControlAttribs;

class qzMultiContactEditBox {
 public:
  static constexpr int BtnWidth() { return 23; }

  // A new field at the attributes' place, with a find button of that id
  // (none for 0).
  qzMultiContactEditBox(CWnd* parent, unsigned int id, unsigned int buttonId, const vydmControlAttribs& attribs,
                        const vydmDEXProxy& proxy, qzContactComboDataSet& dataSet, int maximumLength);
  // Over the parent's existing edit of that id, without a find button.
  qzMultiContactEditBox(CWnd* parent, unsigned int id, const vydmDEXProxy& proxy, qzContactComboDataSet& dataSet,
                        int maximumLength);
  ~qzMultiContactEditBox();
  qzMultiContactEditBox(const qzMultiContactEditBox&) = delete;
  qzMultiContactEditBox& operator=(const qzMultiContactEditBox&) = delete;

  _qzMultiContactEditBoxImpl* ImplWindow() const { return window_.get(); }
  vyBmpButton* FindButton() const { return button_.get(); }
  qzMultiContactFormattedData& Model() const { return *model_; }

  // Shows the stored value when the field does not show it already.
  void Read();
  // Stores the field's contacts; false when they cannot be written.
  bool WriteToDS();
  // The names of the stored contacts, each followed by "; ".
  CString GetDSValue() const;
  // The stored contacts XML.
  CString GetDSValueUnparsed() const { return proxy_.Value(); }
  CString CtrlValue() const;
  void SetReadOnly(bool readOnly, bool notify = false);
  // The field's name as its label shows it ("Cc"): a refusal of its text
  // names it.
  void SetFieldName(const QString& name);
  // The address book's choice of contacts, then the focus back.
  void OnFindBtnClick();
  // A command of the field's context menu (101 undo to 106 select all).
  void OnMenuCommand(unsigned int command);

 private:
  void Build(CWnd* parent, unsigned int buttonId, int maximumLength);

  vydmDEXProxy proxy_;
  qzContactComboDataSet& dataSet_;
  std::unique_ptr<_qzMultiContactEditBoxImpl> window_;
  std::unique_ptr<qzMultiContactFormattedData> model_;
  std::unique_ptr<qzMultiContactEditFormatter> formatter_;
  std::unique_ptr<vyBmpButton> button_;
  bool readOnly_ = false;
};

// The "List Contacts" button of a multi-contact control: 23 pixels square,
// 5 pixels right of the control's rectangle and centred on it.
std::unique_ptr<vyBmpButton> qzMakeListContactsButton(CWnd* parent, const QRect& beside, unsigned int id,
                                                      std::function<void()> clicked);

// Hands the keys and clicks of a multi-contact edit window to its model,
// which then works on `target` (its own window when null).
void qzRouteMultiContactKeys(_qzMultiContactEditBoxImpl& window, qzMultiContactFormattedData& model,
                             CEdit* target = nullptr);
// The keys, the clicks and the context menu of the model's own window.
void qzRouteMultiContactEdit(_qzMultiContactEditBoxImpl& window, qzMultiContactFormattedData& model);
// A command of a multi-contact window's context menu (101 undo to 106 select
// all, 200 help).
void qzRunMultiContactMenuCommand(_qzMultiContactEditBoxImpl& window, qzMultiContactFormattedData& model,
                                  unsigned int command);

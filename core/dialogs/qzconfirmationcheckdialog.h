// The confirmation box with "Do not warn me next time.": once the user
// ticks it, later confirmations of the same kind (the same key) answer OK
// without showing the box.  The choice is a user preference under the
// application's registry path and the caller's key.
#pragma once

#include "core/dialogs/qznofocusedit.h"
#include "mfc/afxframe.h"

constexpr UINT qzConfirmationDialogId = 13011;
constexpr UINT qzDontWarnCheckId = 1039;
constexpr UINT qzSecondTextId = 1040;
constexpr UINT qzMessageTextId = 1041;

class qzConfirmationCheckDialog : public vyDialog {
 public:
  explicit qzConfirmationCheckDialog(CWnd* parent = nullptr, const CString& key = {}, const CString& valueName = {},
                                     const CString& checkText = {});
  ~qzConfirmationCheckDialog() override;

  // Shows the box (style 0: without Cancel) unless the user asked not to be
  // warned; answers IDOK, IDCANCEL.
  virtual int DoConfirmation(unsigned style);
  virtual void DontWarnAgainChk();
  virtual void ResetWarnAgainState();
  virtual void SetHelpIDs(unsigned major, unsigned long ok, unsigned long check, unsigned long cancel,
                          unsigned long help);
  virtual void SetStyle(unsigned style);
  virtual void SetText(const CString& title, const CString& message, const CString& secondText);
  virtual bool WillWarnAgain();

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnHelp();
  const CString& PreferenceKey() const { return m_sKey; }
  const CString& PreferenceValueName() const { return m_sValueName; }
  bool HelpUsed() const { return m_bHelpUsed; }

 private:
  void OnShowWindow(bool show);
  void Layout();
  void WritePreference(long value);

  bool m_bDontWarn = false;
  bool m_bShowHelp = true;
  bool m_bShowCancel = true;
  bool m_bHelpUsed = false;
  CString m_sMessage;
  CString m_sTitle;
  CString m_sSecondText;
  CString m_sKey;
  CString m_sValueName;
  CString m_sCheckText;
  unsigned m_nMajorHelpId = 0;
  unsigned long m_nHelpIds[4] = {0, 0, 0, 0};
  _NoFocusCheckEdit m_message;
  _NoFocusCheckEdit m_secondText;
};

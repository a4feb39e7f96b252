// The sign-in dialog and the COM class that shows it.
#pragma once

#include "com/atlbase.h"
#include "suite/registration.h"
#include "suite/vyAuthUI.h"

#include <QDialog>

class QLineEdit;

// Asks for a user name and a password; OK needs a user name.
class CredentialDialog : public QDialog {
 public:
  explicit CredentialDialog(const QString& userName, QWidget* parent = nullptr);

  QString UserName() const;
  QString Password() const;

 private:
  QLineEdit* userName_;
  QLineEdit* password_;
};

class CCredentialDlg : public CComObjectRootEx<CComSingleThreadModel>,
                       public CComCoClass<CCredentialDlg, &vyAuthUI::CLSID_CredentialDlg>,
                       public vyAuthUI::ICredentialDlg {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyAuthUI::CLSID_CredentialDlg, vyAuthUI::kCredentialDlgProgId, "Sign-In Dialog")
  VY_COM_INTERFACES(CCredentialDlg, VY_COM_ENTRY(vyAuthUI::ICredentialDlg))

  ~CCredentialDlg();

  HRESULT Show(ISecurity* security) override;
  HRESULT get_UserName(BSTR* name) override;
  HRESULT get_Password(BSTR* password) override;

 private:
  void ForgetPassword();

  QString userName_;
  QString password_;
};

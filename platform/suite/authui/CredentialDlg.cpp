/*
 * Asks the user for a name and password and keeps them for the caller to fetch. Show runs a
 * CredentialDialog modally and copies its fields only after OK; the getters then hand out new
 * strings, which are empty before the first successful Show.
 */
#include "suite/authui/CredentialDlg.h"

#include "com/bstr.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

CredentialDialog::CredentialDialog(const QString& userName, QWidget* parent)
    : QDialog(parent), userName_(new QLineEdit(userName, this)), password_(new QLineEdit(this)) {
  setWindowTitle(QStringLiteral("Sign In"));
  userName_->setObjectName(QStringLiteral("userName"));
  password_->setObjectName(QStringLiteral("password"));
  password_->setEchoMode(QLineEdit::Password);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QFormLayout(this);
  layout->addRow(QStringLiteral("&User name:"), userName_);
  layout->addRow(QStringLiteral("&Password:"), password_);
  layout->addRow(buttons);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  // Uses the same trimming as UserName(), so an accepted dialog cannot yield an empty name.
  auto updateOk = [this, ok] { ok->setEnabled(!userName_->text().trimmed().isEmpty()); };
  connect(userName_, &QLineEdit::textChanged, this, updateOk);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // textChanged fires only on later edits, so the button's first state is set by hand.
  updateOk();
  (userName.isEmpty() ? userName_ : password_)->setFocus();
}

QString CredentialDialog::UserName() const { return userName_->text().trimmed(); }
// Not trimmed, unlike the name: blanks can be part of a password.
QString CredentialDialog::Password() const { return password_->text(); }

CCredentialDlg::~CCredentialDlg() { ForgetPassword(); }

void CCredentialDlg::ForgetPassword() {
  // Overwrites the characters before letting go of them; clear() alone would not.
  password_.fill(QChar(0));
  password_.clear();
}

HRESULT CCredentialDlg::Show(ISecurity* security) {
  QString suggested;
  if (security) {
    CComBSTR name;
    if (SUCCEEDED(security->get_UserName(&name))) suggested = QStringFromBSTR(name);
  }
  CredentialDialog dialog(suggested);
  // Cancelling leaves the name and password of an earlier Show in place.
  if (dialog.exec() != QDialog::Accepted) return vyAuthUI::kCancelled;
  ForgetPassword();
  userName_ = dialog.UserName();
  password_ = dialog.Password();
  return S_OK;
}

HRESULT CCredentialDlg::get_UserName(BSTR* name) {
  if (!name) return E_POINTER;
  *name = SysAllocStringFromQString(userName_);
  return S_OK;
}

HRESULT CCredentialDlg::get_Password(BSTR* password) {
  if (!password) return E_POINTER;
  *password = SysAllocStringFromQString(password_);
  return S_OK;
}

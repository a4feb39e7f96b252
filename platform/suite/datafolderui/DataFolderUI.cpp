/*
 * Asks the user for a data folder and keeps the last one chosen in the current user's registry
 * hive. The chooser opens the dialog on the remembered folder, and the dialog closes with OK only
 * once the folder check finds the typed folder usable. The chooser then stores the folder if asked
 * to and returns it as a text. The data-folder object reads and writes that same registry value
 * without any dialog.
 */
#include "suite/datafolderui/DataFolderUI.h"

#include "com/bstr.h"
#include "suite/datafolder.h"
#include "win/registry.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr HRESULT kCancelled = static_cast<HRESULT>(0x800704C7);  // the user cancelled

std::optional<QString> LastDataFolder() {
  return RegGetString(HKEY_CURRENT_USER, QString::fromLatin1(vyDataFolder::kGeneralKey),
                      vyDataFolder::kLastDataFolderValue);
}

bool RememberDataFolder(const QString& folder) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, QString::fromLatin1(vyDataFolder::kGeneralKey), &key) != ERROR_SUCCESS)
    return false;
  // The result is kept until the key is closed, so the handle is released whether or not the write
  // succeeded.
  const bool written = RegSetValueEx(key, vyDataFolder::kLastDataFolderValue, folder) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

}  // namespace

DataFolderDialog::DataFolderDialog(const QString& folder, QWidget* parent)
    : QDialog(parent), folder_(new QLineEdit(folder, this)), problem_(new QLabel(this)) {
  setWindowTitle(QStringLiteral("Select Data Folder"));
  folder_->setObjectName(QStringLiteral("folder"));
  problem_->setObjectName(QStringLiteral("problem"));
  problem_->setWordWrap(true);
  folder_->setMinimumWidth(320);
  auto* browse = new QPushButton(QStringLiteral("&Browse..."), this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QGridLayout(this);
  auto* label = new QLabel(QStringLiteral("&Data folder:"), this);
  label->setBuddy(folder_);
  layout->addWidget(label, 0, 0, 1, 2);
  layout->addWidget(folder_, 1, 0);
  layout->addWidget(browse, 1, 1);
  layout->addWidget(problem_, 2, 0, 1, 2);
  layout->addWidget(buttons, 3, 0, 1, 2);
  connect(browse, &QPushButton::clicked, this, &DataFolderDialog::Browse);
  // Any edit clears the message, which was about the earlier text.
  connect(folder_, &QLineEdit::textChanged, problem_, &QLabel::clear);
  connect(buttons, &QDialogButtonBox::accepted, this, &DataFolderDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString DataFolderDialog::Folder() const {
  // Blank input stays empty, because QDir would turn an empty path into the current directory. A
  // relative path is resolved against that directory.
  const QString text = folder_->text().trimmed();
  return text.isEmpty() ? QString() : QDir(text).absolutePath();
}

void DataFolderDialog::accept() {
  const vysuite::NamedFolderCheck check = vysuite::CheckNamedDataFolder(Folder());
  // An empty entry gets its own text, since the check would report a missing folder named "".
  if (Folder().isEmpty() || !check.Usable()) {
    problem_->setText(Folder().isEmpty() ? QStringLiteral("Enter the data folder.") : check.message);
    adjustSize();
    return;
  }
  QDialog::accept();
}

void DataFolderDialog::Browse() {
  const QString chosen = QFileDialog::getExistingDirectory(this, windowTitle(), folder_->text());
  if (!chosen.isEmpty()) folder_->setText(QDir::toNativeSeparators(chosen));
}

HRESULT CDataFolderChooser::Show(VARIANT_BOOL remember, BSTR* folder) {
  if (!folder) return E_POINTER;
  *folder = nullptr;
  DataFolderDialog dialog(LastDataFolder().value_or(QString()));
  if (dialog.exec() != QDialog::Accepted) return kCancelled;
  // Remembering comes before the text is allocated, so a failed write returns with the caller's
  // pointer still null and nothing to free. Only VARIANT_TRUE (-1) counts, not 1.
  if (remember == VARIANT_TRUE && !RememberDataFolder(dialog.Folder())) return E_FAIL;
  *folder = SysAllocStringFromQString(dialog.Folder());
  return S_OK;
}

HRESULT CDataFolder::get_LastDataFolder(BSTR* folder) {
  if (!folder) return E_POINTER;
  // With no remembered folder the caller gets a null text and still S_OK.
  const auto last = LastDataFolder();
  *folder = last ? SysAllocStringFromQString(*last) : nullptr;
  return S_OK;
}

HRESULT CDataFolder::put_LastDataFolder(BSTR folder) {
  return RememberDataFolder(QStringFromBSTR(folder)) ? S_OK : E_FAIL;
}

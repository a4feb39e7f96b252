#include "suite/contacts/Estimating.h"

#include "com/bstr.h"
#include "mfc/boxkeys.h"
#include "suite/comerror.h"
#include "suite/datafolder.h"
#include "suite/options.h"
#include "vycommon/descriptor.h"
#include "vycommon/filemodes.h"
#include "vycommon/guardedopen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSuffix = QStringLiteral(".estimate");
constexpr int kLongestName = 60;

HRESULT Fail(HRESULT hr, const QString& text) {
  return vysuite::ReportError(hr, QString::fromLatin1(vyEstimating::kEstimatingInterfaceProgId), text);
}

HRESULT NotInstalled() { return Fail(E_FAIL, QStringLiteral("Estimating is not installed.")); }

// Asks the person to pick one of `names` (the first is picked as it
// opens); nullopt when they cancel.  A Return answers it: one pressed before it showed does not.
std::optional<QString> PickEstimate(const QStringList& names) {
  QInputDialog chooser;
  chooser.setWindowTitle(QStringLiteral("Select Estimate"));
  chooser.setLabelText(QStringLiteral("Estimate:"));
  chooser.setComboBoxItems(names);
  chooser.setComboBoxEditable(false);
  chooser.setTextValue(names.first());
  vyTakeAsBox(&chooser);
  if (chooser.exec() != QDialog::Accepted) return std::nullopt;
  return chooser.textValue();
}

EstimateStore CurrentStore() { return EstimateStore(vysuite::CurrentDataFolder()); }

VARIANT_BOOL Bool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// The estimates' folder of the data folder `data`, made when missing;
// invalid when it cannot be opened or is not a folder (a link is never
// followed).
vyDescriptor OpenEstimatesFolder(const QByteArray& data) {
  const vyDescriptor dataFolder(::open(data.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dataFolder.Valid()) return vyDescriptor();
  constexpr char kFolder[] = "Estimates";
  vyDescriptor folder = vyDescriptor::OpenFolderAt(dataFolder.Get(), kFolder);
  if (folder.Valid() || errno != ENOENT) return folder;
  if (!vyioModes::MakeFolderAt(dataFolder.Get(), kFolder)) return vyDescriptor();
  return vyDescriptor::OpenFolderAt(dataFolder.Get(), kFolder);
}

}  // namespace

// ---- the store

EstimateStore::EstimateStore(QString dataFolder)
    : dataFolder_(std::move(dataFolder)), folder_(QDir(dataFolder_).filePath(QStringLiteral("Estimates"))) {}

bool EstimateStore::Installed() const {
  return vysuite::IsApplicationInstalled(dataFolder_, QString::fromLatin1(vyEstimating::kApplication));
}

bool EstimateStore::IsValidName(const QString& name) {
  static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
  if (name.trimmed().isEmpty() || name.size() > kLongestName || name.startsWith(u'.')) return false;
  return std::none_of(name.cbegin(), name.cend(), [](QChar c) { return forbidden.contains(c) || c.unicode() < 32; });
}

QString EstimateStore::FileOf(const QString& name) const { return QDir(folder_).filePath(name + kSuffix); }

bool EstimateStore::Exists(const QString& name) const { return IsValidName(name) && QFileInfo::exists(FileOf(name)); }

QStringList EstimateStore::Names() const {
  QStringList names;
  for (const QFileInfo& file : QDir(folder_).entryInfoList({u'*' + kSuffix}, QDir::Files, QDir::Name))
    names << file.completeBaseName();
  return names;
}

bool EstimateStore::Write(const QString& name, const QByteArray& content) const {
  if (!IsValidName(name) || !QDir().mkpath(dataFolder_)) return false;
  // Whoever can write in a shared data folder may put a link at the folder's
  // or the estimate's name, at any moment: neither is followed.  The
  // estimate is written whole under a hidden name (no estimate's: those
  // never start with a full stop) made new, then moved to its own name,
  // which fails on anything there.
  const vyDescriptor folder(OpenEstimatesFolder(QFile::encodeName(dataFolder_)));
  if (!folder.Valid()) return false;
  const QByteArray fileName = QFile::encodeName(name + kSuffix);
  const QByteArray hidden =
      '.' + fileName + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
  bool written = false;
  {
    const vyDescriptor file = vyGuardedOpen::OpenAt(folder.Get(), hidden, O_WRONLY | O_CREAT | O_EXCL);
    if (!file.Valid()) return false;
    written = vyWriteAll(file.Get(), content) && ::fsync(file.Get()) == 0;
  }
  // Moved to its name in one step, and only where nothing is: a link would
  // give it a second name for a moment, which a reader's open refuses.
  const bool named = written && ::renameat2(folder.Get(), hidden.constData(), folder.Get(), fileName.constData(),
                                            RENAME_NOREPLACE) == 0;
  (void)::unlinkat(folder.Get(), hidden.constData(), 0);
  return named;
}

bool EstimateStore::Create(const QString& name, const QString& job, const QString& description) const {
  const QJsonObject estimate{{QStringLiteral("name"), name},
                             {QStringLiteral("job"), job},
                             {QStringLiteral("description"), description}};
  return Write(name, QJsonDocument(estimate).toJson());
}

bool EstimateStore::Import(const QString& sourceFile, const QString& name) const {
  QFile source(sourceFile);
  if (!source.open(QIODevice::ReadOnly)) return false;
  QJsonObject estimate = QJsonDocument::fromJson(source.readAll()).object();
  if (estimate.isEmpty()) return false;
  estimate[QStringLiteral("name")] = name;
  return Write(name, QJsonDocument(estimate).toJson());
}

// ---- the interface

HRESULT CEstimatingInterface::IsInstalled(VARIANT_BOOL* installed) {
  if (!installed) return E_POINTER;
  *installed = Bool(CurrentStore().Installed());
  return S_OK;
}

HRESULT CEstimatingInterface::EstimateExists(BSTR name, VARIANT_BOOL* exists) {
  if (!exists) return E_POINTER;
  const EstimateStore store = CurrentStore();
  if (!store.Installed()) return NotInstalled();
  *exists = Bool(store.Exists(QStringFromBSTR(name)));
  return S_OK;
}

HRESULT CEstimatingInterface::CreateEstimate(BSTR name, BSTR job, BSTR description, BSTR* estimate) {
  if (!estimate) return E_POINTER;
  const EstimateStore store = CurrentStore();
  if (!store.Installed()) return NotInstalled();
  const QString text = QStringFromBSTR(name);
  if (!EstimateStore::IsValidName(text)) return Fail(E_INVALIDARG, QStringLiteral("\"%1\" cannot name an estimate.").arg(text));
  if (!store.Create(text, QStringFromBSTR(job), QStringFromBSTR(description)))
    return Fail(E_FAIL, QStringLiteral("Estimate \"%1\" could not be made.").arg(text));
  *estimate = SysAllocStringFromQString(text);
  return S_OK;
}

HRESULT CEstimatingInterface::StartEstimating(BSTR estimate) {
  const EstimateStore store = CurrentStore();
  if (!store.Installed()) return NotInstalled();
  const QString name = QStringFromBSTR(estimate);
  if (!store.Exists(name)) return Fail(E_INVALIDARG, QStringLiteral("There is no estimate \"%1\".").arg(name));
  return S_OK;
}

HRESULT CEstimatingInterface::SelectEstimate(BSTR* name, VARIANT_BOOL* selected) {
  if (!name || !selected) return E_POINTER;
  *name = nullptr;
  *selected = VARIANT_FALSE;
  const EstimateStore store = CurrentStore();
  if (!store.Installed()) return NotInstalled();
  const QStringList names = store.Names();
  if (names.isEmpty()) return S_OK;
  const std::optional<QString> choice = PickEstimate(names);
  if (choice && store.Exists(*choice)) {
    *name = SysAllocStringFromQString(*choice);
    *selected = VARIANT_TRUE;
  }
  return S_OK;
}

// ---- the import

HRESULT CEstimateImport::ImportEstimate(BSTR sourceFile, BSTR name, long, BSTR* estimate, VARIANT_BOOL* imported) {
  if (!estimate || !imported) return E_POINTER;
  *estimate = nullptr;
  *imported = VARIANT_FALSE;
  const EstimateStore store = CurrentStore();
  if (!store.Installed()) return NotInstalled();
  const QString text = QStringFromBSTR(name);
  if (!store.Import(QStringFromBSTR(sourceFile), text)) return S_OK;
  *estimate = SysAllocStringFromQString(text);
  *imported = VARIANT_TRUE;
  return S_OK;
}

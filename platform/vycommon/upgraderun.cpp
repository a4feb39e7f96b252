/*
 * Brings the files of the process's data folder from an older data version to the current one by
 * passing them to upgrade entries loaded from components. UpgradeFolder reads the folder's
 * version, counts the work and hands the files it could open to UpgradeFile, which runs RecordPass
 * per record type and then one file pass, in a transaction per file. Components must be added
 * before the run: without any, it would still record the new versions. The version in a file's
 * header marks that file as done, the one in the control file marks the whole folder.
 */
#include "vycommon/upgraderun.h"

#include "vycommon/datafile.h"
#include "vycommon/header.h"
#include "vycommon/paths.h"
#include "vycommon/settingsfiles.h"
#include "vycommon/suitedll.h"
#include "vycommon/textvalues.h"
#include "vycommon/xio.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <cstring>

namespace {

// UpgradeFile opens the file with this group and starts, commits or rolls back the transaction
// under the same number; the two must stay equal.
constexpr short kUpgradeRunGroup = 32101;
// The header in which a converted file records its data version.
constexpr short kVersionHeader = 32000;
const QString kVersionColumn = QStringLiteral("DATAVERSION");
const QString kFolderVersionKey = QStringLiteral("control/dataversion");
constexpr short kBeforeCopying = 1;
constexpr short kWhileCopying = 2;

QString ControlFile(const QString& folder) { return QDir(folder).filePath(QStringLiteral("control.xcf")); }

// None when the column cannot be attached, the header cannot be read or its text is no version;
// UpgradeFile then takes the folder's version for the file's own.
std::optional<x_data_version> RecordedVersion(const vyioDataFile& file) {
  vyioHeader header(file, kVersionHeader);
  vyAlpha text;
  if (header.AttachColumn(kVersionColumn, text) != vyioStatus::Success || header.Get() != vyioStatus::Success)
    return std::nullopt;
  return x_parse_data_version(text.Value());
}

// Called inside the file's transaction, so that the version is kept or undone together with the
// converted records. The result is the status of Update; Unlock runs whether or not that
// succeeded.
short RecordVersion(const vyioDataFile& file, const x_data_version& version) {
  vyioHeader header(file, kVersionHeader);
  vyAlpha text(x_data_version_text(version));
  if (const auto status = header.AttachColumn(kVersionColumn, text)) return status;
  const short status = header.Update();
  header.Unlock();
  return status;
}

// The record's message call-back: the context words address the run.
void CollectMessage(unsigned int* context, const char* text) {
  QStringList* messages = nullptr;
  // UpgradeFile copied the bytes of a QStringList pointer into the context words; they are copied
  // out the same way.
  std::memcpy(&messages, context, sizeof messages);
  if (messages && text) messages->append(QString::fromUtf8(text));
}

short RecordTypes(short file) {
  xio_file_def def;
  return xio_get_def(file, def) == 0 ? def.recordCount : short(0);
}

}  // namespace

// Numbers left out are 0, so "9.2" gives 9.2.0.0. An empty part, a fifth number or one above 65535
// gives none, as a part has only 16 bits.
std::optional<x_data_version> x_parse_data_version(const QString& text) {
  const QStringList parts = text.trimmed().split(QLatin1Char('.'));
  if (parts.isEmpty() || parts.size() > 4) return std::nullopt;
  x_data_version version{};
  for (qsizetype part = 0; part < parts.size(); ++part) {
    bool ok = false;
    const uint value = parts[part].toUInt(&ok);
    if (!ok || value > 0xFFFF) return std::nullopt;
    version[static_cast<size_t>(part)] = static_cast<std::uint16_t>(value);
  }
  return version;
}

QString x_data_version_text(const x_data_version& version) {
  return QStringLiteral("%1.%2.%3.%4").arg(version[0]).arg(version[1]).arg(version[2]).arg(version[3]);
}

std::optional<x_data_version> x_folder_data_version(const QString& folder) {
  if (!QFileInfo::exists(ControlFile(folder))) return std::nullopt;
  const auto control = vyioSettingsFiles::Open(ControlFile(folder));
  if (!control) return std::nullopt;
  return x_parse_data_version(control->value(kFolderVersionKey).toString());
}

bool x_set_folder_data_version(const QString& folder, const x_data_version& version) {
  if (!QFileInfo(folder).isDir()) return false;
  const auto control = vyioSettingsFiles::Open(ControlFile(folder), vyioSettingsFiles::Use::Write);
  if (!control) return false;
  control->setValue(kFolderVersionKey, x_data_version_text(version));
  return control->Save();
}

vyUpgradeRun::vyUpgradeRun(const x_data_version& current) : current_(current) {}

// The entries are code inside these modules, so the modules stay loaded as long as the run can
// still call them.
vyUpgradeRun::~vyUpgradeRun() {
  for (const auto& [module, entry] : entries_) (void)xdll_free_dll(module);
}

bool vyUpgradeRun::AddComponent(const QString& name) {
  HMODULE module = xdll_load_dll(name);
  if (!module) return false;
  auto entry = reinterpret_cast<x_upgrade_call>(xdll_get_function(module, "x_upgrade_dllcall"));
  if (!entry) {
    (void)xdll_free_dll(module);
    return false;
  }
  // Entries are called in the order they were added; a component added twice would get its calls
  // twice.
  entries_.emplace_back(module, entry);
  return true;
}

bool vyUpgradeRun::FolderNeedsUpgrade() const {
  const auto version = x_folder_data_version(vyPath::DataFolder());
  return version && *version < current_;
}

short vyUpgradeRun::RecordPass(UpgradeCallInfo& info, short type) {
  info.filePass = 0;
  info.recordType = type;
  info.stage = kBeforeCopying;
  if (const short status = CallAll(info)) return status;
  info.stage = kWhileCopying;
  short read = xio_rd_first(info.newFile, type);
  for (; read == 0; read = xio_rd_next(info.newFile, type)) {
    if (const short status = CallAll(info)) return status;
    if (const short status = xio_rep_record(info.newFile, type)) return status;
  }
  // Running out of records is the normal end, also for a type that has none. Another status is an
  // error, and makes UpgradeFile roll the file back.
  return read == kXioNoMoreRecords || read == vyioStatus::NoSuchRecord ? short(0) : read;
}

// The entries share one info, so what one of them changes in it reaches the next. The first
// nonzero status ends the round, and later entries are not called.
short vyUpgradeRun::CallAll(UpgradeCallInfo& info) {
  for (const auto& [module, entry] : entries_)
    if (const short status = entry(&info)) return status;
  return 0;
}

short vyUpgradeRun::UpgradeFolder(const QStringList& codes, const Progress& progress) {
  const QString folder = vyPath::DataFolder();
  const auto folderVersion = x_folder_data_version(folder);
  if (!folderVersion || *folderVersion >= current_) return 0;
  QStringList present;
  int steps = 0;
  for (const QString& code : codes) {
    vyioDataFile file;
    if (file.OpenPrenamed(code) != vyioStatus::Success) continue;
    present << code;
    // One step for each record type and one for the file pass: a file with 3 types counts 4.
    steps += RecordTypes(file.FileNum()) + 1;
  }
  int step = 0;
  for (const QString& code : present)
    if (const short status = UpgradeFile(code, *folderVersion, step, steps, progress)) return status;
  // Written last: when a file fails, the folder stays old and the next run comes back to it,
  // skipping the files whose own version is already current.
  return x_set_folder_data_version(folder, current_) ? short(0) : short(vyioStatus::WriteProtected);
}

short vyUpgradeRun::UpgradeFile(const QString& code, const x_data_version& folderVersion, int& step, int steps,
                                const Progress& progress) {
  vyioDataFile file(0, 0, 0, kUpgradeRunGroup);
  if (const short status = file.OpenPrenamed(code)) return status;
  const x_data_version old = RecordedVersion(file).value_or(folderVersion);
  const short types = RecordTypes(file.FileNum());
  if (old >= current_) {
    // A skipped file still takes its steps, so that the count reaches the total announced.
    step += types + 1;
    return 0;
  }
  UpgradeCallInfo info;
  // At most three characters, so that the fourth byte of code stays 0 and ends the text.
  const QByteArray codeText = code.toLatin1().left(3);
  std::memcpy(info.code, codeText.constData(), static_cast<size_t>(codeText.size()));
  std::memcpy(info.oldVersion, old.data(), sizeof info.oldVersion);
  // The conversion is done in place: both numbers name the same open file.
  info.oldFile = info.newFile = file.FileNum();
  QStringList* messages = &messages_;
  static_assert(sizeof messages <= sizeof info.context);
  std::memcpy(info.context, &messages, sizeof messages);
  info.messageCallback = CollectMessage;

  const qsizetype shown = messages_.size();
  auto report = [&] {
    ++step;
    if (progress) progress({code, step, steps, messages_.size() > shown ? messages_.last() : QString()});
  };
  if (const short status = xio_start_transaction(kUpgradeRunGroup)) return status;
  short status = 0;
  for (short type = 1; status == 0 && type <= types; ++type) {
    status = RecordPass(info, type);
    report();
  }
  if (status == 0) {
    info.filePass = 1;
    info.recordType = 0;
    info.stage = kBeforeCopying;
    status = CallAll(info);
    report();
  }
  // Must come before the commit; recorded outside the transaction, a stop in between could leave
  // converted records under the old version, to be converted again.
  if (status == 0) status = RecordVersion(file, current_);
  if (status == 0) return xio_commit_transaction(kUpgradeRunGroup);
  (void)xio_rollback_transaction(kUpgradeRunGroup);
  return status;
}

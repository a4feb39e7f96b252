#include "suite/datafolder.h"

#include "suite/companysettings.h"
#include "suite/folderfile.h"
#include "suite/jobcostdata/tables.h"
#include "suite/jobcostfile.h"
#include "suite/options.h"
#include "suite/rightsstore.h"
#include "suite/suitestore.h"
#include "vycommon/busyfiles.h"
#include "vycommon/customlists.h"
#include "vycommon/datafile.h"
#include "vycommon/dictionary.h"
#include "vycommon/groupconnection.h"
#include "vycommon/paths.h"
#include "vycommon/plainnames.h"
#include "vycommon/rightsfile.h"
#include "vycommon/settingsfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <optional>
#include <sys/stat.h>

namespace vysuite {
namespace {

void setError(QString* error, const QString& text) {
  if (error) *error = text;
}

// Writes the settings a data folder starts with where they are unset;
// false when one is not written, with why in `why` where the settings
// files say it.  The first write that fails ends it: the others would meet
// what stood in its way (a lock held, a record of another member's) again,
// and wait for it again.
bool writeDefaultSettings(const QString& folder, QString* why) {
  const SuiteStore store(folder);
  // The applications not named yet, in one write.
  const QString applications = QStringLiteral("Applications");
  const QVariantMap named = store.Group(applications);
  QVariantMap installed;
  for (const QString& application : DefaultInstalledApplications())
    if (!named.contains(application)) installed.insert(application, true);
  if (!installed.isEmpty() && !store.SetValues(applications, installed, why)) return false;
  if (!store.Value(QStringLiteral("JobCost"), QStringLiteral("CategoryUsage")) && !JobCostSettings{}.Write(folder, why))
    return false;
  return store.Value(QStringLiteral("Payables"), QStringLiteral("TaxTracking")) ||
         PayablesSettings{}.Write(folder, why);
}

// The kinds of data files of the module that a new data folder holds.  The
// custom-log file is not one: a company without it has never used a custom
// log, and its first task list then installs the default logs; the file is
// made when a log is first opened.
QStringList dataFileCodes() { return {QStringLiteral("QZM"), QStringLiteral("QZD"), QStringLiteral("QZV")}; }

// Whether the disk of the folder has no room left for a file: less than
// one block free (to the user who runs the program).
bool diskIsFull(const QString& folder) {
  const QStorageInfo disk(folder);
  return disk.isValid() && disk.isReady() && disk.bytesAvailable() < qMax(disk.blockSize(), 1);
}

// The paths of the data files of some kinds in the folder.
QStringList dataFilePaths(const QString& folder, const QStringList& codes) {
  QStringList paths;
  for (const QString& code : codes)
    if (const QString name = vyioFileKinds::FileName(code); !name.isEmpty()) paths << QDir(folder).filePath(name);
  return paths;
}

// The group's anchor in the folder: a write of the group holds it while
// it commits (vycommon/groupconnection.h).
QString anchorPath(const QString& folder) {
  return QDir(folder).filePath(QString::fromLatin1(vyioGroupConnection::kAnchorName));
}

// Why the data files of some kinds could not be opened in the folder: the
// one of them (or the group's anchor) that another program holds, when a
// file was busy; else the status, and what stands in the way of the first
// one it can tell of.
QString whyNotOpened(const QString& folder, const QStringList& codes, vyioStatus::Status status) {
  const QStringList paths = dataFilePaths(folder, codes);
  const QString why = vyioStatus::Describe(status) + u'.';
  if (status == vyioStatus::TransactionActive) {
    const QString held = vyioBusyFileAmong(QStringList(paths) << anchorPath(folder));
    return held.isEmpty() ? why : WhyDataFileNotOpened(held, status);
  }
  for (const QString& path : paths) {
    const QString told = WhyDataFileNotOpened(path, status);
    if (told != why) return told;
  }
  return why;
}

// The settings files of a data folder that the start and the tasks read
// and write; the rights store aside, for which a refused task says why.
QStringList settingsFileNames() {
  return {SuiteStore::FileName(), QStringLiteral("control.xcf"), QString::fromLatin1(kCustomListFile)};
}

// The data files that a start opens: the module's and the job-cost files.
QStringList startDataFileCodes() {
  return dataFileCodes() << QString::fromLatin1(jc::kJobCostFile) << QString::fromLatin1(jc::kAddressBookFile);
}

// Why the settings file at `path` is not to be read nor written; empty
// when nothing stands against it.
QString settingsRefusal(const QString& path) {
  return vyioSettingsFiles::Refusal(path, vyioSettingsFiles::Use::Write);
}

// What stands first in the way of the files of the folder that a start
// opens, for a person; empty when nothing does.
QString firstInTheWay(const QString& folder) {
  for (const QString& name : settingsFileNames())
    if (QString why = settingsRefusal(QDir(folder).filePath(name)); !why.isEmpty()) return why;
  for (const QString& code : startDataFileCodes()) {
    const QString name = vyioFileKinds::FileName(code);
    if (name.isEmpty()) continue;
    if (const auto obstacle = vyioPlainNames::Find(QDir(folder).filePath(name))) return obstacle->why;
  }
  return {};
}

// Whether something stands at a name (a link, also one that leads nowhere).
bool somethingAt(const QString& path) {
  const QFileInfo at(path);
  return at.exists() || at.isSymLink();
}

// Opens, in the folder, each declared kind, creating those that are
// missing; a file that is there and cannot be opened is named as such.
bool createMissingDataFiles(const QString& folder, QString* error) {
  for (const QString& code : dataFileCodes()) {
    if (!vyioFileKinds::Find(code)) continue;
    const QString name = vyioFileKinds::FileName(code);
    const bool there = somethingAt(QDir(folder).filePath(name));
    FolderDataFile file;
    const vyioStatus::Status status = file.OpenIn(folder, code, true);
    if (status != vyioStatus::Success) {
      setError(error, (there ? QStringLiteral("The data file %1 cannot be opened: %2")
                             : QStringLiteral("The data file %1 could not be created: %2"))
                          .arg(name, whyNotOpened(folder, {code}, status)));
      return false;
    }
  }
  return true;
}

// Whether a file can be made in the folder (a probe, removed again): the
// permission bits alone do not tell, for the superuser or a read-only mount.
bool canMakeFileIn(const QString& folder) {
  QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-probe-XXXXXX")));
  return probe.open();
}

// What stands at `name` in the folder itself, a link not followed; nothing
// when nothing does.
std::optional<struct stat> entryAt(const QString& folder, const QString& name) {
  struct stat entry {};
  if (::lstat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &entry) != 0) return std::nullopt;
  return entry;
}

// Whether `name` is the name of a data file that a start opens.
bool startOpens(const QString& name) {
  const QStringList codes = startDataFileCodes();
  return std::any_of(codes.begin(), codes.end(),
                     [&name](const QString& code) { return vyioFileKinds::FileName(code) == name; });
}

// Whether what stands at `name` in the folder is a data file of the suite:
// a plain file at the name of a declared kind of data file, unless it holds
// nothing.  An empty file at such a name is a name alone (a member's
// "notes.qzl"): the layer never leaves a data file empty, as it builds one
// under another name before it moves it in place.  Anything else (a link, a
// pipe, a folder) is taken for one at the name of a data file that a start
// opens, so that the start refuses it saying what it is and whose; at
// another name nothing would refuse it, and it is a name alone too.
bool isDataFile(const QString& folder, const QString& name) {
  if (vyioFileKinds::CodeOfPath(name).isEmpty()) return false;
  const std::optional<struct stat> entry = entryAt(folder, name);
  if (!entry) return false;
  return S_ISREG(entry->st_mode) ? entry->st_size > 0 : startOpens(name);
}

// A name of the suite's files (its stores, a kind of data file) in the
// folder, as a folder that holds no data file is told: "an empty
// notes.qzl", "a named pipe notes.qzl".
std::optional<QString> suiteNameTold(const QString& folder, const QString& name) {
  if (name == SuiteStore::FileName() || name == RightsStore::FileName()) return name;
  if (vyioFileKinds::CodeOfPath(name).isEmpty()) return std::nullopt;
  const std::optional<struct stat> entry = entryAt(folder, name);
  if (entry && !S_ISREG(entry->st_mode)) return vyioPlainNames::WhatIsAt(entry->st_mode) + u' ' + name;
  return QStringLiteral("an empty %1").arg(name);
}

// The first few names of a list, for a message.
QString namesForMessage(const QStringList& names) {
  constexpr qsizetype kNamesShown = 3;
  QString text = QStringList(names.mid(0, kNamesShown)).join(QStringLiteral(", "));
  if (names.size() > kNamesShown) text += QStringLiteral(" and %1 more").arg(names.size() - kNamesShown);
  return text;
}

}  // namespace

QString WhyDataFileNotOpened(const QString& path, vyioStatus::Status status) {
  if (status == vyioStatus::TransactionActive) return vyioWhyBusy(path) + u'.';
  const QString why = vyioStatus::Describe(status) + u'.';
  const QString inTheWay = vyioInTheWayTells(status) ? vyioInTheWay(path) : QString();
  return inTheWay.isEmpty() ? why : why + u' ' + inTheWay;
}

QString HeldStartDataFile(const QString& folder) {
  return vyioBusyFileAmong(dataFilePaths(folder, startDataFileCodes()) << anchorPath(folder));
}

QString CurrentDataFolder() { return vyPath::DataFolder(); }

QString CurrentUserName() { return vyioRights::ProcessUser(); }

bool InitializeDataFolder(const QString& folder, QString* error, QString* notice) {
  if (folder.isEmpty() || !QDir().mkpath(folder)) {
    setError(error, QStringLiteral("The data folder \"%1\" could not be made.").arg(folder));
    return false;
  }
  if (const QString blocked = WhatStandsInTheWay(folder); !blocked.isEmpty()) {
    setError(error, blocked);
    return false;
  }
  const bool storeThere = SuiteStore(folder).Exists();
  if (QString why; !writeDefaultSettings(folder, &why)) {
    // A disk with no room left for the file is what a person can mend;
    // anything else the settings files say (what stands in the way, whose
    // it is and what to change).
    if (diskIsFull(folder)) why = vyioStatus::Describe(vyioStatus::DiskFull) + u'.';
    const QString told =
        why.isEmpty() ? QStringLiteral("The suite's settings could not be written in \"%1\".").arg(folder)
                      : QStringLiteral("The suite's settings could not be written in \"%1\": %2").arg(folder, why);
    // A company's store that a member's lock or record keeps from being
    // written stops no one: what is unset reads as its default.  A new
    // company's store that cannot be made ends the start.
    if (!storeThere) {
      setError(error, told);
      return false;
    }
    setError(notice, told + QStringLiteral(" Its settings that are not set are taken at their defaults for now."));
  }
  vyioStatus::Status status = vyioStatus::Success;
  const QStringList jobCostCodes{QString::fromLatin1(jc::kJobCostFile), QString::fromLatin1(jc::kAddressBookFile)};
  if (!CreateJobCostFile(folder, &status)) {
    const QStringList paths = dataFilePaths(folder, jobCostCodes);
    const bool there = std::all_of(paths.begin(), paths.end(), somethingAt);
    setError(error, (there ? QStringLiteral("The job-cost data files cannot be opened in \"%1\": %2")
                           : QStringLiteral("The job-cost data file could not be made in \"%1\": %2"))
                        .arg(folder, whyNotOpened(folder, jobCostCodes, status)));
    return false;
  }
  // The folder's owner gives the rights in it; another user's start leaves
  // a folder without a store to its owner.
  const RightsStore rights(folder);
  if (!rights.Exists() && rights.MayWrite() && !rights.GrantEveryRight(CurrentUserName())) {
    const QString refused = settingsRefusal(rights.FilePath());
    setError(error, refused.isEmpty()
                        ? QStringLiteral("The rights store could not be written in \"%1\".").arg(folder)
                        : QStringLiteral("The rights store could not be written in \"%1\": %2").arg(folder, refused));
    return false;
  }
  return true;
}

QString WhatStandsInTheWay(const QString& folder) {
  const QString why = firstInTheWay(folder);
  return why.isEmpty() ? QString() : QStringLiteral("The data folder \"%1\" cannot be used: %2").arg(folder, why);
}

QString EnsureDataFolder(const QString& folder, QString* error, QString* notice) {
  const QString absolute = QFileInfo(folder).absoluteFilePath();
  if (!InitializeDataFolder(absolute, error, notice)) return {};
  vyPath::SetDataFolder(absolute);
  if (!createMissingDataFiles(absolute, error)) return {};
  return absolute;
}

QString EnsureDefaultDataFolder(QString* error, QString* notice) {
  if (!vyPath::DataRootIsText(error)) return {};
  return EnsureDataFolder(vyPath::DataFolder(), error, notice);
}

NamedFolderCheck CheckNamedDataFolder(const QString& folder) {
  const QFileInfo info(folder);
  if (!info.exists()) {
    return {NamedFolderKind::Missing,
            QStringLiteral("The data folder \"%1\" does not exist. Name an existing folder; an empty one is made a "
                           "data folder.").arg(folder)};
  }
  if (!info.isDir()) {
    return {NamedFolderKind::File,
            QStringLiteral("\"%1\" is a file, not a folder. Name a folder to hold the data files.").arg(folder)};
  }
  if (!canMakeFileIn(folder)) {
    return {NamedFolderKind::Unwritable,
            QStringLiteral("The data folder \"%1\" cannot be written to. The data files need a folder you can "
                           "write to.").arg(folder)};
  }
  const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                     QDir::NoDotAndDotDot, QDir::Name);
  if (entries.isEmpty()) return {NamedFolderKind::EmptyFolder, {}};
  if (std::any_of(entries.begin(), entries.end(), [&folder](const QString& name) { return isDataFile(folder, name); }))
    return {NamedFolderKind::DataFolder, {}};
  // Names alone make no company: a first start that took them for one
  // would make an empty company there without a word.
  QStringList suiteNames;
  for (const QString& name : entries)
    if (const auto told = suiteNameTold(folder, name)) suiteNames << *told;
  if (!suiteNames.isEmpty()) {
    return {NamedFolderKind::ForeignFiles,
            QStringLiteral("The folder \"%1\" holds no data file, only files named as the suite's are (%2). Nothing "
                           "was made in it. Name an empty folder or a data folder.")
                .arg(folder, namesForMessage(suiteNames))};
  }
  return {NamedFolderKind::ForeignFiles,
          QStringLiteral("The folder \"%1\" holds files that are not data files (%2). Name an empty folder or a "
                         "data folder.").arg(folder, namesForMessage(entries))};
}

}  // namespace vysuite

/*
 * Opens, shares and closes data files, and puts into words why one cannot be used. A vyioDataFile
 * holds a shared vyioOpenFile and an owner flag: OpenPath makes the open and marks the object as
 * its owner, whose Close ends the open for the other holders too. References and pool references
 * hold an open without owning it; the pool counts shares under one mutex and closes the open with
 * the last share. The file manager keeps one owning vyioDataFile per upper-cased code. The free
 * functions explain a refused or busy file.
 */
#include "vycommon/datafile.h"

#include "vycommon/busyfiles.h"
#include "vycommon/dictionary.h"
#include "vycommon/fileholder.h"
#include "vycommon/filemodes.h"
#include "vycommon/globalfiles.h"
#include "vycommon/groupconnection.h"
#include "vycommon/guardedopen.h"
#include "vycommon/journals.h"
#include "vycommon/openfile.h"
#include "vycommon/paths.h"
#include "vycommon/plainnames.h"
#include "vycommon/recordsecurity.h"
#include "vycommon/upgradefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <fcntl.h>
#include <mutex>
#include <tuple>

namespace {

// The suffixes of the names of the files the layer keeps beside a data
// file: its journal and its lock file.
constexpr const char* kCompanionSuffixes[] = {"-journal", ".lck"};

}  // namespace

QString vyioInTheWay(const QString& dataFilePath) {
  // The folder's links resolved, as the layer names its files, and the
  // file's own name kept: a link there is what may stand in the way.
  const QFileInfo file(dataFilePath);
  const QFileInfo folder(file.absolutePath());
  // canonicalFilePath() gives an empty text for a folder that does not exist, so the absolute path
  // stands in for it there.
  const QString path = QDir(folder.exists() ? folder.canonicalFilePath() : folder.absoluteFilePath())
                           .filePath(vyPath::ResolveExisting(file.absoluteFilePath()).section(u'/', -1));
  // From here on the first reason found is the answer, so a second obstacle shows only once the
  // first is gone.
  if (const auto obstacle = vyioPlainNames::Find(path)) return obstacle->why;
  // What the storage engine's own open met there, if it is gone by now.
  if (const auto refusal = vyGuardedOpen::TakeEngineRefusalIn(QFileInfo(path).path())) return refusal->Why();
  // The lock file, which the layer opens itself: a file of other names there too.
  vyGuardedOpen::Refusal lockFile;
  (void)vyGuardedOpen::Open(path + QStringLiteral(".lck"), O_RDONLY, 0, &lockFile);
  // Only a refusal that names a path counts; an open that fails without one goes on to the journal
  // and mode checks.
  if (!lockFile.path.isEmpty()) return lockFile.Why();
  const QString foreign = vyioJournals::ForeignJournal(path);
  if (!foreign.isEmpty()) return foreign;
  // The file's modes, then its companions'.
  QString why = vyioModes::WhyNotWritable(path);
  for (const char* suffix : kCompanionSuffixes)
    if (why.isEmpty()) why = vyioModes::WhyNotWritable(path + QLatin1String(suffix));
  return why.isEmpty() ? QString() : why + u'.';
}

bool vyioInTheWayTells(vyioStatus::Status status) {
  return status == vyioStatus::WriteProtected || status == vyioStatus::NotPlainFile;
}

// Chooses the path to ask about or to name as busy: the data file itself when its holder is known,
// else the anchor file of its folder when that one keeps readers out.
QString vyioHeldFile(const QString& dataFilePath) {
  if (dataFilePath.isEmpty() || vyioHolderOf(dataFilePath)) return dataFilePath;
  const QFileInfo file(dataFilePath);
  // The anchor has no further file to point to, so it answers for itself.
  if (file.fileName() == QLatin1String(vyioGroupConnection::kAnchorName)) return dataFilePath;
  const QString anchor = file.dir().filePath(QString::fromLatin1(vyioGroupConnection::kAnchorName));
  // A holder the system cannot tell is met by a read of the anchor's own.
  return vyioReaderBarrierOf(anchor) || vyioKeepsReadersOut(anchor) ? anchor : dataFilePath;
}

QString vyioWhyBusy(const QString& dataFilePath) {
  const QString held = vyioHeldFile(dataFilePath);
  if (const auto holder = vyioHolderOf(held))
    return QStringLiteral("the data file \"%1\" is busy: %2; try again once it is done").arg(held, holder->HoldsIt());
  return QStringLiteral("the data file \"%1\" is busy: another program is writing it, or a write of this program's "
                        "still holds it; try again once it is done")
      .arg(held);
}

QString vyioBusySentence(const QString& dataFilePath) {
  QString said = vyioWhyBusy(dataFilePath) + u'.';
  // Indexing the first character needs a text that is not empty; both sentences of vyioWhyBusy
  // begin with fixed words, so there is one.
  said[0] = said[0].toUpper();
  return said;
}

// A busy file is explained by its holder, and a protected, not plain or absent file by a look at
// the disk; other statuses, and a look that finds nothing, get the status's general description.
QString vyioWhyNotWritten(const QString& dataFilePath, vyioStatus::Status status) {
  if (status == vyioStatus::TransactionActive) return vyioWhyBusy(dataFilePath);
  if (!vyioInTheWayTells(status) && status != vyioStatus::FileNotFound) return vyioStatus::Describe(status);
  QString inTheWay = vyioInTheWay(dataFilePath);
  // Reasons may come with or without a full stop; it is taken off so that the result, like that of
  // vyioWhyBusy, can be built into a longer sentence.
  if (inTheWay.endsWith(u'.')) inTheWay.chop(1);
  return inTheWay.isEmpty() ? vyioStatus::Describe(status) : inTheWay;
}

QString vyioDescribeAbort(const x_abort_exception& failure) {
  if (failure.Code() != X_ABORT_BUSY || failure.DataFile().isEmpty()) return failure.Text();
  return vyioBusySentence(failure.DataFile());
}

// ---- vyioDataFile

vyioDataFile::vyioDataFile(short openMode, short shareMode, short resource, short group)
    : openMode_(openMode), shareMode_(shareMode), resource_(resource), group_(group) {}

vyioDataFile::~vyioDataFile() {
  if (owner_ && file_) file_->Close();
}

// Closes what was open before trying the new path, so a failed open leaves the object closed and
// not on its former file.
vyioStatus::Status vyioDataFile::OpenPath(const QString& path, const QString& expectedCode, bool create) {
  Close();
  vyioStatus::Status status = vyioStatus::Success;
  auto file = vyioOpenFile::Open(path, {openMode_, shareMode_, resource_, group_, expectedCode, create}, status);
  if (file) Share(std::move(file), true);
  return status;
}

vyioStatus::Status vyioDataFile::Open(const QString& fullPath) { return OpenPath(fullPath, QString(), false); }

vyioStatus::Status vyioDataFile::OpenGlobalPrenamed(const QString& code, bool) {
  vyioDeclareGlobalFiles();
  return OpenOrCreatePrenamed(code);
}

vyioStatus::Status vyioDataFile::OpenAs(const QString& fullPath, const QString& code, bool create) {
  return OpenPath(fullPath, code, create);
}

vyioStatus::Status vyioDataFile::Create(const QString& fullPath, const QString& code) {
  // OpenPath with create set also serves callers that accept an existing file, so the refusal to
  // reuse one has to be made here.
  if (QFileInfo::exists(vyPath::ResolveExisting(fullPath))) return vyioStatus::DuplicateKey;
  return OpenPath(fullPath, code, true);
}

vyioStatus::Status vyioDataFile::Remove() {
  if (!file_ || !file_->IsOpen()) return vyioStatus::FileNotOpen;
  if (file_->ReadOnly()) return vyioStatus::ReadOnly;
  // The order matters: the path is copied while file_ is still set, then this object's holds on
  // the open are given up, and only then are the files deleted.
  const QString path = file_->Path();
  auto connection = file_;
  Close();
  connection.reset();
  vyioGroups::ForgetFile(path);
  QFile::remove(path);
  for (const char* suffix : kCompanionSuffixes) QFile::remove(path + QLatin1String(suffix));
  // Success is judged by whether the data file is gone, not by the results of the single removals.
  return QFileInfo::exists(path) ? vyioStatus::WriteProtected : vyioStatus::Success;
}

vyioStatus::Status vyioDataFile::OpenPrenamed(const QString& code, short resource) {
  resource_ = resource;
  const QString name = vyioFileKinds::FileName(code);
  if (name.isEmpty()) return vyioStatus::FileNotFound;
  return OpenPath(vyPath::Join(vyPath::DataFolder(), name), code, false);
}

namespace {

// Whether a kind's slots take their designs from its dictionary (rundict.h).
bool HasRunTimeDesigns(const QString& code) {
  const auto decl = vyioFileKinds::Find(code);
  return decl && std::any_of(decl->tables.begin(), decl->tables.end(), [](const vyioTableDecl& t) { return t.startsFree; });
}

// A missing file of a kind whose designs its dictionary holds is made with
// them, when there is a dictionary: a file made with free slots would not
// match the designs it was made for.
vyioStatus::Status MakeWithDesignsWhenMissing(const QString& path, const QString& code) {
  const QFileInfo file(vyPath::ResolveExisting(path));
  // Success here means that nothing stands against going on: the caller then opens the file, or
  // creates it in the ordinary way.
  if (file.exists() || !file.dir().exists() || !HasRunTimeDesigns(code)) return vyioStatus::Success;
  const short status = vyio_create_from_dictionary(path, code);
  // FileNotFound is no failure at this point; it lets OpenPath make the file without designs. Any
  // other status is passed on and stops the caller.
  return status == vyioStatus::FileNotFound ? vyioStatus::Success : static_cast<vyioStatus::Status>(status);
}

}  // namespace

vyioStatus::Status vyioDataFile::OpenOrCreatePrenamed(const QString& code, short resource) {
  resource_ = resource;
  const QString name = vyioFileKinds::FileName(code);
  if (name.isEmpty()) return vyioStatus::FileNotFound;
  const QString path = vyPath::Join(vyPath::DataFolder(), name);
  // Success is zero, so this returns on failures alone.
  if (const auto status = MakeWithDesignsWhenMissing(path, code)) return status;
  return OpenPath(path, code, true);
}

void vyioDataFile::Close() {
  if (owner_ && file_) file_->Close();
  file_.reset();
  owner_ = false;
}

// Takes the modes and the group from the open itself, since a reference or pool reference did not
// choose them. An empty pointer leaves the former values.
void vyioDataFile::Share(std::shared_ptr<vyioOpenFile> file, bool owner) {
  file_ = std::move(file);
  owner_ = owner;
  if (file_) {
    openMode_ = file_->OpenMode();
    shareMode_ = file_->ShareMode();
    group_ = file_->Group();
  }
}

bool vyioDataFile::IsOpen() const { return file_ && file_->IsOpen(); }
short vyioDataFile::FileNum() const { return IsOpen() ? file_->FileNum() : 0; }
// Code and Path ask only for a held open, not for one that is still open, so they can answer after
// another holder has closed it; FileNum gives 0 then.
QString vyioDataFile::Code() const { return file_ ? file_->Code() : QString(); }
QString vyioDataFile::Path() const { return file_ ? file_->Path() : QString(); }

// The policy is remembered even when the call answers FileNotOpen, but the record gate gets it
// only for an open file.
vyioStatus::Status vyioDataFile::rlsSetFilePolicy(RLS_AUTH_POLICY policy) {
  policy_ = policy;
  if (!IsOpen()) return vyioStatus::FileNotOpen;
  vyioRecordGate::Apply(*file_, policy);
  return vyioStatus::Success;
}

// ---- references

vyioDataFileReference::vyioDataFileReference(short fileNum) { Share(vyioFileTable::Find(fileNum), false); }

vyioDataFileReference::vyioDataFileReference(const vyioDataFile& file) { Share(file.OpenFile(), false); }

// Lets go of the open without closing it, which is left to its owner.
void vyioDataFileReference::Close() {
  file_.reset();
  owner_ = false;
}

// ---- the pool

namespace {

using PoolKey = std::tuple<QString, short, short, short>;  // path, open mode, share mode, group

// The count is of pool references, not of shared pointers: a vyioDataFileReference to the same
// open does not keep it from being closed.
struct PoolEntry {
  std::shared_ptr<vyioOpenFile> file;
  int shares = 0;
};

// A static inside the function is made on first use, so the pool works even when called while
// other static objects are being set up.
std::mutex& PoolMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<PoolKey, PoolEntry>& Pool() {
  static std::map<PoolKey, PoolEntry> pool;
  return pool;
}

}  // namespace

vyioDataFilePoolReference::vyioDataFilePoolReference(short resource) : vyioDataFile(0, 0, resource, 0) {}

vyioDataFilePoolReference::~vyioDataFilePoolReference() { Close(); }

vyioStatus::Status vyioDataFilePoolReference::OpenPrenamed(const QString& code, short resource, short openMode,
                                                           short shareMode, short group) {
  // Must come before the lock: Close takes the same mutex, which a thread cannot lock twice.
  Close();
  const QString name = vyioFileKinds::FileName(code);
  if (name.isEmpty()) return vyioStatus::FileNotFound;
  // Resolved and cleaned so that different spellings of one path meet in the same pool entry.
  const QString path = QDir::cleanPath(vyPath::ResolveExisting(vyPath::Join(vyPath::DataFolder(), name)));
  // The modes and group are part of the key: one file asked for with share modes 0 and 1 gets two
  // entries and two opens.
  const PoolKey key{path, openMode, shareMode, group};
  std::lock_guard lock(PoolMutex());
  // This adds an empty entry when the key is new, which is why a failed open below has to erase it
  // again.
  auto& entry = Pool()[key];
  // An open that was closed elsewhere is replaced and its count starts anew; holders of the old
  // open no longer match the entry.
  if (!entry.file || !entry.file->IsOpen()) {
    vyioStatus::Status status = vyioStatus::Success;
    entry.file = vyioOpenFile::Open(path, {openMode, shareMode, resource, group, code, false}, status);
    entry.shares = 0;
    if (!entry.file) {
      Pool().erase(key);
      return status;
    }
  }
  ++entry.shares;
  // Not as owner: the base class would otherwise close the open while other references share it.
  Share(entry.file, false);
  resource_ = resource;
  pooled_ = true;
  return vyioStatus::Success;
}

vyioStatus::Status vyioDataFilePoolReference::OpenPrenamedByTable(const QString& code, short table, short resource,
                                                                  short openMode, short shareMode, short group) {
  const vyioStatus::Status status = OpenPrenamed(code, resource, openMode, shareMode, group);
  if (status != vyioStatus::Success) return status;
  // Without the table the share just taken is given back, so a failure does not keep the file
  // open.
  if (!file_->Dictionary().Table(table)) {
    Close();
    return vyioStatus::Failed;
  }
  return vyioStatus::Success;
}

void vyioDataFilePoolReference::Close() {
  if (pooled_ && file_) {
    std::lock_guard lock(PoolMutex());
    for (auto it = Pool().begin(); it != Pool().end(); ++it) {
      // Compared by the open and not by key, so a reference to a replaced open cannot lower the
      // count of its successor.
      if (it->second.file != file_) continue;
      // With two references the count goes from 2 to 1 and the open stays; the second Close brings
      // it to 0, closes the file and drops the entry.
      if (--it->second.shares <= 0) {
        it->second.file->Close();
        Pool().erase(it);
      }
      break;
    }
  }
  pooled_ = false;
  file_.reset();
  owner_ = false;
}

// ---- the file manager

vyioFileManager::vyioFileManager(vyTask*, short) {}

vyioFileManager::~vyioFileManager() = default;

vyioStatus::Status vyioFileManager::Open(const vyioFileSpec& spec, short createType, short resource, short openMode,
                                         short shareMode, short group, bool exclusive) {
  const QString key = spec.Code().toUpper();
  auto it = files_.find(key);
  // A file already open is left as it is: the modes, group and policy given in this call are not
  // applied to it.
  if (it != files_.end() && it->second->IsOpen()) return vyioStatus::Success;
  auto file = std::make_unique<vyioDataFile>(openMode, exclusive ? 1 : shareMode, resource, group);
  const vyioStatus::Status status =
      createType == 1 ? file->OpenOrCreatePrenamed(spec.Code(), resource) : file->OpenPrenamed(spec.Code(), resource);
  if (status != vyioStatus::Success) return status;
  // Set after the open, because the gate takes a policy only for an open file.
  file->rlsSetFilePolicy(spec.Policy());
  // Stored only now, so a failed open leaves the map unchanged; a closed file under the same code
  // is replaced.
  files_[key] = std::move(file);
  return vyioStatus::Success;
}

// For a code without an entry the caller gets closed_ and not an error. A reference to an entry
// ends when Remove erases it or Open replaces it.
vyioDataFile& vyioFileManager::File(const vyioFileSpec& spec) {
  auto it = files_.find(spec.Code().toUpper());
  return it == files_.end() ? closed_ : *it->second;
}

bool vyioFileManager::IsOpen(const vyioFileSpec& spec) const {
  auto it = files_.find(spec.Code().toUpper());
  return it != files_.end() && it->second->IsOpen();
}

// Takes the file out of the manager, which destroys the object and so closes its open; unlike
// vyioDataFile::Remove it deletes nothing on disk.
vyioStatus::Status vyioFileManager::Remove(const vyioFileSpec& spec) {
  auto it = files_.find(spec.Code().toUpper());
  if (it == files_.end()) return vyioStatus::FileNotOpen;
  files_.erase(it);
  return vyioStatus::Success;
}

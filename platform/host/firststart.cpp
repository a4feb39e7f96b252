#include "host/firststart.h"

#include "host/buildingfolder.h"
#include "vycommon/descriptor.h"
#include "vycommon/filemodes.h"
#include "vycommon/heldwait.h"
#include "vycommon/rightsfile.h"
#include "vycommon/settingswriteback.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>

#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>
#include <vector>

namespace {

// How long a start waits for another's first start in the same folder:
// the sample company takes a few seconds to build, more on a busy machine.
constexpr int kTurnPatienceMs = 60000;
// A wait longer than this is said.
constexpr int kUnsaidWaitMs = 500;
constexpr int kTurnPollMs = 50;

std::function<void(FirstStartStep)>& StepHook() {
  static std::function<void(FirstStartStep)> hook;
  return hook;
}

void Reached(FirstStartStep step) {
  if (const auto& hook = StepHook()) hook(step);
}

QList<QByteArray> NamesIn(int folder) {
  QList<QByteArray> names;
  (void)vyEachNameIn(folder, [&names](const QByteArray& name) { names << name; });
  return names;
}

QStringList BuildingFoldersAmong(const QString& folder, const QList<QByteArray>& names) {
  QStringList found;
  for (const QByteArray& name : names)
    if (BuildingFolder::IsNamedAsOne(folder, QFile::decodeName(name))) found << QDir(folder).filePath(QFile::decodeName(name));
  return found;
}

// Takes this start's turn on the folder open at `folder`: its lock, waited
// for while another start holds it, a while at most.  Why not, when not.
QString TakeTurn(int folder, const QString& path) {
  QElapsedTimer waited;
  waited.start();
  bool said = false;
  while (::flock(folder, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR)
      return QStringLiteral("the folder \"%1\" cannot be locked (%2)").arg(path, vySystemError(errno));
    // A program asked to end (a logout's SIGTERM) waits no more.
    if (vyioHeldWait::Stopped())
      return QStringLiteral("the start was ended while it waited for another start's company in \"%1\"").arg(path);
    if (waited.hasExpired(kTurnPatienceMs))
      return QStringLiteral("another program has held the folder \"%1\" for %2 seconds (another start making its "
                            "company, or a program that locked it). Try again once it is done")
          .arg(path)
          .arg(kTurnPatienceMs / 1000);
    if (!said && waited.hasExpired(kUnsaidWaitMs)) {
      QTextStream(stderr) << QStringLiteral("Another start is making the company in \"%1\": waiting until it is done...")
                                 .arg(path)
                          << Qt::endl;
      said = true;
    }
    QThread::msleep(kTurnPollMs);
  }
  return {};
}

// Why something at the name of a building folder, `path`, that this start
// cannot take over stops it.
QString NotTakenOver(const QString& path, vyWorkFolder::Found found) {
  struct stat info {};
  const bool known = ::lstat(QFile::encodeName(path).constData(), &info) == 0;
  const QString owner = known ? vyioModes::UserName(info.st_uid) : QStringLiteral("another user");
  if (found == vyWorkFolder::Found::HeldByItsMaker)
    return QStringLiteral("\"%1\" is held by a start of %2's that is making the company there. Try again once it is "
                          "done")
        .arg(path, owner);
  if (known && info.st_uid == ::geteuid())
    return QStringLiteral("\"%1\" is named as the folder a first start builds the company in, but this program did not "
                          "make it so (a link, a file, or a folder others may write in). Move it away and start again")
        .arg(path);
  return QStringLiteral("\"%1\" is %2's: a first start of theirs that was ended before it was done made it, or it was "
                        "put there. %2's next start finishes or removes what that start left; until then the folder "
                        "is not used, as it may hold a part of a company")
      .arg(path, owner);
}

// The rights store and its lock file, which the building folder's own
// start made in it.
QStringList RightsStoreNames(const QString& building) {
  const QString store = QDir(building).filePath(vyioRights::FileName());
  return {vyioRights::FileName(), QFileInfo(vyioSettingsFiles::WriteBack::LockFileOf(store)).fileName()};
}

// A first start on the folder open at `target` (named `folder`), under its
// lock.
class FirstStart {
 public:
  FirstStart(int target, QString folder) : target_(target), folder_(std::move(folder)) {}

  // Finishes or removes what killed starts left; why the folder cannot be
  // used, when it cannot.  Sets `finished` when a killed start's company
  // was finished.
  QString TakeOverLeftovers(bool* finished);
  // Builds the company with `build`; a build that fails leaves the folder
  // as it was, or (PartlyMovedIn()) for the next start to finish.
  QString Build(const std::function<QString(const QString&)>& build);
  bool FolderIsEmpty() const { return NamesIn(target_).isEmpty(); }
  bool PartlyMovedIn() const { return partlyMovedIn_; }

 private:
  // Moves what `building` holds in; `movedBefore`: a killed start may have
  // moved a part of it already.
  QString MoveIn(BuildingFolder& building, bool movedBefore);

  int target_;
  QString folder_;
  bool partlyMovedIn_ = false;
};

QString FirstStart::TakeOverLeftovers(bool* finished) {
  std::vector<BuildingFolder> whole;
  QString refusal;
  for (const QString& path : BuildingFoldersAmong(folder_, NamesIn(target_))) {
    BuildingFolder left;
    const vyWorkFolder::Found found = BuildingFolder::TakeOver(path, &left);
    if (found == vyWorkFolder::Found::TakenOver && left.IsWhole()) whole.push_back(std::move(left));
    // One that is not whole goes now: nothing of it was moved.
    else if (found == vyWorkFolder::Found::NotThisPrograms || found == vyWorkFolder::Found::HeldByItsMaker)
      refusal = NotTakenOver(path, found);
  }
  if (!refusal.isEmpty()) {
    for (BuildingFolder& left : whole) left.LeaveForTheNextStart();
    return refusal;
  }
  QString error;
  for (BuildingFolder& left : whole) {
    if (!error.isEmpty()) {
      left.LeaveForTheNextStart();
      continue;
    }
    error = MoveIn(left, true);
    *finished = error.isEmpty();
  }
  return error;
}

QString FirstStart::Build(const std::function<QString(const QString&)>& build) {
  BuildingFolder building = BuildingFolder::MakeIn(folder_);
  if (!building.IsValid()) return building.Error();
  Reached(FirstStartStep::BuildingFolderMade);
  // The user knows the data folder, not the hidden one it is built in.
  if (QString error = build(building.Path()); !error.isEmpty()) return error.replace(building.Path(), folder_);
  Reached(FirstStartStep::Built);
  // The rights store says who may do what: its owner is the folder's
  // (vycommon/rightsfile.h), and one that another user's start made would
  // grant nothing.  The folder's owner makes it.
  if (!vyioRights::MayWrite(folder_))
    for (const QString& name : RightsStoreNames(building.Path())) building.Drop(QFile::encodeName(name));
  if (!building.MarkWhole())
    return QStringLiteral("the company built in \"%1\" cannot be marked whole (%2)").arg(building.Path(), vySystemError(errno));
  Reached(FirstStartStep::MarkedWhole);
  return MoveIn(building, false);
}

QString FirstStart::MoveIn(BuildingFolder& building, bool movedBefore) {
  const BuildingFolder::MoveIn moved =
      building.MoveInto(target_, folder_, [] { Reached(FirstStartStep::NameMoved); });
  if (moved.error.isEmpty()) {
    Reached(FirstStartStep::AllMoved);
    return {};  // the building folder, empty now but for its marks, goes with `building`
  }
  // A new build of which nothing moved goes, and the folder is as it was.
  if (!movedBefore && !moved.anyMoved) return moved.error;
  building.LeaveForTheNextStart();
  partlyMovedIn_ = true;
  return moved.error;
}

}  // namespace

FirstStartResult FillOnFirstStart(const QString& folder, const bool makeMissing,
                                  const std::function<QString(const QString&)>& build) {
  FirstStartResult result;
  const QByteArray path = QFile::encodeName(folder);
  // Made as a folder is made in place: 0777 less the umask, the
  // set-group-id bit handed down.
  const bool madeNow = makeMissing && ::mkdir(path.constData(), 0777) == 0;
  const int notMade = makeMissing && !madeNow && errno != EEXIST ? errno : 0;
  if (madeNow) Reached(FirstStartStep::FolderMade);
  const vyDescriptor target = vyDescriptor::OpenFolder(path);
  if (!target.Valid()) {
    // Missing, no folder, or not the user's to read: what uses it says why.
    if (notMade != 0) result.error = QStringLiteral("the folder \"%1\" cannot be made (%2)").arg(folder, vySystemError(notMade));
    return result;
  }
  // A folder that holds anything but building folders is used as it is.
  const QList<QByteArray> names = NamesIn(target.Get());
  if (!names.isEmpty() && BuildingFoldersAmong(folder, names).isEmpty()) return result;

  result.error = TakeTurn(target.Get(), folder);
  if (!result.error.isEmpty()) return result;
  FirstStart start(target.Get(), folder);
  result.error = start.TakeOverLeftovers(&result.made);
  if (result.error.isEmpty() && !result.made && start.FolderIsEmpty()) {
    result.error = start.Build(build);
    result.made = result.error.isEmpty();
  }
  result.partlyMovedIn = start.PartlyMovedIn();
  // A folder this start made, and could not fill, goes again: the next start
  // finds it as this one did (a folder that holds anything stays).
  if (madeNow && !result.made) (void)::rmdir(path.constData());
  return result;
}

void SetFirstStartStepHookForTests(std::function<void(FirstStartStep)> hook) { StepHook() = std::move(hook); }

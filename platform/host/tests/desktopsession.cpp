#include "desktopsession.h"

#include "com/runtime.h"
#include "core/suite/qzhostsession.h"
#include "host/componentcatalog.h"
#include "host/dataupgrade.h"
#include "host/defaultdata.h"
#include "suite/datafolder.h"
#include "suite/rightsstore.h"
#include "suite/vyAuthInterfaces.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vycommon/paths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QTreeWidget>

namespace vytest {
namespace {

QString FolderOfTheRunningTest() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return test ? QStringLiteral("desktop-%1-%2").arg(QString::fromUtf8(test->test_suite_name()),
                                                     QString::fromUtf8(test->name()))
              : QStringLiteral("desktop");
}

QString TaskRightKind() { return QString::fromLatin1(vyAuthInterfaces::kTaskRight); }

}  // namespace

QStringList TaskCaptions(const vyTaskDesktop& desktop) {
  QStringList captions;
  for (int row = 0; row < static_cast<int>(desktop.Tasks().size()); ++row) captions << desktop.TaskCaption(row);
  return captions;
}

int TaskRow(const vyTaskDesktop& desktop, const QString& name) {
  const QStringList captions = TaskCaptions(desktop);
  for (int row = 0; row < captions.size(); ++row)
    if (captions[row] == name || captions[row].endsWith(QStringLiteral(": ") + name)) return row;
  return -1;
}

bool ChooseTask(vyTaskDesktop& desktop, const QString& name, TaskChoice how) {
  QTreeWidgetItem* item = desktop.TaskItem(TaskRow(desktop, name));
  if (!item) {
    ADD_FAILURE() << "the desktop lists no task \"" << name.toStdString() << "\" among "
                  << TaskCaptions(desktop).join(QStringLiteral(", ")).toStdString();
    return false;
  }
  QTreeWidget* list = desktop.TaskList();
  if (!user::ShowActive(list)) {
    ADD_FAILURE() << "the desktop is not the active window";
    return false;
  }
  list->scrollToItem(item);
  const QPoint row = list->visualItemRect(item).center();
  if (how == TaskChoice::DoubleClick) {
    user::DoubleClick(list->viewport(), row);
  } else {
    user::Click(list->viewport(), row);
    user::Key(Qt::Key_Return);
  }
  return true;
}

DesktopSession::DesktopSession(const QStringList& components, const QString& folderName)
    : folderAfter_(vyPath::DataFolder()),
      comStarted_(SUCCEEDED(CoInitialize(nullptr))),
      desktop_(std::make_unique<vyTaskDesktop>()) {
  folder_ = MakeTestFolder(folderName.isEmpty() ? FolderOfTheRunningTest() : folderName);
  QStringList paths;
  for (const QString& name : components) paths << QDir(ComponentFolder()).filePath(name + QStringLiteral(".so"));
  if (!Start(paths, false) && error_.isEmpty()) error_ = QStringLiteral("the desktop did not start");
}

// The data folder is left unset at the end, so that the next start finds
// its folder anew, as a new run of the host does.
DesktopSession::DesktopSession(const AsTheHost& start)
    : comStarted_(SUCCEEDED(CoInitialize(nullptr))), desktop_(std::make_unique<vyTaskDesktop>()) {
  shippedDefaultData_ = UseShippedDefaultData(ComponentFolder());
  if (start.dataFolder.isEmpty()) {
    // A new user: the per-user folders lead to a default data folder not
    // made yet, of this test's own; a folder an earlier session of the
    // program set is no longer the data folder, as in a new run of the host.
    vyPath::SetDataFolder(QString());
    dataRootBefore_ = qgetenv("VY_DATA_ROOT");
    qputenv("VY_DATA_ROOT", QDir(MakeTestFolder(QStringLiteral("user"))).filePath("data").toUtf8());
    const SampleCompanyResult sample = MakeSampleCompanyOnFirstRun();
    error_ = sample.error;
    sampleMade_ = sample.made;
  }
  folder_ = start.dataFolder;
  if (error_.isEmpty() && !Start({}, true) && error_.isEmpty()) error_ = QStringLiteral("the desktop did not start");
}

bool DesktopSession::Start(const QStringList& taskComponentPaths, bool allComponents) {
  // As the host starts: the data folder and the suite, the components
  // registered, the data files brought up to date, then the desktop.
  host_ = std::make_unique<qzHostSession>(folder_);
  if (!host_->Started()) {
    error_ = host_->Error();
    return false;
  }
  folder_ = host_->DataFolder();
  const QList<ComponentInfo> found = ComponentCatalog::Discover(ComponentFolder());
  QStringList loaded;
  for (const ComponentInfo& component : found)
    if (component.loaded) loaded << component.path;
  // The host keeps every component with an upgrade entry loaded for its run.
  upgraders_ = std::make_unique<DataUpgradeComponents>(loaded);
  if (!desktop_->LoadFrame(1)) return false;
  desktop_->ShowRunInfo({QStringLiteral("test"), folder_, ComponentFolder()});
  desktop_->LoadTaskComponents(allComponents ? loaded : taskComponentPaths);
  desktop_->ShowComponents(found);
  desktop_->GetSafeHwnd()->resize(960, 560);
  if (!user::ShowActive(desktop_->MainWindow())) error_ = QStringLiteral("the desktop never became the active window");
  return error_.isEmpty();
}

DesktopSession::~DesktopSession() {
  CloseTaskWindows();
  desktop_.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  upgraders_.reset();
  host_.reset();
  vyPath::SetDataFolder(folderAfter_);
  if (dataRootBefore_) qputenv("VY_DATA_ROOT", *dataRootBefore_);
  // The later sessions of the run start without the host's default data
  // (its default custom logs), as they would had this one not run.
  if (shippedDefaultData_) vyPath::SetDefaultDataFolder(QString());
  CoFreeUnusedLibraries();
  if (comStarted_) CoUninitialize();
}

bool DesktopSession::GrantRight(const QString& right) const {
  return vysuite::RightsStore(folder_).Grant(vysuite::CurrentUserName(), TaskRightKind(), right);
}

bool DesktopSession::DenyRight(const QString& right) const {
  return vysuite::RightsStore(folder_).Deny(vysuite::CurrentUserName(), TaskRightKind(), right);
}

void DesktopSession::CloseTaskWindows() {
  QWidget* desktop = desktop_ ? desktop_->GetSafeHwnd() : nullptr;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window != desktop && !window->parentWidget() && window->isVisible()) window->deleteLater();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace vytest

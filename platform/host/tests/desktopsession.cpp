#include "desktopsession.h"

#include "com/runtime.h"
#include "core/suite/qzhostsession.h"
#include "host/componentcatalog.h"
#include "host/dataupgrade.h"
#include "mfc/vygetapp.h"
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

DesktopSession::DesktopSession(const QStringList& components, const QString& folderName)
    : previousFolder_(vyPath::DataFolder()), desktop_(std::make_unique<vyTaskDesktop>()) {
  folder_ = MakeTestFolder(folderName.isEmpty() ? FolderOfTheRunningTest() : folderName);
  if (!Start(components) && error_.isEmpty()) error_ = QStringLiteral("the desktop did not start");
}

bool DesktopSession::Start(const QStringList& components) {
  comStarted_ = SUCCEEDED(CoInitialize(nullptr));
  // As the host starts: the data folder and the suite, the components
  // registered, the data files brought up to date, then the desktop.
  host_ = std::make_unique<qzHostSession>(folder_);
  if (!host_->Started()) {
    error_ = host_->Error();
    return false;
  }
  const QList<ComponentInfo> found = ComponentCatalog::Discover(ComponentFolder());
  QStringList loaded;
  for (const ComponentInfo& component : found)
    if (component.loaded) loaded << component.path;
  // The host keeps every component with an upgrade entry loaded for its run.
  upgraders_ = std::make_unique<DataUpgradeComponents>(loaded);
  QStringList paths;
  for (const QString& name : components) paths << QDir(ComponentFolder()).filePath(name + QStringLiteral(".so"));
  if (!desktop_->LoadFrame(1)) return false;
  desktop_->ShowRunInfo({QStringLiteral("test"), folder_, ComponentFolder()});
  desktop_->LoadTaskComponents(paths);
  desktop_->ShowComponents(found);
  desktop_->GetSafeHwnd()->resize(720, 480);
  if (!user::ShowActive(desktop_->MainWindow())) error_ = QStringLiteral("the desktop never became the active window");
  return error_.isEmpty();
}

DesktopSession::~DesktopSession() {
  CloseTaskWindows();
  desktop_.reset();
  upgraders_.reset();
  host_.reset();
  vyPath::SetDataFolder(previousFolder_);
  CoFreeUnusedLibraries();
  if (comStarted_) CoUninitialize();
}

bool DesktopSession::GrantRight(const QString& right) const {
  return vysuite::RightsStore(folder_).Grant(vysuite::CurrentUserName(), TaskRightKind(), right);
}

bool DesktopSession::DenyRight(const QString& right) const {
  return vysuite::RightsStore(folder_).Deny(vysuite::CurrentUserName(), TaskRightKind(), right);
}

bool DesktopSession::ChooseTask(const QString& caption, Choice how) {
  QTreeWidgetItem* item = desktop_->TaskItem(desktop_->FindTask(caption));
  if (!item) {
    ADD_FAILURE() << "the desktop lists no task \"" << caption.toStdString() << "\"";
    return false;
  }
  QTreeWidget* list = desktop_->TaskList();
  if (!user::ShowActive(list)) {
    ADD_FAILURE() << "the desktop is not the active window";
    return false;
  }
  list->scrollToItem(item);
  const QPoint row = list->visualItemRect(item).center();
  if (how == Choice::DoubleClick) {
    user::DoubleClick(list->viewport(), row);
  } else {
    user::Click(list->viewport(), row);
    user::Key(Qt::Key_Return);
  }
  return true;
}

QWidget* DesktopSession::WaitForWindow(const QString& title, int timeoutMs) {
  QWidget* found = nullptr;
  (void)user::WaitFor(
      [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
          if (window->isVisible() && window->windowTitle() == title) found = window;
        return found != nullptr;
      },
      timeoutMs);
  if (!found) {
    QStringList shown;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->isVisible()) shown << QStringLiteral("\"%1\"").arg(window->windowTitle());
    ADD_FAILURE() << "no window \"" << title.toStdString() << "\" showed; shown: " << shown.join(", ").toStdString();
  }
  return found;
}

void DesktopSession::CloseTaskWindows() {
  QWidget* desktop = desktop_ ? desktop_->GetSafeHwnd() : nullptr;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window != desktop && !window->parentWidget() && window->isVisible()) window->deleteLater();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace vytest

/*
 * Builds a running desktop inside the test process and drives its task list with simulated mouse
 * and key input. The constructor works in stages, COM, data folder, session, then desktop, and a
 * stage that fails returns early with started_ still false. Tests name a task; Row turns the name
 * into a list index, Item into a visible tree item, and the click methods aim at that item's
 * centre.
 */
#include "hosteddesktop.h"

#include "desktopsession.h"

#include "com/runtime.h"
#include "core/suite/qzhostsession.h"
#include "host/componentcatalog.h"
#include "host/defaultdata.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"
#include "vycommon/paths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTreeWidget>

// Held by the first declared member, so COM is initialized before the session and desktop exist
// and uninitialized after both are gone.
struct HostedDesktop::Com {
  Com() { CoInitialize(nullptr); }
  ~Com() { CoUninitialize(); }
};

HostedDesktop::HostedDesktop(const QString& dataFolder) : com_(std::make_unique<Com>()) {
  (void)UseShippedDefaultData(vytest::ComponentFolder());
  if (dataFolder.isEmpty()) {
    const SampleCompanyResult sample = MakeSampleCompanyOnFirstRun();
    EXPECT_TRUE(sample.error.isEmpty()) << sample.error.toStdString();
    sampleMade_ = sample.made;
  }
  session_ = std::make_unique<qzHostSession>(dataFolder);
  // Returning here leaves desktop_ null: Captions is then empty and Row gives -1, but Desktop()
  // must not be called.
  if (!session_->Started()) {
    ADD_FAILURE() << session_->Error().toStdString();
    return;
  }
  QStringList loaded;
  for (const ComponentInfo& component : ComponentCatalog::Discover(vytest::ComponentFolder()))
    if (component.loaded) loaded << component.path;
  desktop_ = std::make_unique<vyTaskDesktop>();
  if (!desktop_->LoadFrame(1)) return;
  desktop_->ShowRunInfo({QStringLiteral("test"), session_->DataFolder(), vytest::ComponentFolder()});
  desktop_->LoadTaskComponents(loaded);
  desktop_->GetSafeHwnd()->resize(960, 560);
  started_ = vytest::user::ShowActive(desktop_->MainWindow());
}

HostedDesktop::~HostedDesktop() {
  // deleteLater keeps the pointers in this list valid during the loop; windows with a parent are
  // left to that parent.
  for (QWidget* window : QApplication::topLevelWidgets())
    if (desktop_ && window != desktop_->GetSafeHwnd() && !window->parentWidget()) window->deleteLater();
  // Deletes the windows now, while the desktop and session still exist.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  desktop_.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  session_.reset();
  // The next start finds its data folder anew, as a new run of the host does.
  vyPath::SetDataFolder(QString());
}

QString HostedDesktop::DataFolder() const { return session_ ? session_->DataFolder() : QString(); }

QStringList HostedDesktop::Captions() const {
  QStringList captions;
  if (!desktop_) return captions;
  for (int row = 0; row < static_cast<int>(desktop_->Tasks().size()); ++row) captions << desktop_->TaskCaption(row);
  return captions;
}

int HostedDesktop::Row(const QString& taskName) const {
  const QStringList captions = Captions();
  // The first match wins. "Sample: Sample Entry" matches "Sample Entry" but not "Entry", because
  // the separator must come right before the name.
  for (int row = 0; row < captions.size(); ++row)
    if (captions[row] == taskName || captions[row].endsWith(QStringLiteral(": ") + taskName)) return row;
  return -1;
}

QTreeWidgetItem* HostedDesktop::Item(const QString& taskName) const {
  const int row = Row(taskName);
  if (row < 0) {
    ADD_FAILURE() << "no task " << taskName.toStdString() << " among " << Captions().join(", ").toStdString();
    return nullptr;
  }
  QTreeWidgetItem* item = desktop_->TaskItem(row);
  // The click position is taken from the item's rectangle in the viewport, so the row must be in
  // view first.
  desktop_->TaskList()->scrollToItem(item);
  return item;
}

void HostedDesktop::DoubleClickTask(const QString& taskName) {
  if (QTreeWidgetItem* item = Item(taskName))
    vytest::user::DoubleClick(desktop_->TaskList()->viewport(), desktop_->TaskList()->visualItemRect(item).center());
}

void HostedDesktop::EnterOnTask(const QString& taskName) {
  if (QTreeWidgetItem* item = Item(taskName)) {
    vytest::user::Click(desktop_->TaskList()->viewport(), desktop_->TaskList()->visualItemRect(item).center());
    vytest::user::Key(Qt::Key_Return);
  }
}

QWidget* WaitForWindow(const QString& title, int timeoutMs) {
  return vytest::DesktopSession::WaitForWindow(title, timeoutMs);
}

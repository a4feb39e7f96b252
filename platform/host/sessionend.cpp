#include "host/sessionend.h"

#include "host/hostusage.h"
#include "host/windowsending.h"
#include "mfc/afxdlg.h"
#include "vycommon/heldwait.h"
#include "win/eventlog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// After this many rounds (a modal window that keeps coming back) the event
// loops end all the same.
constexpr int kMostRounds = 100;

// The pipe the signal handler writes to, so that the event loop hears of
// the signal: written at the signal, read in the loop.
int signalPipe[2] = {-1, -1};
volatile sig_atomic_t requested = 0;

void OnSignal(int) {
  requested = 1;
  // Every wait for what another program holds (a data file, a lock file of
  // the registry or the event log, a server's start or answer) ends at
  // once: the event loop that hears of the signal runs only once the act
  // under way is done.
  vyioHeldWait::StopAll();
  const int saved = errno;
  if (signalPipe[1] >= 0) (void)!::write(signalPipe[1], "T", 1);
  errno = saved;
}

// The button of a message box that drops what it asks about: Cancel, else
// No, else OK (a box that asks nothing).
QAbstractButton* DroppingButton(QMessageBox* box) {
  for (const QMessageBox::ButtonRole role : {QMessageBox::RejectRole, QMessageBox::NoRole, QMessageBox::AcceptRole})
    for (QAbstractButton* button : box->buttons())
      if (box->buttonRole(button) == role) return button;
  return nullptr;
}

// A box up as the session ends tells what could not be done (a row not
// saved for a file another program held): said on stderr and in the event
// log, since no one reads it.
void TellDismissed(const QMessageBox* box) {
  const QString text = QStringLiteral("At the session's end, a box was dismissed unread: %1: %2")
                           .arg(box->windowTitle(), QString(box->text()).replace(u'\n', u' '));
  QTextStream(stderr) << text << Qt::endl;
  if (HANDLE source = RegisterEventSource(QStringLiteral("qzhost"))) {
    (void)ReportEvent(source, EVENTLOG_WARNING_TYPE, 0, 0, {text});
    (void)DeregisterEventSource(source);
  }
}

// Dismisses the pop-up or modal window that is up, as its Cancel (or No)
// would, so that the call that showed it returns; false when none is up.
bool DismissModalWindow() {
  if (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
    return true;
  }
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return false;
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    TellDismissed(box);
    if (QAbstractButton* button = DroppingButton(box)) {
      button->click();
      return true;
    }
  }
  // A dialog of the window library ends as its Cancel ends it, without the
  // question its Cancel may ask first.
  if (auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(modal))) {
    dialog->EndDialog(IDCANCEL);
    return true;
  }
  if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  else modal->close();
  return true;
}

}  // namespace

SessionEnd::SessionEnd() {
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
    char drained[16];
    while (::read(signalPipe[0], drained, sizeof drained) > 0) {
    }
    Begin();
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  (void)::sigaction(SIGTERM, &action, nullptr);
}

SessionEnd::~SessionEnd() {
  (void)::signal(SIGTERM, SIG_DFL);
  notifier_.reset();
  for (int& end : signalPipe) {
    if (end >= 0) ::close(end);
    end = -1;
  }
}

bool SessionEnd::Requested() const { return requested != 0; }

void SessionEnd::Begin() {
  if (begun_) return;
  begun_ = true;
  QTextStream(stderr) << "Ended by SIGTERM (the session ends): the windows are closed without asking, and changes not "
                         "saved in them are dropped."
                      << Qt::endl;
  Round();
}

void SessionEnd::Round() {
  if (++rounds_ > kMostRounds) {
    QCoreApplication::exit(HostExit::kSessionEnded);  // every event loop ends, whatever is up
    return;
  }
  // The next round is due before this one acts: what it dismisses or
  // closes may bring up another modal window (a question as a field loses
  // the keyboard), whose event loop then runs the round that dismisses it.
  QTimer::singleShot(0, this, [this] { Round(); });
  // Each modal window returns to the call that showed it before the next
  // goes, and the task windows close only once none is up.
  if (DismissModalWindow()) return;
  if (!windowsEnded_) {
    windowsEnded_ = true;
    if (desktop_) WindowsEnding(desktop_).EndUnasked();
  }
  QCoreApplication::exit(HostExit::kSessionEnded);
}

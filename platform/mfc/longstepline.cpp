#include "mfc/longstepline.h"

#include "mfc/keysahead.h"
#include "mfc/postedhold.h"
#include "mfc/applicationdrop.h"
#include "mfc/vygetapp.h"
#include "vycommon/longstep.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QThread>

#include <memory>

namespace {

struct LineShown {
  int depth = 0;  // steps within steps share one line
  std::unique_ptr<QLabel> line;
};

LineShown& Now() {
  static LineShown shown;
  return shown;
}

// A step may still be under way as the program ends (it quit in the middle
// of it, or a SIGTERM ended it).
void DropTheLine() { Now().line.reset(); }
const vyApplicationDrop kLineDrop(&DropTheLine);

// Where the line stands: over the middle of the active window, else of
// the screen.
QRect Area() {
  if (const QWidget* active = QApplication::activeWindow()) return active->frameGeometry();
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

void Show(const QString& doing) {
  auto line = std::make_unique<QLabel>(doing, nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
  line->setObjectName(QString::fromLatin1(vyLongStepLine::kObjectName));
  line->setAttribute(Qt::WA_ShowWithoutActivating);
  line->setFrameStyle(QFrame::Box | QFrame::Plain);
  line->setMargin(12);
  line->adjustSize();
  QRect place(QPoint(), line->size());
  place.moveCenter(Area().center());
  line->move(place.topLeft());
  line->show();
  line->repaint();
  Now().line = std::move(line);
  kLineDrop.WithTheApplication();
  // The line and the cursor reach the screen before the work holds the
  // program; what a person types meanwhile waits for the work, and so do
  // the messages the windows posted, which the step may have come in the
  // middle of (a window's first focus, posted as it starts up).
  const vyPostedMessageHold hold;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool ShowsWindows() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Set as the library loads (every program that shows windows links it),
// and taken back as it unloads: a library loaded again with a component
// would otherwise meet a reporter whose code went with the first load.
struct ReporterSet {
  ReporterSet() { (void)vyioLongStep::SetReporter(&vyLongStepLine::Say); }
  ~ReporterSet() { (void)vyioLongStep::SetReporter({}); }
  ReporterSet(const ReporterSet&) = delete;
  ReporterSet& operator=(const ReporterSet&) = delete;
};
const ReporterSet kReporterSet;

}  // namespace

void vyLongStepLine::Say(const QString& doing) {
  if (!ShowsWindows()) return;
  LineShown& shown = Now();
  if (!doing.isEmpty()) {
    if (shown.depth++ > 0) return;
    vyKeysAhead::Begin();
    VYGetApp()->BeginWaitCursor();
    Show(doing);
    return;
  }
  if (shown.depth == 0 || --shown.depth > 0) return;
  shown.line.reset();
  VYGetApp()->EndWaitCursor();
  vyKeysAhead::StepOver();
}

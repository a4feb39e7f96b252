#include "mfc/heldwaitline.h"

#include "mfc/vygetapp.h"
#include "mfc/applicationdrop.h"

#include <QApplication>
#include <QBackingStore>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <memory>

// Named, as the files of a unity build share their anonymous namespace.
namespace heldwaitline {

// How often the windows are put on the screen again while the wait lasts.
constexpr qint64 kRepaintEveryMs = 100;
constexpr int kMargin = 12;

// Where the line stands: over the middle of the active window, else of
// the screen.
QRect Area() {
  if (const QWidget* active = QApplication::activeWindow()) return active->frameGeometry();
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

// The line: a window of its own that takes no focus, painted without an
// event.
class Line {
 public:
  explicit Line(const QString& text) : text_(text), store_(&window_) {
    window_.setObjectName(QString::fromLatin1(vyHeldWaitLine::kObjectName));
    window_.setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    window_.setTitle(text);
    const QFontMetrics metrics(QApplication::font());
    QRect place(QPoint(), metrics.size(Qt::TextSingleLine, text) + QSize(2 * kMargin, 2 * kMargin));
    place.moveCenter(Area().center());
    window_.setGeometry(place);
    store_.resize(place.size());
    window_.show();
  }

  const QString& Text() const { return text_; }

  // Paints the line and puts it on the screen (again: a window the window
  // system has not mapped yet shows it from the next time on).
  void Paint() {
    const QRect area(QPoint(), window_.size());
    store_.beginPaint(area);
    {
      QPainter painter(store_.paintDevice());
      const QPalette palette = QApplication::palette();
      painter.fillRect(area, palette.color(QPalette::ToolTipBase));
      painter.setPen(palette.color(QPalette::ToolTipText));
      painter.drawRect(area.adjusted(0, 0, -1, -1));
      painter.setFont(QApplication::font());
      painter.drawText(area, Qt::AlignCenter, text_);
    }
    store_.endPaint();
    store_.flush(area);
  }

 private:
  QString text_;
  QWindow window_;
  QBackingStore store_;
};

// Each shown window's last picture, on the screen again.
void PutWindowsOnScreen() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible() || !window->testAttribute(Qt::WA_Mapped) || !window->windowHandle()) continue;
    if (QBackingStore* store = window->backingStore())
      store->flush(QRegion(QRect(QPoint(), window->size())), window->windowHandle());
  }
}

struct Shown {
  std::unique_ptr<Line> line;
  QElapsedTimer sincePainted;
};

Shown& Now() {
  static Shown shown;
  return shown;
}

// A wait may still be said as the program ends (its act never came back to
// an event loop: the program quit from it, or no loop bounds the act).
void DropTheLine() { Now().line.reset(); }
const vyApplicationDrop kLineDrop(&DropTheLine);

void Repaint() {
  Shown& shown = Now();
  PutWindowsOnScreen();
  if (shown.line) shown.line->Paint();
  shown.sincePainted.start();
}

bool ShowsWindows() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Set as the library loads, and taken back as it unloads (see
// longstepline.cpp).
struct ReporterSet {
  ReporterSet() { (void)vyioHeldWait::SetReporter(&vyHeldWaitLine::Say); }
  ~ReporterSet() { (void)vyioHeldWait::SetReporter({}); }
  ReporterSet(const ReporterSet&) = delete;
  ReporterSet& operator=(const ReporterSet&) = delete;
};
const ReporterSet kReporterSet;

}  // namespace heldwaitline


void vyHeldWaitLine::Say(vyioHeldWait::Phase phase, const QString& what) {
  if (!heldwaitline::ShowsWindows()) return;
  heldwaitline::Shown& shown = heldwaitline::Now();
  switch (phase) {
    case vyioHeldWait::Phase::Begins:
      if (shown.line) return;
      VYGetApp()->BeginWaitCursor();
      shown.line = std::make_unique<heldwaitline::Line>(what);
      heldwaitline::kLineDrop.WithTheApplication();
      heldwaitline::Repaint();
      return;
    case vyioHeldWait::Phase::Lasts:
      if (shown.line && shown.sincePainted.elapsed() >= heldwaitline::kRepaintEveryMs) heldwaitline::Repaint();
      return;
    case vyioHeldWait::Phase::Ends:
      if (!shown.line) return;
      shown.line.reset();
      VYGetApp()->EndWaitCursor();
      return;
  }
}

QString vyHeldWaitLine::Showing() { return heldwaitline::Now().line ? heldwaitline::Now().line->Text() : QString(); }

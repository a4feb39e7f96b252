#include "host/heldstart.h"

#include "host/programicon.h"
#include "mfc/boxkeys.h"
#include "suite/datafolder.h"
#include "vycommon/busyfiles.h"
#include "vycommon/datafile.h"
#include "vycommon/fileholder.h"
#include "vycommon/heldwait.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace heldstart {
namespace {

// How often the window looks whether the file is still held.
constexpr int kLookEveryMs = 250;
// Beside the title, the title bar's buttons and icon.
constexpr int kTitleRoomPx = 160;

// The window's title for `file`, held by `holder` (none: not known):
// "master.qzm is held by sqlite3 of ann (process 4242)".
QString Title(const QString& file, const std::optional<vyioFileHolder>& holder) {
  return QStringLiteral("%1 is held by %2")
      .arg(QFileInfo(file).fileName(), holder ? holder->Words() : QStringLiteral("another program"));
}

// What the window says of `file`, held by `holder`.
QString Said(const QString& file, const std::optional<vyioFileHolder>& holder) {
  return QStringLiteral("The data file \"%1\" is held by another program: %2.\n\nThe program starts once the file is "
                        "free. Stop ends the start.")
      .arg(file, holder ? holder->HoldsIt() : QStringLiteral("it is writing the file, or left a transaction open on it"));
}

// The window that waits for `file`: accepted once the file is free,
// rejected by Stop (or its close, Escape, or the session's end).
class Window : public QDialog {
 public:
  explicit Window(const QString& file) : file_(file) {
    // Stop, its default, answers a Return: one pressed before the window
    // showed is no answer to it.
    vyTakeAsBox(this);
    auto* layout = new QVBoxLayout(this);
    words_ = new QLabel(this);
    words_->setWordWrap(true);
    Name(vyioHolderOf(file));
    layout->addWidget(words_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Stop"), QDialogButtonBox::RejectRole)->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Wide enough for its title, which names the holder.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + kTitleRoomPx);
    connect(&look_, &QTimer::timeout, this, &Window::Look);
    look_.start(kLookEveryMs);
  }

 private:
  void Look() {
    if (vyioBusyFileAmong({file_}).isEmpty()) {
      accept();
      return;
    }
    Name(vyioHolderOf(file_));  // another program may hold it now
  }

  // Names the holder, anew only when another one holds the file (or holds
  // it otherwise).
  void Name(const std::optional<vyioFileHolder>& holder) {
    const QString said = Said(file_, holder);
    if (said == words_->text()) return;
    setWindowTitle(Title(file_, holder));
    words_->setText(said);
  }

  QString file_;
  QLabel* words_ = nullptr;
  QTimer look_;
};

}  // namespace

QString Stops(const QString& file) { return QStringLiteral("The start stops: %1.").arg(vyioWhyBusy(file)); }

Start::Start(QString folder, const bool withDisplay)
    : folder_(std::move(folder)), withDisplay_(withDisplay), act_(std::make_unique<vyioHeldWaitAct>()) {}

Start::~Start() = default;

void Start::End() { act_.reset(); }

StepEnd Start::Run(const std::function<bool()>& step) {
  for (;;) {
    if (step()) return StepEnd::Done;
    const QString held = vysuite::HeldStartDataFile(folder_);
    if (held.isEmpty()) return StepEnd::Failed;
    // Without a display, or once the session ended, or stopped by the
    // person: the start ends, and stderr says why.
    const auto stopped = [&held] {
      QTextStream(stderr) << Stops(held) << '\n';
      return StepEnd::Stopped;
    };
    if (!withDisplay_ || vyioHeldWait::Stopped()) return stopped();
    (void)UseProgramIcon();  // the window is the program's, before any other of it
    if (Window(held).exec() != QDialog::Accepted) return stopped();
    // The file was free: the step waits anew.
    act_.reset();
    act_ = std::make_unique<vyioHeldWaitAct>();
  }
}

}  // namespace heldstart

#include "host/taskdesktop.h"

#include "core/dialogs/qzpreferredjobitem.h"
#include "mfc/icons.h"
#include "mfc/vygetapp.h"
#include "win/module.h"

#include <QFileInfo>
#include <QIcon>
#include <QListWidget>
#include <QMainWindow>
#include <QPainter>
#include <QSplitter>

namespace {

constexpr UINT kAppIconId = 1;

QIcon HostIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(0x1f, 0x4e, 0x8c));
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRect(1, 1, 30, 30), 6, 6);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(14);
  painter.setFont(font);
  painter.drawText(QRect(1, 1, 30, 30), Qt::AlignCenter, QStringLiteral("QZ"));
  return QIcon(pixmap);
}

}  // namespace

vyTaskDesktop::vyTaskDesktop() = default;

vyTaskDesktop::~vyTaskDesktop() {
  if (VYGetApp()->MainFrame() == this) VYGetApp()->SetMainFrame(nullptr);
  for (HMODULE module : modules_) FreeLibrary(module);
}

int vyTaskDesktop::OnCreate(CREATESTRUCT* create) {
  if (CFrameWnd::OnCreate(create) == -1) return -1;
  QMainWindow* window = MainWindow();
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->setWindowTitle(QStringLiteral("Corvell (QZ)"));
  // The program's icon 1 is the application icon of every window.
  vyRegisterIcon(GetModuleHandleA(nullptr), kAppIconId, HostIcon());
  window->setWindowIcon(*LoadIconA(GetModuleHandleA(nullptr), kAppIconId));
  auto* split = new QSplitter(Qt::Vertical, window);
  tasks_ = new QListWidget(split);
  tasks_->setObjectName(QStringLiteral("tasks"));
  report_ = new QListWidget(split);
  report_->setObjectName(QStringLiteral("report"));
  split->setStretchFactor(0, 2);
  split->setStretchFactor(1, 1);
  window->setCentralWidget(split);
  QObject::connect(tasks_, &QListWidget::itemActivated, tasks_, [this](QListWidgetItem* item) {
    RunTask(tasks_->row(item));
  });
  VYGetApp()->SetMainFrame(this);
  auto item = std::make_unique<qzPreferredJobItem>(nullptr);
  jobItem_ = item.get();
  GetStatusBar()->Adopt(std::move(item));
  RefreshPreferredJob();
  return 0;
}

int vyTaskDesktop::LoadTaskComponents(const QStringList& paths) {
  for (const QString& path : paths) {
    HMODULE module = LoadLibraryW(path);
    if (!module) continue;
    auto tasks = reinterpret_cast<vyGetTasksFn>(GetProcAddress(module, "vyGetTasks"));
    int count = 0;
    const vyTaskEntry* entries = tasks ? tasks(&count) : nullptr;
    if (!entries || count <= 0) {
      FreeLibrary(module);
      continue;
    }
    modules_.push_back(module);
    const QString component = QFileInfo(path).completeBaseName();
    for (int at = 0; at < count; ++at) {
      entries_.push_back(entries[at]);
      tasks_->addItem(QStringLiteral("%1: %2").arg(component, QString::fromUtf16(entries[at].name)));
    }
  }
  if (tasks_->count() > 0 && tasks_->currentRow() < 0) tasks_->setCurrentRow(0);
  return static_cast<int>(entries_.size());
}

void vyTaskDesktop::ShowReport(const QStringList& lines) { report_->addItems(lines); }

bool vyTaskDesktop::RunTask(int row) {
  if (row < 0 || static_cast<size_t>(row) >= entries_.size() || !entries_[static_cast<size_t>(row)].run) return false;
  entries_[static_cast<size_t>(row)].run();
  RefreshPreferredJob();
  return true;
}

void vyTaskDesktop::RefreshPreferredJob() {
  if (jobItem_) jobItem_->Refresh();
}

QString vyTaskDesktop::PreferredJobText() const { return jobItem_ ? jobItem_->Text() : QString(); }

BOOL vyTaskDesktop::PreTranslateMessage(MSG* message) {
  // Enter on the task list runs the chosen task.
  if (message->message == WM_KEYDOWN && message->wParam == VK_RETURN && message->hwnd == tasks_) {
    return RunTask(tasks_->currentRow()) ? TRUE : FALSE;
  }
  return FALSE;
}

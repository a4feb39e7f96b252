/*
 * Builds the top frame for a task that runs on its own and finds the icon for the library's
 * windows. The frame is loaded under one module's resources and its status item is made under the
 * host program's, so each step has its own resource switch. The icon search moves from the
 * application's module to the host program, which stays loaded only for the search if it was not
 * already there.
 */
#include "core/dialogs/qztaskframe.h"

#include "core/dialogs/qzframeddlg.h"
#include "core/dialogs/qzpreferredjobitem.h"
#include "mfc/vygetapp.h"
#include "core/suite/qzstartup.h"
#include "win/module.h"

namespace {

constexpr UINT kFrameResource = 1;
constexpr UINT kAppIconId = 1;
const char* const kHostProgram = "QZ.exe";

void LogIconError(const char* text) {
  std::wstring message = QString::fromLatin1(text).toStdWString();
  (void)LogEvent(message.data(), QStringLiteral("QZ.Exe"));
}

}  // namespace

qzTaskFrame::qzTaskFrame() : vyAppFrame(0, 0, 1) {}

int qzTaskFrame::OnCreate(CREATESTRUCT* create) {
  if (vyAppFrame::OnCreate(create) == -1) return -1;
  if (QWidget* window = GetSafeHwnd()) window->setObjectName(QString::fromLatin1(RuntimeClassName()));
  return 0;
}

BOOL qzTaskFrame::PreCreateWindow(CREATESTRUCT& create) { return vyAppFrame::PreCreateWindow(create); }

bool LaunchingTaskFrameFromDesktop() {
  QString strategy;
  vyHostServices* app = VYGetApp();
  // Without an application, a settings store or a stored value, the strategy stays empty and the
  // answer is false.
  if (app && app->HasSettingsStore()) strategy = app->Setting(QStringLiteral("WindowStrategy")).value_or(QString());
  return strategy.contains(QStringLiteral("Framed"), Qt::CaseSensitive);
}

CMDIFrameWndEx* qzCreateNewFrame() {
  auto* frame = new qzTaskFrame;
  {
    const vyResourceSwitch own(qzFieldcoreModule());
    // A failed load returns null and must not be followed by a delete here; callers have to check
    // for it.
    if (!frame->LoadFrame(kFrameResource, qzTaskFrameStyle)) return nullptr;  // the frame deleted itself
  }
  {
    const vyResourceSwitch host(GetModuleHandleA(kHostProgram));
    auto item = std::make_unique<qzPreferredJobItem>(frame->GetStatusBar());
    item->Refresh();
    frame->GetStatusBar()->Adopt(std::move(item));
  }
  return frame;
}

HICON AppIcon(bool hostDirect) {
  if (!hostDirect) {
    if (HICON icon = LoadIconA(AfxGetInstanceHandle(), kAppIconId)) return icon;
  }
  // The host program by its full path in the program folder first, then by
  // name through the module search path (which never searches the current
  // folder).
  HMODULE module = GetModuleHandleA(kHostProgram);
  // GetModuleHandleA takes no reference, so only a module that LoadLibraryW brought in is released
  // below.
  bool loadedHere = false;
  if (!module) {
    const QString path = FindModuleFile(QString::fromLatin1(kHostProgram));
    module = path.isEmpty() ? nullptr : LoadLibraryW(path);
    loadedHere = module != nullptr;
  }
  // A missing module also leaves the icon null, so this case logs both messages.
  if (!module) LogIconError("AppIcon ERROR, Library notLoaded");
  HICON icon = module ? LoadIconA(module, kAppIconId) : nullptr;
  if (loadedHere) FreeLibrary(module);
  if (!icon) LogIconError("AppIcon ERROR, Icon not loaded");
  return icon;
}

// A component whose tasks open framed task windows, for the desktop's tests:
// it lists its tasks (vyListTasks) and runs them through exported entries
// that get the task object:
//   "Sample Entry"  alloc_sample_entry: a task window with no parent
//   "Sample Setup"  alloc_sample_setup: in a new task frame when the host's
//                   window strategy is "Framed", registered with the lookup
//   "Sample Print"  alloc_sample_print: no window; counts the runs
//   "Broken Entry"  alloc_broken_entry: a dialog without a template
// The dialog's template lives only in this component, so a window opens only
// when the entry switched the resource module to the one the host gave.

#include "ccledger/framedtemplates.h"
#include "core/dialogs/qztaskframe.h"
#include "host/vytaskentry.h"
#include "mfc/vytask.h"

#include <QLineEdit>

namespace {

constexpr UINT kSampleDialog = 1;
constexpr UINT kMissingDialog = 77;
constexpr UINT kNameEdit = 1001;
constexpr UINT kNotesEdit = 1002;
constexpr DWORD kTaskFrameStyle = 0x50CF0000;
const QRect kTaskFrameRect(0, 0, 799, 599);

vyDialogTemplate SampleTemplate() {
  vyDialogTemplate dialog;
  dialog.size = QSize(200, 80);
  dialog.style = WS_CHILD | WS_VISIBLE;
  dialog.items = {{1000, vyControlKind::Text, QRect(7, 9, 40, 10), QStringLiteral("Name:"), WS_VISIBLE, QString()},
                  {kNameEdit, vyControlKind::Edit, QRect(50, 7, 140, 12), QString(), WS_VISIBLE | WS_TABSTOP | WS_BORDER, QString()},
                  {kNotesEdit, vyControlKind::Edit, QRect(50, 23, 140, 12), QString(), WS_VISIBLE | WS_TABSTOP | WS_BORDER, QString()},
                  {IDOK, vyControlKind::PushButton, QRect(140, 60, 50, 14), QStringLiteral("&Close"),
                   WS_VISIBLE | WS_TABSTOP, QString()}};
  return dialog;
}

const vyDialogTemplates::Registration kSampleRegistration(kSampleDialog, SampleTemplate());

// Refuses to close while its Notes edit holds "keep"; the Name edit gets the
// first focus; ends its task when its window goes.
class SampleDlg : public ccFramedDialog<vyTask> {
 public:
  static constexpr UINT IDD = kSampleDialog;
  SampleDlg() : ccFramedDialog<vyTask>(IDD) {
    OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) -> LRESULT {
      if (FrameData()) FrameData()->End(0);
      return 0;
    });
  }
  bool CanClose() override { return GetDlgItem(kNotesEdit)->GetWindowText() != QLatin1String("keep"); }
  bool GetMinimumSize(bool& inPixels, QSize& size) const override {
    inPixels = false;
    size = QSize(220, 100);
    return true;
  }
  bool GetWindowID(QString& id) const override {
    id = QStringLiteral("SampleDlg");
    return true;
  }
  HWND GetFirstFocus() override {
    CWnd* name = GetDlgItem(kNameEdit);
    return name ? name->GetSafeHwnd() : nullptr;
  }
  void GetTitle(QString& title) const override { title = FrameData()->Name() + QStringLiteral(" Entry"); }
  // Counted on the dialog's window ("activations"), for the tests.
  void OnFrameActivate() override {
    if (GetSafeHwnd()) GetSafeHwnd()->setProperty("activations", ++activations_);
  }
  // The OK button (and Enter) closes the window as the frame's own Close.
  void OnOK() override { Frame()->Close(true); }
  void OnCancel() override {}

 private:
  int activations_ = 0;
};

class BrokenDlg : public ccFramedDialog<vyTask> {
 public:
  static constexpr UINT IDD = kMissingDialog;
  BrokenDlg() : ccFramedDialog<vyTask>(IDD) {}
};


template <class Dlg>
ccModelessFrame<Dlg, vyTask>* OpenFrame(vyTask* task, HMODULE* resources, CMDIFrameWndEx* parent) {
  const vyResourceSwitch own(resources ? *resources : AfxGetResourceHandle());
  auto* frame = new ccModelessFrame<Dlg, vyTask>(task);
  if (!frame->Create(nullptr, nullptr, kTaskFrameStyle, kTaskFrameRect, parent)) return nullptr;  // it deleted itself
  return frame;
}

int printRuns = 0;

// The sample's tasks are secured by a security id of their own as well.
const vyListedTask kTasks[] = {{3601, u"Sample Entry", u"Sample", "alloc_sample_entry", 1, u"CL0001"},
                               {3602, u"Sample Setup", u"Sample", "alloc_sample_setup", 1, nullptr},
                               {3701, u"Sample Print", u"Sample", "alloc_sample_print", 0, u"CL0001"},
                               {3603, u"Broken Entry", u"Broken", "alloc_broken_entry", 1, nullptr}};

}  // namespace

#define FRAME_EXPORT extern "C" [[gnu::visibility("default")]]

FRAME_EXPORT int vyListTasks(vyTaskSink add, void* context) {
  for (const vyListedTask& task : kTasks) add(context, &task);
  return static_cast<int>(std::size(kTasks));
}

FRAME_EXPORT void alloc_sample_entry(vyTask* task, HMODULE* resources) {
  (void)OpenFrame<SampleDlg>(task, resources, nullptr);
}

FRAME_EXPORT void alloc_sample_setup(vyTask* task, HMODULE* resources) {
  if (!LaunchingTaskFrameFromDesktop()) {
    (void)OpenFrame<SampleDlg>(task, resources, nullptr);
    return;
  }
  auto* taskFrame = static_cast<qzTaskFrame*>(qzCreateNewFrame());
  if (!taskFrame) return;
  if (auto* frame = OpenFrame<SampleDlg>(task, resources, taskFrame)) {
    TaskWindowLookup::Instance()->Insert(task, taskFrame, taskFrame->GetSafeHwnd(), frame, frame->GetSafeHwnd());
  }
  taskFrame->ShowWindow(SW_SHOW);
}

FRAME_EXPORT void alloc_sample_print(vyTask* task) {
  ++printRuns;
  task->End(0);
}

FRAME_EXPORT void alloc_broken_entry(vyTask* task, HMODULE* resources) {
  if (!OpenFrame<BrokenDlg>(task, resources, nullptr)) task->End(3);
}

FRAME_EXPORT int vySamplePrintRuns() { return printRuns; }

/*
 * Opens a task whose window belongs to a COM control and runs the frame around it. The control is
 * created and given its services first; then a frame takes in its window, sizes and titles itself
 * from the control's answers, and listens to its events. A close asked for by the user is put to
 * the control first, while one asked for by the control goes straight through. The control's
 * window is only lent to the frame, so a close takes it out again before the base class handles
 * the message.
 */
#include "host/controltask.h"

#include "com/bstr.h"
#include "com/errorinfo.h"
#include "com/runtime.h"
#include "core/contacts/windowplacement.h"
#include "core/dialogs/qzpreferredjobitem.h"
#include "core/suite/qzsuitemanager.h"
#include "host/vytaskentry.h"
#include "mfc/dialogowner.h"
#include "mfc/dlgtemplate.h"
#include "suite/vyAuthInterfaces.h"
#include "suite/vyDataConnection.h"
#include "vyDataAccess.h"

#include <QMainWindow>
#include <QMessageBox>

namespace {

constexpr UINT kFrameResource = 1;
// The unit of a control's preferred size that means dialog units (else pixels).
constexpr long kDialogUnits = 1;

// Builds the reason shown to the user: the description in the thread's COM error object followed
// by the code, or the code alone when there is no description. E_FAIL reads 0x80004005.
QString Why(HRESULT hr) {
  CComPtr<IErrorInfo> error;
  CComBSTR text;
  if (GetErrorInfo(0, &error) == S_OK && error) (void)error->GetDescription(&text);
  const QString code = QStringLiteral("0x%1").arg(static_cast<quint32>(hr), 8, 16, QLatin1Char('0'));
  return text.Length() > 0 ? QStringLiteral("%1 (%2)").arg(text.ToQString(), code) : code;
}

// Hands the control the suite's services it asks for, as the host holds
// them: the first failure.
HRESULT SupplyServices(IUnknown* control) {
  // The control is queried for each interface in turn and one it lacks is skipped, so a control
  // that needs no service succeeds.
  if (CComQIPtr<vyFactoryManager::IRequireFactoryManager> needs(control); needs) {
    CComQIPtr<IFactoryManager> manager(qzVYOrmoSuiteManager::GetFactory().p);
    if (!manager) return E_FAIL;
    if (const HRESULT hr = needs->SetFactoryManager(manager); FAILED(hr)) return hr;
  }
  if (CComQIPtr<vyAuthInterfaces::IRequireSecurity> needs(control); needs) {
    // The suite's object services may hold no security object: none is handed over.
    CComPtr<ISecurity> security;
    if (const HRESULT hr = qzVYOrmoSuiteManager::GetSecurityManager(security); FAILED(hr)) return hr;
    if (security) {
      if (const HRESULT hr = needs->SetSecurityManager(security); FAILED(hr)) return hr;
    }
  }
  if (CComQIPtr<vyDataConnection::IRequireDataConnection> needs(control); needs) {
    CComPtr<IDataConnection> connection;
    if (const HRESULT hr = qzVYOrmoSuiteManager::GetDataConnection(connection); FAILED(hr)) return hr;
    if (const HRESULT hr = needs->put_DataConnection(connection); FAILED(hr)) return hr;
  }
  return S_OK;
}

// The control of a ProgID (or a class id in braces) with the services it needs.
HRESULT MakeControl(const char* progId, CComPtr<IUnknown>& control) {
  CLSID clsid{};
  const QString name = QString::fromLatin1(progId);
  HRESULT hr = CLSIDFromString(reinterpret_cast<const OLECHAR*>(name.utf16()), &clsid);
  if (SUCCEEDED(hr)) {
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IIDOf<IUnknown>, reinterpret_cast<void**>(&control));
  }
  // A creation that reports success but gives no object counts as a failure, since the steps after
  // it need one.
  if (SUCCEEDED(hr) && !control) hr = E_FAIL;
  if (SUCCEEDED(hr)) hr = SupplyServices(control);
  return hr;
}

}  // namespace

bool vyControlTaskFrame::Open(const vyTaskEntry& task, CWnd* owner) {
  const QString name = task.name ? QString::fromUtf16(task.name) : QString();
  CComPtr<IUnknown> control;
  HRESULT hr = task.control ? MakeControl(task.control, control) : E_INVALIDARG;
  if (SUCCEEDED(hr)) {
    // The frame owns itself: it goes with its window (also when the window
    // cannot be made).
    auto* frame = new vyControlTaskFrame(control);
    if (!frame->LoadFrame(kFrameResource, qzTaskFrameStyle)) {
      hr = E_FAIL;
    } else if (!frame->Show()) {
      // The window exists by now, so it has to be destroyed here; the frame goes with it.
      frame->DestroyWindow();
      hr = E_FAIL;
    } else {
      return true;
    }
  }
  QMessageBox::warning(owner ? owner->GetSafeHwnd() : nullptr, name,
                       QStringLiteral("The task \"%1\" cannot be opened: its window could not be made.\n\n%2")
                           .arg(name, Why(hr)));
  return false;
}

vyControlTaskFrame::vyControlTaskFrame(IUnknown* control) : control_(control) {
  // A control without IQueryUIControl leaves queries_ null; Show() then fails and Open() tells the
  // user.
  if (control_) (void)control_->QueryInterface(IIDOf<IQueryUIControl>, reinterpret_cast<void**>(&queries_));
  OnMessage(qzWM_RESTORESHOWSTATE, [this](WPARAM command, LPARAM) -> LRESULT {
    ShowWindow(static_cast<int>(command));
    return 0;
  });
}

vyControlTaskFrame::~vyControlTaskFrame() {
  // Covers a frame that is destroyed without a WM_CLOSE, as when Show() fails. After a close the
  // control's window is already released, and the second release does nothing.
  events_.Disconnect();
  ReleaseControlWindow();
}

bool vyControlTaskFrame::Show() {
  HWND window = nullptr;
  if (!queries_ || FAILED(queries_->get_Window(&window)) || !window) return false;
  controlWindow_ = window;
  // QMainWindow owns its central widget and would delete it with itself, which is why
  // ReleaseControlWindow() must take it out again.
  MainWindow()->setCentralWidget(window);
  auto item = std::make_unique<qzPreferredJobItem>(GetStatusBar());
  item->Refresh();
  GetStatusBar()->Adopt(std::move(item));
  (void)events_.Connect(control_, [this](DISPID id, const DISPPARAMS& params) { OnControlEvent(id, params); });
  ApplyPreferredSize();
  ApplyCaption();
  BSTR name = nullptr;
  VARIANT_BOOL use = VARIANT_FALSE;
  // A placement needs both the control's consent and a name that is not empty; otherwise the frame
  // is simply shown at the size set above.
  if (SUCCEEDED(queries_->get_PlacementName(&name, &use)) && use == VARIANT_TRUE && SysStringLen(name) > 0) {
    // Put back where the user left it, else centred; shown either way.
    placement_ = std::make_unique<CWindowPlacement>(GetSafeHwnd(), QStringFromBSTR(name).toUtf8().constData(), true);
  } else {
    ShowWindow(SW_SHOWNORMAL);
  }
  SysFreeString(name);
  // In front of the program's windows; the keyboard it gets from the window
  // manager as it maps it, as every window just shown does.
  MainWindow()->raise();
  vyAskForTheKeyboard(MainWindow());
  return true;
}

void vyControlTaskFrame::ApplyPreferredSize() {
  long unit = 0;
  long width = 0;
  long height = 0;
  VARIANT_BOOL valid = VARIANT_FALSE;
  if (FAILED(queries_->get_PreferredSize(&unit, &width, &height, &valid)) || valid != VARIANT_TRUE) return;
  QSize size(static_cast<int>(width), static_cast<int>(height));
  if (unit == kDialogUnits) size = vyMapDialogRect(QRect(QPoint(0, 0), size)).size();
  VARIANT_BOOL resizable = VARIANT_TRUE;
  (void)queries_->get_Resizable(&resizable);
  // For a resizable window the preferred size is the lower limit, for a fixed one it is the only
  // size. The preset value makes a control resizable when it gives no answer.
  if (resizable == VARIANT_TRUE) {
    controlWindow_->setMinimumSize(size);
  } else {
    controlWindow_->setFixedSize(size);
  }
  MainWindow()->adjustSize();
}

void vyControlTaskFrame::ApplyCaption() {
  BSTR caption = nullptr;
  if (SUCCEEDED(queries_->get_Caption(&caption))) SetWindowText(QStringFromBSTR(caption));
  SysFreeString(caption);
}

void vyControlTaskFrame::OnControlEvent(DISPID id, const DISPPARAMS& params) {
  switch (id) {
    case kAxEventResult:
      CloseAsAsked();
      break;
    case kAxEventResize:
      if (controlWindow_) {
        const QSize client(static_cast<int>(vyAxControlEvents::LongArgument(params, 0)),
                           static_cast<int>(vyAxControlEvents::LongArgument(params, 1)));
        // What the frame adds around the control is kept: with a frame of 820x640 around a control
        // of 800x560, a request for 900x600 makes the frame 920x680.
        MainWindow()->resize(MainWindow()->size() - controlWindow_->size() + client);
      }
      break;
    case kAxEventCaption:
      ApplyCaption();
      break;
    case kAxEventErrorObject:
      if (vyAxControlEvents::IsErrorObject(params, 0)) CloseAsAsked();
      break;
    default:
      break;
  }
}

void vyControlTaskFrame::CloseAsAsked() {
  askBeforeClosing_ = false;
  // Posted rather than sent, so that the control's event call can return before its window is
  // taken out and the events are disconnected.
  PostMessage(WM_CLOSE);
}

// The control says whether its window may close; a failing answer is yes.
bool vyControlTaskFrame::ControlMayClose() const {
  VARIANT_BOOL mayClose = VARIANT_TRUE;
  return !queries_ || FAILED(queries_->get_MayClose(&mayClose)) || mayClose == VARIANT_TRUE;
}

LRESULT vyControlTaskFrame::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_QUERYENDSESSION) {
    // The answer is kept, so that a WM_CLOSE after an agreed end does not ask the control a second
    // time.
    SetEndAgreed(!askBeforeClosing_ || ControlMayClose());
    return EndAgreed() ? TRUE : FALSE;
  }
  if (message == WM_CLOSE) {
    // Refusing comes before anything is torn down, so the frame stays fully usable.
    if (askBeforeClosing_ && !EndAgreed() && !ControlMayClose()) return 0;
    placement_.reset();  // remembers where the frame was
    events_.Disconnect();
    ReleaseControlWindow();
  }
  return qzTaskFrame::DefWindowProc(message, wParam, lParam);
}

void vyControlTaskFrame::ReleaseControlWindow() {
  // The pointer is null once the window was released, or when the control has deleted it itself.
  if (!controlWindow_) return;
  if (QMainWindow* window = MainWindow(); window && window->centralWidget() == controlWindow_) {
    (void)window->takeCentralWidget();
  }
  controlWindow_->hide();
  controlWindow_->setParent(nullptr);
  controlWindow_.clear();
}

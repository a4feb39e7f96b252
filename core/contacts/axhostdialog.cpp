/*
 * Runs a modal dialog around a control that lives in its own window and steers the dialog from
 * inside. The constructor looks up the control's query interface and registers the message
 * handlers; DoModal starts the loop, and OnInitDialog builds the host widget, connects the events
 * and applies size, placement and caption. From then on control events change the size or caption,
 * or store a result and post WM_CLOSE. The outcome travels in m_nResult, which DoModal returns, so
 * each way of ending must set it first if the default IDOK is not meant.
 */
#include "core/contacts/axhostdialog.h"

#include "com/atlbase.h"
#include "com/connpt.h"
#include "com/variant.h"
#include "mfc/vygetapp.h"

#include <QDialog>
#include <QVBoxLayout>

CAxHostBase::CAxHostBase(IUnknown* control, CWnd* parent, const char* placementPrefix, int)
    : FramedStrategyModalDialog(0, parent), m_pParent(parent), m_control(control) {
  m_sPlacementName = placementPrefix ? QString::fromUtf8(placementPrefix) : QString();
  // The query interface is optional: without it m_queries stays null and each later query falls
  // back to a default.
  if (m_control) (void)m_control->QueryInterface(IIDOf<IQueryUIControl>, reinterpret_cast<void**>(&m_queries));
  ApplyResizable();
  OnMessage(WM_CLOSE, [this](WPARAM, LPARAM) -> LRESULT {
    // A control that gives no answer lets the dialog close. Once it has sent a result or an error
    // the flag is off, and it is not asked again.
    if (m_bAskBeforeClosing && !Asks(&IQueryUIControl::get_MayClose, true)) return 0;
    CloseDialog();
    return 0;
  });
  OnMessage(WM_SIZE, [this](WPARAM, LPARAM size) -> LRESULT {
    if (m_host && m_host->GetSafeHwnd()) {
      // The low word is the width and the high word the height: 0x01900258 gives 600 by 400.
      m_host->MoveWindow(0, 0, static_cast<int>(size & 0xFFFF), static_cast<int>((size >> 16) & 0xFFFF));
      m_host->Invalidate();
    }
    return 0;
  });
  OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) -> LRESULT {
    m_pPlacement.reset();  // saves the placement
    // The control's window belongs to the control: it leaves with it.
    if (QWidget* control = ControlWindow()) {
      control->hide();
      // Qt deletes child widgets together with their parent, so the control's window is detached
      // before the host goes.
      control->setParent(nullptr);
    }
    return 0;
  });
  OnMessage(qzWM_RESTORESHOWSTATE, [this](WPARAM command, LPARAM) -> LRESULT {
    ShowWithCommand(static_cast<int>(command));
    return 0;
  });
  OnMessage(WM_MOUSEWHEEL, [this](WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (CWnd* window = CWnd::FromHandle(ControlWindow())) window->SendMessage(WM_MOUSEWHEEL, wParam, lParam);
    return 1;
  });
  OnMessage(WM_HELP, [this](WPARAM wParam, LPARAM lParam) -> LRESULT {
    CWnd* window = CWnd::FromHandle(ControlWindow());
    return window ? window->SendMessage(WM_HELP, wParam, lParam) : 1;
  });
}

CAxHostBase::~CAxHostBase() = default;

// Whether the control answers a yes/no query with VARIANT_TRUE; without the
// query interface, or when the call fails, the given default.
bool CAxHostBase::Asks(HRESULT (IQueryUIControl::*query)(VARIANT_BOOL*), bool whenNoAnswer) const {
  if (!m_queries) return whenNoAnswer;
  VARIANT_BOOL answer = VARIANT_FALSE;
  if (FAILED((m_queries.p->*query)(&answer))) return whenNoAnswer;
  // Only VARIANT_TRUE, which is -1, counts as yes; a control that answers 1 is taken to say no.
  return answer == VARIANT_TRUE;
}

// Asks the control afresh on each call and yields null when there is no query interface or the
// call fails, so callers must check the result.
HWND CAxHostBase::ControlWindow() const {
  HWND window = nullptr;
  if (m_queries && FAILED(m_queries->get_Window(&window))) window = nullptr;
  return window;
}

CWnd* CAxHostBase::HostWindow() const { return m_host.get(); }

// Runs in the constructor to settle the template style before the window is made, and again in
// OnInitDialog, when there is a dialog to take the size grip. It only ever adds the thick frame,
// so a control that later says no does not lose it.
void CAxHostBase::ApplyResizable() {
  VARIANT_BOOL resizable = VARIANT_FALSE;
  if (m_queries && SUCCEEDED(m_queries->get_Resizable(&resizable)) && resizable == VARIANT_TRUE) {
    m_dwTemplateStyle = (m_dwTemplateStyle & ~DS_MODALFRAME) | WS_THICKFRAME;
  }
  if (QDialog* window = Dialog()) window->setSizeGripEnabled(m_dwTemplateStyle & WS_THICKFRAME);
}

INT_PTR CAxHostBase::DoModal() {
  m_nMode = 1;
  // The template carries no size of its own; the control's preferred size is applied in
  // OnInitDialog.
  vyDialogTemplate empty;
  empty.size = QSize(0, 0);
  empty.style = m_dwTemplateStyle;
  CWnd* parent = m_pParent ? m_pParent : VYGetApp()->MainFrame();
  InitModalIndirect(empty, parent);
  (void)FramedStrategyModalDialog::DoModal();
  return m_nResult;
}

BOOL CAxHostBase::OnInitDialog() {
  FramedStrategyModalDialog::OnInitDialog();
  QDialog* window = Dialog();
  auto* host = new QWidget(window);
  host->setObjectName(QStringLiteral("AtlAxWin140"));
  host->setProperty("vyCtrlId", qzAxHostChildId);
  host->setGeometry(window->rect());
  host->show();
  m_host = std::make_unique<CWnd>();
  m_host->Attach(host);
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  // Adding the window to the layout makes it a child of the host, and the zero margins let it fill
  // the host.
  if (HWND control = ControlWindow()) layout->addWidget(control);
  (void)m_events.Connect(m_control, [this](DISPID id, const DISPPARAMS& params) { OnControlEvent(id, params); });
  if (m_hIcon) SendMessage(WM_SETICON, ICON_BIG, AsLParam(m_hIcon));
  ApplyResizable();
  // Comes before the placement is created, so that a remembered position is not overwritten by the
  // move to 0,0.
  ApplyPreferredSize(true);
  BSTR name = nullptr;
  VARIANT_BOOL use = VARIANT_FALSE;
  if (m_queries && SUCCEEDED(m_queries->get_PlacementName(&name, &use)) && use == VARIANT_TRUE) {
    // A prefix "Pick" and a control name "List" give "Pick:List"; with no prefix the name stands
    // alone, and a prefix alone is enough to have a placement.
    if (!m_sPlacementName.isEmpty()) m_sPlacementName += QStringLiteral(":");
    m_sPlacementName += QStringFromBSTR(name);
  }
  // Freed outside the condition because the control may return a name and still say not to use it;
  // null is allowed here.
  SysFreeString(name);
  if (!m_sPlacementName.isEmpty()) {
    m_pPlacement = std::make_unique<CWindowPlacement>(window, m_sPlacementName.toUtf8().constData(),
                                                      m_bRestorePlacement);
  } else {
    CenterWindow();  // over the window it was opened from, not at the screen's corner
  }
  ApplyCaption();
  // Posted rather than sent, so the dialog is shown once messages are being handled, after this
  // set-up has finished.
  if (!m_pPlacement || !m_bRestorePlacement) PostMessage(qzWM_RESTORESHOWSTATE, SW_SHOWNORMAL);
  return TRUE;
}

// Needs an existing dialog. A size in dialog units is mapped to pixels and the frame is added: 400
// by 200 pixels with a 16 by 39 frame gives 416 by 239. Other units are taken as they are.
void CAxHostBase::ApplyPreferredSize(bool move) {
  long unit = 0;
  long width = 0;
  long height = 0;
  VARIANT_BOOL valid = VARIANT_FALSE;
  if (!m_queries || FAILED(m_queries->get_PreferredSize(&unit, &width, &height, &valid)) || valid != VARIANT_TRUE) {
    return;
  }
  QDialog* window = Dialog();
  if (unit == qzPreferredSizeInDialogUnits) {
    const QRect pixels = vyMapDialogRect(QRect(0, 0, static_cast<int>(width), static_cast<int>(height)));
    const QSize frame = window->frameGeometry().size() - window->size();
    m_nMinWidth = pixels.width() + frame.width();
    m_nMinHeight = pixels.height() + frame.height();
  } else {
    m_nMinWidth = static_cast<int>(width);
    m_nMinHeight = static_cast<int>(height);
  }
  // Two zeros mean no preference and leave the window alone; a single zero still applies the other
  // dimension.
  if (m_nMinWidth == 0 && m_nMinHeight == 0) return;
  window->setMinimumSize(m_nMinWidth, m_nMinHeight);
  if (move) window->setGeometry(0, 0, m_nMinWidth, m_nMinHeight);
}

// A failed query keeps the present title; the returned string belongs to this method, which frees
// it.
void CAxHostBase::ApplyCaption() {
  BSTR caption = nullptr;
  if (m_queries && SUCCEEDED(m_queries->get_Caption(&caption))) SetWindowText(QStringFromBSTR(caption));
  SysFreeString(caption);
}

void CAxHostBase::ShowWithCommand(int command) {
  BringWindowToTop();
  ShowWindow(command);
  // The control is told last, when the show command has already been carried out.
  if (CWnd* control = CWnd::FromHandle(ControlWindow())) control->SendMessage(qzWM_CONTROLSHOWN);
}

void CAxHostBase::CloseDialog() { EndDialog(m_nResult); }

void CAxHostBase::OnCancel() {
  // Unlike closing, cancelling needs an explicit yes: a control that cannot answer keeps the
  // dialog open.
  if (!Asks(&IQueryUIControl::get_MayCancel, false)) return;
  m_nResult = IDCANCEL;
  EndDialog(IDCANCEL);
}

void CAxHostBase::OnControlEvent(DISPID id, const DISPPARAMS& params) {
  switch (id) {
    case kAxEventResult:
      m_nResult = static_cast<int>(vyAxControlEvents::LongArgument(params, 0));
      m_bAskBeforeClosing = false;
      // Posting lets the control's event call return before the dialog starts to close.
      PostMessage(WM_CLOSE);
      break;
    case kAxEventResize: {
      QWidget* control = ControlWindow();
      QDialog* window = Dialog();
      if (!control || !window) break;
      // Renews the minimum first, since Qt does not let resize go below it.
      ApplyPreferredSize(false);
      // The event gives the size of the control, so what the dialog has beyond it is added: a 620
      // wide dialog around a 600 wide control, asked for 500, becomes 520.
      const int width =
          static_cast<int>(vyAxControlEvents::LongArgument(params, 0)) + (window->width() - control->width());
      const int height =
          static_cast<int>(vyAxControlEvents::LongArgument(params, 1)) + (window->height() - control->height());
      window->resize(width, height);
      break;
    }
    case kAxEventCaption:
      if (GetSafeHwnd()) ApplyCaption();
      break;
    case kAxEventErrorObject:
      // An argument that is not an error object leaves the dialog open; a real one ends it as
      // cancelled, without asking the control.
      if (vyAxControlEvents::IsErrorObject(params, 0)) {
        m_nResult = IDCANCEL;
        m_bAskBeforeClosing = false;
        PostMessage(WM_CLOSE);
      }
      break;
    default:
      break;
  }
}

// The modal dialog that hosts an outside control (the address book's pickers
// and set-up forms): one host child window fills the dialog and holds the
// control's window; the control decides caption, size, resizing, closing
// and cancelling through IQueryUIControl and the events of
// _IAxControlUIEvents.  A control with a placement name gets its window
// position remembered (CWindowPlacement).
#pragma once

#include "com/bstr.h"
#include "com/connpt.h"
#include "com/dispatch.h"
#include "com/ptr.h"
#include "core/contacts/windowplacement.h"
#include "mfc/afxframe.h"
#include "mfc/icons.h"
#include "suite/vyAxControlEvents.h"
#include "suite/vyAxControlUI.h"

// The host's private messages and the one its control gets once shown.
constexpr UINT qzWM_REPAIRFOCUS = 0x1B39;
constexpr UINT qzWM_REMEMBERFOCUS = 0x8264;
constexpr UINT qzWM_CONTROLSHOWN = 0x0401;
constexpr int qzAxHostChildId = 1;
constexpr long qzPreferredSizeInDialogUnits = 1;
constexpr DWORD qzAxTemplateStyle = 0x02C82080;

class CAxHostBase : public FramedStrategyModalDialog {
 public:
  CAxHostBase(IUnknown* control, CWnd* parent, const char* placementPrefix, int);
  ~CAxHostBase() override;

  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void OnCancel() override;
  // Ends the modal loop with the result member.
  void CloseDialog();
  void OnControlEvent(DISPID id, const DISPPARAMS& params);

  DWORD TemplateStyle() const { return m_dwTemplateStyle; }
  int Mode() const { return m_nMode; }
  int ResultValue() const { return m_nResult; }
  const QString& PlacementName() const { return m_sPlacementName; }
  CWnd* HostWindow() const;
  QSize MinimumSize() const { return {m_nMinWidth, m_nMinHeight}; }

  HICON m_hIcon = nullptr;
  bool m_bRestorePlacement = true;

 private:
  void ApplyResizable();
  void ApplyPreferredSize(bool move);
  void ApplyCaption();
  void ShowWithCommand(int command);
  bool Asks(HRESULT (IQueryUIControl::*query)(VARIANT_BOOL*), bool whenNoAnswer) const;
  HWND ControlWindow() const;

  DWORD m_dwTemplateStyle = qzAxTemplateStyle;
  CWnd* m_pParent;
  int m_nMode = 0;
  CComPtr<IUnknown> m_control;
  CComPtr<IQueryUIControl> m_queries;
  vyAxControlEvents m_events;
  std::unique_ptr<CWnd> m_host;
  int m_nMinWidth = 0;
  int m_nMinHeight = 0;
  std::unique_ptr<CWindowPlacement> m_pPlacement;
  QString m_sPlacementName;
  bool m_bAskBeforeClosing = true;
  int m_nResult = IDOK;
};

struct CEmptyNotificationHandler {};

template <class Handler, class Base>
class CAxDialogWndT : public CAxHostBase {
 public:
  using CAxHostBase::CAxHostBase;
};

// CCorrespondenceLogEntry: the correspondence-log window as a control that
// a host embeds.  Its window (a surrogate widget) holds the log window; the
// host asks it through IQueryUIControl and hears its events: DISPID 1 with 8
// when the log window asks to be closed, DISPID 4 with an error object when
// the suite aborts.  The host hands it the factory manager, the security
// object and the data connection before it shows the window.
#pragma once

#include "business/framework/ServiceImpl.h"
#include "CMultiDispatch.h"
#include "com/atlbase.h"
#include "com/connpt.h"
#include "core/suite/qzsuitemanager.h"
#include "corrlog/view/Letterview_i.h"
#include "corrlog/view/LogWindow.h"
#include "dataaccess/framework/ConnectionSupport.h"
#include "mfc/keysrest.h"
#include "mfc/vygetapp.h"
#include "mfc/vytask.h"
#include "suite/vyAxControlUI.h"
#include "vyComErrorImpl.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class CCorrespondenceLogEntry;

// The log window inside the control: the control's services, its factory
// manager made the process's while the window lives, Cancel ignored, and
// Close told to the host.
template <class T>
class CCorrespondenceLogEntryDlg : public CCorrespondenceLogEntryDlgBase {
 public:
  CCorrespondenceLogEntryDlg(T* control, CWnd* parent, vyTask& task)
      : CCorrespondenceLogEntryDlgBase(parent, task), control_(control) {}
  ~CCorrespondenceLogEntryDlg() override;

  BOOL OnInitDialog() override;
  void OnCancel() override {}
  void OnClose() override {
    if (CanClose()) {
      control_->FireCloseRequest();
    } else {
      vyKeysRest::GiveBack(GetSafeHwnd());  // kept open: the keys go back off the Close button
    }
  }
  vyFactoryManager::IFactoryManager* GetFactoryManager() override {
    if (!manager_) manager_ = control_->GetFactoryManager();
    return manager_;
  }
  vyDataConnection::IDataConnection* GetDataConnection() override {
    if (!connection_) connection_ = control_->DataConnection();
    return connection_;
  }
  vyAuthInterfaces::ISecurity* GetSecurity() override { return control_->GetSecurityManager(); }

 private:
  T* control_;
  CComPtr<vyFactoryManager::IFactoryManager> manager_;
  CComPtr<vyDataConnection::IDataConnection> connection_;
  bool factoryInstalled_ = false;
};

using CCorrespondenceLogEntryEventsPoint = IConnectionPointImpl<CCorrespondenceLogEntry, &DIID__IAxControlUIEvents>;

class CCorrespondenceLogEntry
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CCorrespondenceLogEntry, &CLSID_CorrespondenceLogEntry>,
      public CDualInterface<ICorrespondenceLogEntry>,
      public ISupportErrorInfo,
      public vyLogComErrorImpl<CCorrespondenceLogEntry>,
      public IRequireFactoryManagerImpl<CCorrespondenceLogEntry>,
      public IRequireSecurityImpl<CCorrespondenceLogEntry>,
      public IRequireDataConnectionImpl<CCorrespondenceLogEntry, NoOp_DataConnectionPolicies<CCorrespondenceLogEntry>>,
      public IQueryUIControl,
      public IConnectionPointContainerImpl<CCorrespondenceLogEntry, CCorrespondenceLogEntryEventsPoint>,
      public CCorrespondenceLogEntryEventsPoint {
 public:
  using Window = CCorrespondenceLogEntryDlg<CCorrespondenceLogEntry>;
  static constexpr char kEventLogSource[] = "Brackwater.Corvell.CorrespondenceLogEntry";
  // The event the control fires when the log window asks to be closed.
  static constexpr long kCloseRequest = 8;

  VY_COM_INTERFACES(CCorrespondenceLogEntry, VY_COM_ENTRY(ICorrespondenceLogEntry),
                    VY_COM_ENTRY2(IDispatch, ICorrespondenceLogEntry), VY_COM_ENTRY(ISupportErrorInfo),
                    VY_COM_ENTRY(IConnectionPointContainer), VY_COM_ENTRY(vyDataConnection::IRequireDataConnection),
                    VY_COM_ENTRY(vyFactoryManager::IRequireFactoryManager),
                    VY_COM_ENTRY(vyAuthInterfaces::IRequireSecurity), VY_COM_ENTRY(IQueryUIControl))
  VY_MULTI_DISPATCH_ONLY(CCorrespondenceLogEntry, ICorrespondenceLogEntry, vyDataConnection::IRequireDataConnection,
                         vyFactoryManager::IRequireFactoryManager, vyAuthInterfaces::IRequireSecurity)
  VY_SUPPORTS_ERROR_INFO_FOR(ICorrespondenceLogEntry)

  CCorrespondenceLogEntry();
  ~CCorrespondenceLogEntry() override;
  static QString GetRegistryScript();
  bool CanChangeDataConnection() const { return true; }

  // IQueryUIControl
  HRESULT get_MayClose(VARIANT_BOOL* mayClose) override;
  HRESULT get_Resizable(VARIANT_BOOL* resizable) override;
  HRESULT get_PlacementName(BSTR* name, VARIANT_BOOL* use) override;
  HRESULT get_PreferredSize(long* unit, long* width, long* height, VARIANT_BOOL* valid) override;
  HRESULT get_Caption(BSTR* caption) override;
  // The control's window, made with the log window in it on first use.
  HRESULT get_Window(HWND* window) override;
  HRESULT get_MayCancel(VARIANT_BOOL* mayCancel) override;

  // Tells the host that the log window asks to be closed.
  void FireCloseRequest();
  // Hands the host an error object (the suite aborted).
  void FireError(IUnknown* error);
  Window* HostedWindow() const { return window_.get(); }

 private:
  void Fire(DISPID id, const CComVariant& argument);

  vyTask task_;
  // The control's window; a host that embeds it may end it with its own.
  QPointer<QWidget> surrogate_;
  CWnd surrogateWnd_;
  std::unique_ptr<Window> window_;
};

// The live log-window controls of the process, oldest first: an abort of
// the suite goes to the first.
const std::vector<CCorrespondenceLogEntry*>& LiveLogWindowControls();

template <class T>
CCorrespondenceLogEntryDlg<T>::~CCorrespondenceLogEntryDlg() {
  if (factoryInstalled_) qzVYOrmoSuiteManager::DeleteFactory();
}

template <class T>
BOOL CCorrespondenceLogEntryDlg<T>::OnInitDialog() {
  vyWaitCursor wait;
  CComPtr<vyFactoryManager::IFactoryManager> manager(GetFactoryManager());
  qzVYOrmoSuiteManager::SetFactoryManager(manager);
  factoryInstalled_ = true;
  return CCorrespondenceLogEntryDlgBase::OnInitDialog();
}

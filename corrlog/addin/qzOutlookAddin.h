// The add-in Outlook loads: the "QZ Correspondence Log" bar on every item
// window, and mail logged through the sinks that follow Outlook's windows
// and items.  Word reaches it through Outlook's COM add-ins when Word edits
// Outlook's mail.
#pragma once

#include "Letterhook_i.h"
#include "qzApplicationAddin.h"
#include "qzOutlookSinks.h"

#include "com/atlbase.h"
#include "office/outlook.h"

#include <memory>
#include <vector>

struct IqzOutlookAddin : IDispatch {
  virtual HRESULT DoClickButton() = 0;
  virtual HRESULT DoChangeCombo() = 0;
};
template <> inline constexpr IID IIDOf<IqzOutlookAddin> = MakeGuid("859F999B-7C3C-45E3-B822-F7C9217C9713");
VY_DISPATCH_TABLE(IqzOutlookAddin, DispMethod<&IqzOutlookAddin::DoClickButton>("DoClickButton", 1),
                  DispMethod<&IqzOutlookAddin::DoChangeCombo>("DoChangeCombo", 2))

struct IqzAddinUtils : IDispatch {
  virtual HRESULT GetCorrLogObject(IUnknown** corrLog) = 0;
  virtual HRESULT GetProcessID(ULONG* processId) = 0;
};
template <> inline constexpr IID IIDOf<IqzAddinUtils> = MakeGuid("83CBC4D0-7D8B-4DA5-B797-57B8314607AF");
VY_DISPATCH_TABLE(IqzAddinUtils, DispMethod<&IqzAddinUtils::GetCorrLogObject>("GetCorrLogObject", 1),
                  DispMethod<&IqzAddinUtils::GetProcessID>("GetProcessID", 2))

inline constexpr char kAddinProgId[] = "Brackwater.Letterhook.qzAddin";
inline constexpr char kLogProperty[] = "VYLogID";
inline constexpr char kMsgSavedField[] = "qzMsgSaved";
inline constexpr long kMailEntryType = 2;

// Whether `item` is mail (class 43); `mail` receives it then.
bool IsMailItem(IDispatch* item, outlook::_MailItem** mail);
// Voice and fax messages are never logged.
bool IsVoiceOrFax(outlook::_MailItem* mail);
// One numeric field of a mail's "VYLogID": read as a Boolean when `value`
// asks VT_BOOL, else as a 4-byte integer; left as it is without the
// property.  A text request, or writing with type text, is refused.
HRESULT ReadMessageProperty(outlook::UserProperties* properties, const char* name, VARIANT* value);
HRESULT WriteMessageProperty(outlook::UserProperties* properties, const char* name, const VARIANT& value, long type);

class qzOutlookAddin : public CComObjectRootEx<CComSingleThreadModel>,
                       public CComCoClass<qzOutlookAddin, &CLSID_qzOutlookAddin>,
                       public ISupportErrorInfo,
                       public IDispatchImpl<IqzOutlookAddin>,
                       public qzApplicationAddin,
                       public IDispatchImpl<IqzAddinUtils>,
                       public qzOutlookUtility {
 public:
  static QString GetRegistryScript();
  VY_COM_INTERFACES(qzOutlookAddin, VY_COM_ENTRY(IqzOutlookAddin), VY_COM_ENTRY2(IDispatch, IqzOutlookAddin),
                    VY_COM_ENTRY(IqzAddinUtils), VY_COM_ENTRY(ISupportErrorInfo))

  qzOutlookAddin();
  ~qzOutlookAddin() override;

  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override {
    return iid == IIDOf<IqzOutlookAddin> ? S_OK : S_FALSE;
  }
  // IqzOutlookAddin
  HRESULT DoClickButton() override;
  HRESULT DoChangeCombo() override;
  // IqzAddinUtils
  HRESULT GetCorrLogObject(IUnknown** corrLog) override;
  HRESULT GetProcessID(ULONG* processId) override;

  HRESULT OnConnection(IDispatch* application) override;
  HRESULT OnDisconnection() override;
  HRESULT _GetCommandBars(office::CommandBars** bars) override;
  double _GetHostVersion() override { return version_; }

  void OnNewExplorer(outlook::_Explorer* explorer);
  void OnNewInspector(outlook::_Inspector* inspector);
  void OnClickButton();
  void OnChangeCombo(office::CommandBarControl* combo);
  bool _IsSavedMessage(outlook::_MailItem* mail);
  // Takes the bars out of Outlook when the add-in is unregistered.
  void Uninstall();

  // For the sinks.
  IqzCorrLog* CorrLog() const { return corrLog_; }
  bool LoggedIn() const { return loggedIn_; }
  outlook::_Application* Application() const { return application_; }
  bool StartedWithInspector() const { return startedWithInspector_; }
  void SetReplyLogID(long logID) { replyLogID_ = logID; }
  // The item sink of `mail`, found or made, with one more use.
  qzOutlookItemSink* HoldItemSink(outlook::_MailItem* mail);
  qzOutlookItemSink* FindItemSink(outlook::_MailItem* mail);
  void RemoveItemSink(qzOutlookItemSink* sink);
  void RemoveExplorerSink(qzOutlookExplorer* sink);
  void RemoveInspectorSink(qzOutlookInspectorSink* sink);
  qzOutlookInspectorSink* InspectorSinkOf(outlook::_Inspector* inspector);
  const std::vector<std::unique_ptr<qzOutlookInspectorSink>>& InspectorSinks() const { return inspectorSinks_; }
  const std::vector<std::unique_ptr<qzOutlookItemSink>>& ItemSinks() const { return itemSinks_; }

 private:
  CComPtr<office::CommandBarControl> JobComboOf(outlook::_Inspector* inspector);
  CComPtr<outlook::_Inspector> ActiveInspector();
  // The sink of the mail `inspector` shows (made when `make`); null, after
  // message 1724 for an item that is not mail or is a saved log copy, when
  // there is nothing to log.
  qzOutlookItemSink* LoggableMailSink(outlook::_Inspector* inspector, bool make);
  void StartReplyEntry(qzOutlookItemSink* sink);
  bool LoginFor(outlook::_Inspector* inspector, office::CommandBarControl* combo);
  long JobIDNamed(const QString& name) const;

  CComPtr<outlook::_Application> application_;
  std::vector<std::unique_ptr<qzOutlookExplorer>> explorerSinks_;
  std::vector<std::unique_ptr<qzOutlookInspectorSink>> inspectorSinks_;
  std::vector<std::unique_ptr<qzOutlookItemSink>> itemSinks_;
  long replyLogID_ = -1;
  bool startedWithInspector_ = false;
  double version_ = 0.0;
  bool disconnecting_ = false;
};

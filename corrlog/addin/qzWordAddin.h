// The add-in Word loads: the "QZ Correspondence Log" bar kept in a template
// of its own, Word's document events turned into the document road, and
// clicks in a mail handed to Outlook's add-in when Word edits Outlook's mail.
#pragma once

#include "Letterhook_i.h"
#include "qzDocApplicationAddin.h"

#include "com/atlbase.h"
#include "office/word.h"

// Carries the shared bar, job combo and document handling into Word by overriding the steps that
// need Word's own objects, such as its command bars, document properties, saved flag and default
// file path. Event handlers that concern one document take it as a word::_Document pointer, and
// the others take nothing or the control concerned. The private members keep what must last from
// one event to the next: the application, its version, a document count and several flags.
struct IqzWordAddin : IDispatch {};
template <> inline constexpr IID IIDOf<IqzWordAddin> = MakeGuid("0DDF9DC0-3A8D-4030-B10E-47E889FD31C9");
VY_DISPATCH_TABLE(IqzWordAddin)

inline constexpr long kWordEntryType = 3;
inline constexpr char kWordTemplateName[] = "qzcorrlog.dot";

// The class below names this interface through pointers alone, so a declaration is enough here;
// code that calls through one needs the full definition.
struct IqzOutlookAddin;

class qzWordAddin : public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<qzWordAddin, &CLSID_qzWordAddin>,
                    public ISupportErrorInfo,
                    public IDispatchImpl<IqzWordAddin>,
                    public qzDocApplicationAddin {
 public:
  static QString GetRegistryScript();
  VY_COM_INTERFACES(qzWordAddin, VY_COM_ENTRY(IqzWordAddin), VY_COM_ENTRY2(IDispatch, IqzWordAddin),
                    VY_COM_ENTRY(ISupportErrorInfo))

  qzWordAddin();

  // S_FALSE is a success code, so a caller has to compare with S_OK and not merely test for
  // failure.
  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override { return iid == IIDOf<IqzWordAddin> ? S_OK : S_FALSE; }

  HRESULT OnConnection(IDispatch* application) override;
  HRESULT OnDisconnection() override;
  HRESULT _FillJobCombo(office::CommandBarControl* combo, bool reload) override;
  HRESULT _GetCommandBars(office::CommandBars** bars) override;
  // An override hides the base class's other overloads of its name. The using line below brings
  // them back into scope, and the same holds for _UpdateJobCombo.
  HRESULT _SetBarVisibility(office::CommandBars* bars, const QString& barName, bool hide) override;
  using qzApplicationAddin::_SetBarVisibility;
  HRESULT _UpdateJobCombo(office::DocumentProperties* properties, office::CommandBarControl* combo) override;
  using qzApplicationAddin::_UpdateJobCombo;
  double _GetHostVersion() override { return version_; }
  bool _IsDocSaved() override;
  void _SilentSave(bool save) override;
  void _SetDocSaved(bool saved) override;
  HRESULT _SetDefaultFilePath(long logID) override;
  HRESULT _RestoreDefaultFilePath() override;

  // Event handlers.
  void OnClickButton();
  void OnChangeCombo(office::CommandBarControl* combo);
  void OnDocChanged();
  void OnWindowActivate(word::_Document* document);
  void OnWindowDeactivate(word::_Document* document);
  void OnDocBeforeSave(word::_Document* document, bool saveAsUI);
  void OnDocumentClose(word::_Document* document);
  void OnDocumentOpen(word::_Document* document);
  void OnUpdateCommandBar();

  bool _SetCustomizationContext(word::Template** found);
  void _DiscardCustomizationChanges();
  HRESULT _AddToolbar();
  void _CleanOldBrackwaterBar();
  bool _WordMailMode(word::_Document* document);
  bool _IsEmbeddedDocument(word::_Document* document);
  bool _IsDocPathValid(word::_Document* document);
  HRESULT _DoWordMailClick(int kind);
  HRESULT _GetOutlookAddin(IqzOutlookAddin** addin);
  // Takes the bars out of Word when the add-in is unregistered.
  void Uninstall();
  // Where the template is made: the user's Word start-up folder.
  static QString TemplatePath();

 private:
  // version_ starts at 0.0, so this stays false until a version has been stored. The bound itself
  // passes: 10.0 gives true, 9.0 gives false.
  bool HandOverAllowed() const { return version_ >= 10.0; }
  bool PrepareTemplateContext();
  CComPtr<word::Template> FindTemplate();
  CComPtr<word::_Document> DocumentOr(word::_Document* document);
  void ReconnectComboAndBars(word::_Document* document);
  void HideBarOnLastDocument();

  // Holds a counted reference, so Word's application object lives at least until this is released.
  CComPtr<word::_Application> application_;
  double version_ = 0.0;
  bool templateGuard_ = false;
  bool uninstalling_ = false;
  long documentCount_ = 0;
  bool barStatePending_ = false;
  bool documentClosed_ = false;
  bool pathChanged_ = false;
  QString savedDocumentsPath_;
};

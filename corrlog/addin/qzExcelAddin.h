// The add-in Excel loads: the "QZ Correspondence Log" bar in Excel, and
// Excel's workbook events turned into the document road.
#pragma once

#include "Letterhook_i.h"
#include "qzDocApplicationAddin.h"

#include "com/atlbase.h"
#include "com/dispevents.h"
#include "office/excel.h"

#include <vector>

// Adds no methods to IDispatch; it gives the add-in an interface ID of its own.
struct IqzExcelAddin : IDispatch {};
template <> inline constexpr IID IIDOf<IqzExcelAddin> = MakeGuid("2E41AA7D-E8D6-4F22-ABEF-C9564DA2DB5E");
VY_DISPATCH_TABLE(IqzExcelAddin)

inline constexpr long kExcelEntryType = 4;
// Inclusive limit for the full name of a workbook logged with the button.
inline constexpr int kMaxDocumentPathLength = 254;

// Joins the COM object to the shared document logic. The event subscriptions hold a plain pointer
// to this object, and its state has no locking, in keeping with the single-threaded model.
class CqzExcelAddin : public CComObjectRootEx<CComSingleThreadModel>,
                      public CComCoClass<CqzExcelAddin, &CLSID_qzExcelAddin>,
                      public ISupportErrorInfo,
                      public IDispatchImpl<IqzExcelAddin>,
                      public qzDocApplicationAddin {
 public:
  static QString GetRegistryScript();
  // A request for plain IDispatch is answered through IqzExcelAddin.
  VY_COM_INTERFACES(CqzExcelAddin, VY_COM_ENTRY(IqzExcelAddin), VY_COM_ENTRY2(IDispatch, IqzExcelAddin),
                    VY_COM_ENTRY(ISupportErrorInfo))

  CqzExcelAddin();

  HRESULT InterfaceSupportsErrorInfo(REFIID iid) override {
    return iid == IIDOf<IqzExcelAddin> ? S_OK : S_FALSE;
  }

  HRESULT OnConnection(IDispatch* application) override;
  HRESULT OnDisconnection() override;
  HRESULT _GetCommandBars(office::CommandBars** bars) override;
  bool _IsDocSaved() override;
  void _SilentSave(bool save) override;
  void _SetDocSaved(bool saved) override;
  // Creates the job's folder if it is missing and makes it the current directory.
  HRESULT _SetDefaultFilePath(long logID) override;
  HRESULT _RestoreDefaultFilePath() override;

  // Event handlers.
  void OnClickButton(office::CommandBarControl* control);
  void OnChangeCombo(office::CommandBarControl* control);
  void OnWorkbookActivate(excel::_Workbook* workbook);
  void OnWorkbookDeactivate(excel::_Workbook* workbook);
  void OnNewWorkbook(excel::_Workbook* workbook);
  void OnWorkbookOpen(excel::_Workbook* workbook);
  void OnWorkbookBeforeClose(excel::_Workbook* workbook);
  void OnWorkbookBeforeSave(excel::_Workbook* workbook, bool saveAsUI);
  void OnUpdateCommandBar();

  HRESULT _AddToolbar();
  void _CleanOldBrackwaterBar();
  bool _IsDocPathValid(excel::_Workbook* workbook);
  // Takes the bars out of Excel when the add-in is unregistered.
  void Uninstall();

 private:
  HRESULT ConnectApplicationEvents();
  CComPtr<excel::_Workbook> ActiveWorkbook();

  // Null until OnConnection succeeds and again after OnDisconnection.
  CComPtr<excel::_Application> application_;
  // True while the current directory is a job folder set by _SetDefaultFilePath.
  bool folderChanged_ = false;
  // Meaningful only once haveDefaultFolder_ is true; an empty string alone would not show whether
  // it had been read.
  QString savedDefaultFolder_;
  bool haveDefaultFolder_ = false;
  // Logged workbooks whose closing has begun. The counted references keep the objects alive until
  // deactivation or disconnection empties the list.
  std::vector<CComPtr<excel::_Workbook>> closing_;
};

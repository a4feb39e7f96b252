// The designer's format window: hosts the four property pages and shows
// the one of the current column's kind (none for the other kinds).
#pragma once

#include "customlogs/listpropertiesdialog.h"
#include "customlogs/logcolumntype.h"
#include "customlogs/propertiesdlg.h"

class LogColumnFormatWnd : public CWnd {
 public:
  LogColumnFormatWnd();
  ~LogColumnFormatWnd() override;

  // Makes the window and the four pages in it.
  BOOL Create(const QRect& rect, CWnd* parent, UINT id);
  void ShowPage(LogColumnType kind);
  void Load(LogColumn& column);
  void Store(LogColumn& column);
  bool Validate();
  bool IsModified();
  bool CanCancel();
  void SetCostCodeContext(LogDesign* design, bool extrasTracked);

  PropertiesDlgBase* CurrentPage() const { return m_pCurrent; }
  TextPropertiesDlg& TextPage() { return m_TextPage; }
  NumberPropertiesDlg& NumberPage() { return m_NumberPage; }
  ListPropertiesDialog& ListPage() { return m_ListPage; }
  CostCodePropertiesDlg& CostCodePage() { return m_CostCodePage; }

 private:
  PropertiesDlgBase* PageOfKind(LogColumnType kind);

  TextPropertiesDlg m_TextPage;
  NumberPropertiesDlg m_NumberPage;
  ListPropertiesDialog m_ListPage;
  CostCodePropertiesDlg m_CostCodePage;
  PropertiesDlgBase* m_pCurrent = nullptr;
};

// "New Custom Log - Log Name": asks the name of a new log and has the log
// manager make it; OK stays disabled while the name is blank.
#pragma once

#include "mfc/afxframe.h"
#include "vydm/vywin.h"

class LogDesign;
class LogManager;

constexpr UINT kLogNameDialog = 201;
constexpr UINT kLogNameEdit = 1011;

class LogNameDlg : public vyDialog {
 public:
  explicit LogNameDlg(CWnd* parent);

  void SetManager(LogManager* manager) { m_pManager = manager; }
  const QString& Name() const { return m_sName; }
  LogDesign* Design() const { return m_pDesign; }
  vyEdit& Edit() { return m_Edit; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  QString m_sName;
  LogManager* m_pManager = nullptr;
  LogDesign* m_pDesign = nullptr;
  vyEdit m_Edit;
  bool m_bTracking = false;
};

// Dialogs over QDialog: made from a template of the resource module, modal
// (DoModal runs its own loop and answers the id that ended it) or modeless
// (Create; a dialog given a parent and the WS_CHILD style becomes a child
// window of it, as the content dialogs of a frame are).
//
// OK and Cancel arrive as the commands IDOK and IDCANCEL, whether from their
// buttons, from Enter on the default button, from Esc or from the title bar's
// close button; their handlers OnOK and OnCancel end the dialog.
//
// Help (WM_HELP, sent for F1 to the focused control and passed on from a
// control to the window around it) that no handler answers shows the topic
// of the dialog's help id; so does a Help button (IDHELP) without a handler.
// A dialog inside another with no help id of its own passes it on.
#pragma once

#include "mfc/afxwin.h"
#include "mfc/dlgtemplate.h"

#include <initializer_list>

class QDialog;
using INT_PTR = std::intptr_t;

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);
  ~CDialog() override;

  // Modeless: creates the window from the template and runs OnInitDialog.
  virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
  BOOL CreateIndirect(const vyDialogTemplate& dialog, CWnd* parent = nullptr);
  // Modal: builds the window, runs it, destroys it; answers the result
  // given to EndDialog (-1 when there was no template).
  virtual INT_PTR DoModal();
  // The template a later DoModal uses instead of the resource one.
  void InitModalIndirect(const vyDialogTemplate& dialog, CWnd* parent = nullptr);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  void EndDialog(int result);
  BOOL IsModal() const { return modal_; }
  int Result() const { return result_; }
  UINT TemplateId() const { return templateId_; }
  // The dialog's help id: its own, else its template's.
  UINT HelpId() const { return m_nIDHelp ? m_nIDHelp : templateId_; }

  void GotoDlgCtrl(CWnd* control);
  // The tab stop after (or before) a control; from none, the first (or the
  // last) tab stop.  Null when the dialog has none.
  CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;
  void MapDialogRect(QRect& rect) const { rect = vyMapDialogRect(rect); }
  QDialog* Dialog() const;

  UINT m_nIDHelp = 0;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CWnd* m_pParentWnd;

 private:
  QDialog* Build(const vyDialogTemplate& dialog, CWnd* parent, bool child);
  std::optional<vyDialogTemplate> LoadTemplate(UINT templateId) const;
  void Initialize();

  UINT templateId_;
  std::optional<vyDialogTemplate> indirect_;
  bool modal_ = false;
  int result_ = -1;
};

// The Tab order of a window's controls.  Tab goes through them in the order
// of the window's chain, passing by a control that is hidden (the controls
// of a page not shown), disabled or made without WS_TABSTOP; a control made
// in code joins the chain at its end.  vySetTabOrder puts the controls given
// one after another in the chain, as the window shows them; each brings the
// controls inside it along, in their own order (a page's fields, a grid's
// cell editor), so that a page shown later takes its place there.  The
// controls must be in one window.
void vySetTabOrder(std::initializer_list<CWnd*> controls);
// The control that Tab (with `previous`, Shift+Tab) goes to from `control`,
// passing over the controls inside it (a grid's cell editor); null when
// there is none.
QWidget* vyNextTabStop(const CWnd& control, bool previous);

// The frames of Tallykit's framed dialogs: a framed dialog is a child
// dialog that its frame hosts, asks for its title, size and window id, and
// asks before closing.  The modal frame (ccModalFrame) hosts a dialog in a
// modal window made from an in-memory template that holds only its style;
// its DoModal answers 1 or 2 when the dialog closed itself through the
// frame's Close (asking first or not) and 8 after the title bar's close.
#pragma once

#include "mfc/afxframe.h"
#include "vydm/windowstate.h"

#include <QSize>
#include <memory>

class ccFrameBase {
 public:
  virtual ~ccFrameBase() = default;
  virtual bool IsModal() const = 0;
  // Closes the frame; with `ask` only when the dialog's CanClose agrees.
  virtual bool Close(bool ask) = 0;
};

template <class Data>
class ccFramedDialog : public vyDialog {
 public:
  explicit ccFramedDialog(UINT templateId) : vyDialog(templateId) {}

  void SetFrameData(Data* data) { m_pFrameData = data; }
  Data* FrameData() const { return m_pFrameData; }
  void SetFrame(ccFrameBase* frame) { m_pFrame = frame; }
  ccFrameBase* Frame() const { return m_pFrame; }
  bool IsFrameModal() const { return m_pFrame && m_pFrame->IsModal(); }

  virtual bool CanClose() { return true; }
  virtual bool IsSizable() { return false; }
  virtual bool AskBeforeClose() { return false; }
  // In dialog units; false when the frame has no minimum.
  virtual bool GetMinimumSize(QSize&) { return false; }
  virtual bool GetWindowID(QString&) { return false; }
  virtual CWnd* GetFirstFocus() { return nullptr; }
  virtual void OnFrameActivate() {}
  virtual void OnFrameDeactivate() {}
  virtual QString GetTitle() { return QString(); }

  // Escape in a dialog of a modal frame cancels it.
  BOOL PreTranslateMessage(MSG* message) override {
    if (message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE && IsFrameModal()) {
      OnCancel();
      return TRUE;
    }
    return vyDialog::PreTranslateMessage(message);
  }

 private:
  Data* m_pFrameData = nullptr;
  ccFrameBase* m_pFrame = nullptr;
};

template <class Dlg, class Data>
class ccFrameCommon : public ccFrameBase {
 public:
  explicit ccFrameCommon(Data* data) {
    if (data) m_Dialog.SetFrameData(data);
    m_Dialog.SetFrame(this);
  }

  bool Close(bool ask) override {
    if (ask && !m_Dialog.CanClose()) return false;
    DestroyFrame();
    return true;
  }
  virtual void DestroyFrame() = 0;
  Dlg& GetDialog() { return m_Dialog; }

 protected:
  virtual void ApplySizable() = 0;
  virtual void ApplyMinimumSize() = 0;
  virtual void ApplyWindowID() = 0;

  Dlg m_Dialog;
};

// What the modal frame does whatever dialog it hosts.
class ccModalFrameWindow : public vyDialog {
 public:
  static constexpr DWORD kTemplateStyle = 0x02C82080;  // caption, system menu, modal frame, context help, clip children
  static constexpr int kEndedByCloseBox = 8;

  explicit ccModalFrameWindow(CWnd* parent);
  ~ccModalFrameWindow() override;
  // Runs the frame and answers its end code.
  INT_PTR DoModal() override;
  DWORD TemplateStyle() const { return m_dwStyle; }
  QSize MinimumSize() const { return m_MinimumSize; }
  const QString& WindowId() const { return m_sWindowId; }
  int EndCode() const { return m_nEndCode; }

 protected:
  BOOL OnInitDialog() override;
  void FinishModal();
  void MakeSizable();
  virtual CDialog& Hosted() = 0;
  virtual bool HostedCanClose() = 0;
  virtual bool HostedAsksBeforeClose() = 0;
  virtual QString HostedTitle() = 0;
  virtual void HostedActivated(bool active) = 0;
  virtual UINT HostedTemplate() = 0;

  CWnd* m_pParent;
  QSize m_MinimumSize;  // pixels; empty: none
  DWORD m_dwStyle = kTemplateStyle;
  int m_nEndCode = 2;
  std::unique_ptr<vyPersistWindowState> m_pWindowState;
  QString m_sWindowId;

 private:
  void OnClose();
};

template <class Dlg, class Data>
class ccModalFrame : public ccModalFrameWindow, public ccFrameCommon<Dlg, Data> {
 public:
  ccModalFrame(CWnd* parent, Data* data) : ccModalFrameWindow(parent), ccFrameCommon<Dlg, Data>(data) {
    ApplySizable();
    ApplyMinimumSize();
    ApplyWindowID();
  }

  bool IsModal() const override { return true; }
  bool Close(bool ask) override {
    m_nEndCode = ask ? 1 : 2;
    return ccFrameCommon<Dlg, Data>::Close(ask);
  }
  void DestroyFrame() override { FinishModal(); }

 protected:
  void ApplySizable() override {
    if (this->m_Dialog.IsSizable()) MakeSizable();
  }
  void ApplyMinimumSize() override {
    QSize units;
    if (!this->m_Dialog.GetMinimumSize(units)) return;
    m_MinimumSize = QSize(vyDialogUnitsX(units.width()), vyDialogUnitsY(units.height()));
    MakeSizable();
  }
  void ApplyWindowID() override {
    QString id;
    if (!this->m_Dialog.GetWindowID(id)) return;
    m_sWindowId = m_sWindowId.isEmpty() ? id : id + QStringLiteral(":") + m_sWindowId;
  }
  CDialog& Hosted() override { return this->m_Dialog; }
  bool HostedCanClose() override { return this->m_Dialog.CanClose(); }
  bool HostedAsksBeforeClose() override { return this->m_Dialog.AskBeforeClose(); }
  QString HostedTitle() override { return this->m_Dialog.GetTitle(); }
  void HostedActivated(bool active) override {
    if (active) {
      this->m_Dialog.OnFrameActivate();
    } else {
      this->m_Dialog.OnFrameDeactivate();
    }
  }
  UINT HostedTemplate() override { return this->m_Dialog.TemplateId(); }
};

// The client of a framed task window: the button bar that the framed data's
// task type asks for, beside the scrolling content dialog.  Bar clicks go to
// the content's button handlers; the frame closes only when the content
// says it can (CanCloseNow).  The client lives as long as the frame's window.
#pragma once

#include "core/dialogs/qzcommonframeddata.h"
#include "core/dialogs/qzscrolldlgbase.h"

#include <memory>

class QScrollArea;

class qzFramedWindow : public CWnd {
 public:
  // Builds the client on the frame; the content dialog is created from its
  // template inside it and is owned by the client from then on.
  static qzFramedWindow* Build(CFrameWnd* frame, const qzCommonFramedData& data,
                               std::unique_ptr<qzScrollDlgBase> content, UINT templateId);

  CPressgateBase* Bar() const { return bar_.get(); }
  qzScrollDlgBase* Content() const { return content_.get(); }
  const qzCommonFramedData& Data() const { return data_; }
  // A bar click as its button type would do it.
  void OnBarCommand(UINT id);
  // Keys on the bar's buttons are the content's keys too (Esc, Alt+arrows).
  BOOL PreTranslateMessage(MSG* message) override;

 protected:
  void OnWindowDestroyed() override;

 private:
  qzFramedWindow(CFrameWnd* frame, const qzCommonFramedData& data);
  void MakeBar();
  void AfterCommand();

  CFrameWnd* frame_;
  qzCommonFramedData data_;
  std::unique_ptr<CPressgateBase> bar_;
  std::unique_ptr<qzScrollDlgBase> content_;
  QScrollArea* area_ = nullptr;
};

/*
 * Shows one message box through AfxMessageBox; DoModal works out its style and help context from
 * the two help ids and keeps the button for Result to read afterwards.
 */
#include "corrlog/view/InvisibleDialog.h"

#include "hqm/terminology.h"
#include "mfc/msgbox.h"

#include <QWidget>

#include <memory>

namespace {

// The help context's major part is the help id less this.
constexpr unsigned kHelpIdOffset = 3;

}  // namespace

CInvisibleDialog::CInvisibleDialog(HWND owner, QString text, UINT style, unsigned short firstHelpId,
                                   unsigned short secondHelpId)
    : owner_(owner), text_(std::move(text)), style_(style), firstHelpId_(firstHelpId), secondHelpId_(secondHelpId) {}

UINT CInvisibleDialog::BoxStyle() const { return secondHelpId_ != 0 ? style_ | MB_HELP : style_; }

UINT CInvisibleDialog::HelpContext() const {
  if (secondHelpId_ == 0) return 0;
  // Ids 605 and 12 give (602 << 16) | 12, which is 0x025A000C.
  return ((static_cast<UINT>(firstHelpId_) - kHelpIdOffset) << 16) | secondHelpId_;
}

int CInvisibleDialog::DoModal() {
  // Held by the unique_ptr, so the window goes when DoModal returns, by an exception too.
  auto window = std::make_unique<QWidget>(owner_, Qt::Dialog);
  window->setObjectName(QStringLiteral("qzInvisibleWindow"));
  window->setWindowTitle(QStringLiteral("Dialog"));
  result_ = AfxMessageBox(hqmRepTermCode(text_), BoxStyle(), HelpContext());
  return 1;
}

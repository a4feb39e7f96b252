/*
 * Helps dialogs with their windows: restores minimized ones, gives labels the help of their
 * controls, and builds layouts from nested sizers. The sizer functions add pieces to a parent one
 * after another, so the order of the calls shapes the layout. LabelSizer and SeparatorSizer only
 * extend a tree that the caller lays out, while PickListSizer builds a whole tree and applies it
 * at once.
 */
#include "core/dialogs/qzwindowhelpers.h"

#include "hqm/sizer.h"
#include "mfc/afxwin.h"
#include "mfc/dlgtemplate.h"

#include <QLabel>

// Climbs from the window through its parents and restores the first minimized one. The climb ends
// at the first top-level window, which is itself still tested, so windows beyond it stay as they
// are.
void RestoreIfMinimized(CWnd* window) {
  for (CWnd* current = window; current && current->GetSafeHwnd(); current = current->GetParent()) {
    if (current->IsIconic()) {
      current->ShowWindow(SW_RESTORE);
      return;
    }
    if (current->GetSafeHwnd()->isWindow()) return;
  }
}

// Relies on child order: a label takes its help from the child directly after it. The id holds the
// major number in the high word and the control id in the low one, so major 2 and control 1001
// give 0x000203E9. A label that already has a help id keeps it.
void SetStaticTextHelp(CWnd* parent, unsigned int major) {
  if (!parent || !parent->GetSafeHwnd()) return;
  const QList<QWidget*> children = parent->GetSafeHwnd()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (qsizetype at = 0; at < children.size(); ++at) {
    if (!qobject_cast<QLabel*>(children[at])) continue;
    CWnd* text = CWnd::FromHandle(children[at]);
    if (text->GetWindowContextHelpId() != 0 || at + 1 >= children.size()) continue;
    QWidget* next = children[at + 1];
    CWnd* control = CWnd::FromHandle(next);
    // The first of two labels in a row gets no help, nor does one before a control without an id.
    if (qobject_cast<QLabel*>(next) || control->GetDlgCtrlID() == 0) continue;
    text->SetWindowContextHelpId((static_cast<DWORD>(major) << 16) | (control->GetDlgCtrlID() & 0xFFFF));
  }
}

namespace {

constexpr int kLabelTopSpace = 2;
constexpr int kLeftLineWidth = 36;  // dialog units
constexpr int kSeparatorGap = 3;    // dialog units

}  // namespace

void LabelSizer(ccSizerFactory& factory, ccSizer* sizer, unsigned int controlId) {
  factory.TopSpacer(kLabelTopSpace, sizer);
  factory.GravMiddle(controlId, sizer);
}

void SeparatorSizer(CWnd* dialog, ccSizer* parent, unsigned int leftLine, unsigned int label, unsigned int rightLine) {
  ccSizerFactory factory(dialog);
  ccSizer* left = factory.LeftAllocator(vyDialogUnitsX(kLeftLineWidth), parent);
  factory.TopSpacer(vyDialogUnitsY(kSeparatorGap), left);
  factory.Control(leftLine, ccSizer::GRAV_TOP, kSeparatorLineHeight, left);
  factory.LeftSpacer(vyDialogUnitsX(kSeparatorGap), parent);
  CWnd* text = dialog ? dialog->GetDlgItem(label) : nullptr;
  // Measured in the label's own font, so the right line starts just after the text; a missing
  // label takes no width.
  const int width = text ? text->GetSafeHwnd()->fontMetrics().horizontalAdvance(text->GetWindowText()) : 0;
  factory.Control(label, ccSizer::GRAV_LEFT, width, parent);
  factory.LeftSpacer(vyDialogUnitsX(kSeparatorGap), parent);
  // The remaining width goes to this sizer, so the right line grows with the dialog while the left
  // one keeps its fixed width.
  ccSizer* rest = factory.Empty(parent);
  factory.TopSpacer(vyDialogUnitsY(kSeparatorGap), rest);
  factory.Control(rightLine, ccSizer::GRAV_TOP, kSeparatorLineHeight, rest);
}

// Sets margins of 7 units first, then the optional band, the button column and its gap; the list
// fills what is left. In a dialog 200 units wide the list gets 200 - 14 - 60 - 4 = 122. The
// dialog's window must exist, because its client area is laid out before the return.
ccSizer* PickListSizer(CWnd* dialog, unsigned int listId, int topBand) {
  const auto width = [](int units) { return vyMapDialogRect(QRect(0, 0, units, 0)).width(); };
  const auto height = [](int units) { return vyMapDialogRect(QRect(0, 0, 0, units)).height(); };
  ccSizerFactory factory(dialog);
  auto* root = new ccSizer(dialog, ccSizer::GRAV_FILL, 0, nullptr);
  new ccSizer(dialog, ccSizer::GRAV_RIGHT, width(7), root);
  factory.TopSpacer(height(7), root);
  new ccSizer(dialog, ccSizer::GRAV_BOTTOM, height(7), root);
  factory.LeftSpacer(width(7), root);
  if (topBand > 0) factory.TopSpacer(height(topBand), root);
  ccSizer* buttons = new ccSizer(dialog, ccSizer::GRAV_RIGHT, width(60), root);
  factory.Control(IDOK, ccSizer::GRAV_TOP, height(14), buttons);
  factory.TopSpacer(height(4), buttons);
  factory.Control(IDCANCEL, ccSizer::GRAV_TOP, height(14), buttons);
  factory.TopSpacer(height(4), buttons);
  factory.Control(IDHELP, ccSizer::GRAV_TOP, height(14), buttons);
  new ccSizer(dialog, ccSizer::GRAV_RIGHT, width(4), root);
  factory.Control(listId, ccSizer::GRAV_FILL, 0, root);
  root->Layout(dialog->GetClientRect());
  return root;
}

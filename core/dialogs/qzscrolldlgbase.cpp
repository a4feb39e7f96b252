/*
 * Supplies the base of the scrolling content dialogs and the buttons of the task windows. The
 * dialog passes the application icon up to its frame, and the open and next-action buttons finish
 * their set-up once their window has been created. The change-management bar adds a fixed row of
 * buttons and one optional button. That button has an id of its own, used both when it is added
 * and when its type is mapped.
 */
#include "core/dialogs/qzscrolldlgbase.h"

#include "core/dialogs/qztaskframe.h"
#include "core/fieldcoreconstants.h"
#include "hqm/terminology.h"
#include "mfc/vygetapp.h"
#include "suite/options.h"
#include "win/module.h"

namespace {

constexpr int kOpenButtonSize = 20;
constexpr DWORD kOpenButtonStyle = 0x5001000B;
constexpr int kOpenButtonBitmap = 10;
constexpr int kCustomButtonBitmap = 11;
constexpr int kNextActionTextOffset = 10;

}  // namespace

qzScrollDlgBase::qzScrollDlgBase(UINT templateId, CWnd* parent) : ccScrollDialog(templateId, parent), m_pParent(parent) {}

qzScrollDlgBase::~qzScrollDlgBase() = default;

BOOL qzScrollDlgBase::OnInitDialog() {
  ccScrollDialog::OnInitDialog();
  // The frame (the parent of the dialog's parent) shows the application icon.
  CWnd* parent = GetParent();
  CWnd* frame = parent ? parent->GetParent() : nullptr;
  if (HICON icon = AppIcon(false); frame && icon) frame->SendMessage(WM_SETICON, ICON_SMALL, AsLParam(icon));
  return TRUE;
}

qzOpenButton::qzOpenButton() : vyBmpButton(1) {}

// Points the resource handle at the bitmap module while the button is made and its bitmap loaded.
// There is no early return, so the handle is put back after a failure too; a return added in
// between would leave later resource lookups on the wrong module.
BOOL qzOpenButton::Initialize(const QPoint& position, CWnd* parent, const CString& name) {
  const HMODULE previous = AfxGetResourceHandle();
  AfxSetResourceHandle(GetModuleHandleA(CBitmapResource::GetModuleName().toLatin1().constData()));
  const BOOL created = Create(QString(), kOpenButtonStyle, QRect(position, QSize(kOpenButtonSize, kOpenButtonSize)),
                              parent, GetButtonResourceID());
  if (created) {
    LoadBitmaps(CBitmapResource::GetBmpResourceID(kOpenButtonBitmap), kTransparentMagenta);
    m_sToolTip = QStringLiteral("Open ") + name;
    SetToolTipText(m_sToolTip);
    EnableToolTips(TRUE);
  }
  AfxSetResourceHandle(previous);
  return created;
}

CNextActionButton::CNextActionButton() = default;

BOOL CNextActionButton::Create(const CString& text, DWORD style, const QRect& rect, CWnd* parent, UINT id) {
  if (!hqmMenuButton::Create(text, style, rect, parent, id)) return FALSE;
  SetTextOffset(kNextActionTextOffset);
  return TRUE;
}

void CNextActionButton::OnClicked() { hqmMenuButton::OnClicked(); }

void CNextActionButton::InitializeMenu() {
  const vyWaitCursor wait;
  // The callback is set once, however often this is called. It keeps a pointer to this button and
  // calls the virtual OnSelectMenuItem, so a derived class receives the command.
  if (!m_bMenuInitialized) SetMenuCallback([this](UINT command) { OnSelectMenuItem(command); });
  m_bMenuInitialized = true;
}

CChangeManagementPressgate::CChangeManagementPressgate(CWnd* parent, const CString& text, unsigned short value)
    : CEmptyPressgate(parent, text, value) {}

void CChangeManagementPressgate::CreateButtons() {
  SetInsertMode(false);
  AddButton(pgNew, true);
  AddButton(pgFind, true);
  AddSplitButton(pgPrevious, pgNext, true);
  AddSeparator();
  AddButton(pgSave, true);
  AddButton(pgCancel, true);
  AddButton(pgDelete, true);
  AddSeparator();
  if (xs_option_allowed(qzCustomButtonOption, "QZ")) {
    // The access key is chosen with the keys already in use at hand, so SetUsedAccessKeys must be
    // called before CreateButtons to have an effect.
    const QString text = hqmInsertAccessKey(hqmRepTermCode(QStringLiteral("<616I>...")), UsedAccessKeys());
    AddButton(qzCustomPressgateButtonId, text, CBitmapResource::GetBmpResourceID(kCustomButtonBitmap), true);
  }
  AddSeparator();
  AddButton(pgAttachments, true);
  AddButton(pgNotes, true);
  AddButton(pgHelp, true);
  AddButton(pgClose, false);
  AddButton(pgPrint, false);
}

UINT CChangeManagementPressgate::MapButtonTypeToID(PGButtonType type) const {
  if (type == pgCustom) return qzCustomPressgateButtonId;
  return CEmptyPressgate::MapButtonTypeToID(type);
}

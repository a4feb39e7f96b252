/*
 * Turns button bar clicks and keys into record operations, while the derived dialog does the
 * actual saving, deleting and cancelling. Steps that leave the current record call SaveDocument
 * first and stop when it returns false. SpecializeButtons must run before the buttons can be
 * reached, because BarButton looks them up through the bar stored there. UpdateButtonEnabledState
 * brings the buttons back in line with the data source and is meant to follow each command.
 */
#include "core/dialogs/qzdocumentdlgbase.h"

#include "core/dialogs/qzwindowhelpers.h"
#include "core/numbers/qzsectionednumber.h"
#include "core/suite/qzattachments.h"
#include "core/suite/qzrownavigation.h"
#include "hqm/rcstring.h"
#include "mfc/vygetapp.h"
#include "qzfilespecs.h"
#include "vycommon/attachments.h"
#include "vycommon/controlfile.h"
#include "vycommon/datafile.h"
#include "vycommon/textvalues.h"
#include "vydm/bufferedfile.h"

namespace {

const char* const kMessages = "Phrasebank";
constexpr UINT kCancelChangesMessage = 602;
constexpr UINT kDeleteMessage = 603;
constexpr UINT kJobRequiredMessage = 604;
constexpr UINT kNumberRequiredMessage = 611;
const char* const kAttachColumn = "#ATTACH";

// The button types registered with the frame, in order.
constexpr PGButtonType kSuperTargets[] = {pgNew, pgFind, pgCancel, pgDelete, pgClose, pgPrint};

// The replacements fill the message in list order, so callers must pass them as the message text
// expects. Returns the answer code of the box.
int Ask(UINT id, const QStringList& replacements, UINT style) {
  hqmRCString message(kMessages);
  message.AddString(id);
  for (const QString& value : replacements) message.AddReplacement(value);
  return message.Display(style);
}

// Text that vyBool cannot read counts as false.
bool IsTrue(const QString& text) {
  vyBool value;
  return value.SetVal(text) && value.Value();
}

}  // namespace

qzDocumentDlgBase::qzDocumentDlgBase(unsigned int templateId, CWnd* parent) : qzScrollDlgBase(templateId, parent) {
  // The frame's two messages go on to the dialog's parent as they came.
  for (UINT message : {vyWM_CHILDKILLFOCUS, vyWM_REGISTERSUPERTARGET}) {
    OnMessage(message, [this, message](WPARAM wParam, LPARAM lParam) -> LRESULT {
      CWnd* parent = GetParent();
      return parent ? parent->SendMessage(message, wParam, lParam) : 0;
    });
  }
}

qzDocumentDlgBase::~qzDocumentDlgBase() = default;

// The pointer is borrowed, not owned. A bar of another kind leaves it null, and the button code
// then finds no buttons and skips its work.
bool qzDocumentDlgBase::SpecializeButtons(CCommonPressgate* bar) {
  m_pButtonBar = dynamic_cast<CDocPressgate*>(bar);
  return true;
}

// Null means no document bar or no such button, so each caller has to check.
CWnd* qzDocumentDlgBase::BarButton(PGButtonType type) const {
  return m_pButtonBar ? m_pButtonBar->GetDlgItem(m_pButtonBar->MapButtonTypeToID(type)) : nullptr;
}

void qzDocumentDlgBase::OnNewButton() {
  if (!SaveDocument(true, false, true)) return;
  GetDataSource()->MoveToBottom(0, false, false);
  if (CWnd* focus = CWnd::FromHandle(GetFocusControl())) focus->SetFocus();
}

void qzDocumentDlgBase::OnSaveButton() {
  // Marks the row as changed even if nothing was edited, so an explicit Save does not depend on an
  // earlier edit.
  GetDataSource()->SetRowChanged(true);
  (void)SaveDocument(false, false, true);
}

void qzDocumentDlgBase::OnPrevButton() {
  const vyWaitCursor wait;
  if (SaveDocument(true, false, true)) FetchPrev(GetDataSource());
}

void qzDocumentDlgBase::OnNextButton() {
  const vyWaitCursor wait;
  if (SaveDocument(true, false, true)) FetchNext(GetDataSource());
}

void qzDocumentDlgBase::OnCancelButton() {
  const QString text = DocumentTypeName() + QStringLiteral(" ") + DocumentTitle();
  if (Ask(kCancelChangesMessage, {text}, hqmStyleYesNo) != hqmAnswerYes) return;
  if (!CancelChanges()) return;
  if (CWnd* focus = CWnd::FromHandle(GetFocusControl())) focus->SetFocus();
}

void qzDocumentDlgBase::OnDeleteButton() {
  const QString name = vyString::InitCaps(DocumentTypeName());
  const QString text = name + QStringLiteral(" ") + DocumentTitle();
  if (Ask(kDeleteMessage, {name, text}, hqmStyleYesNo) != hqmAnswerYes) return;
  DeleteDocument();
}

void qzDocumentDlgBase::OnAttachmentsButton() {
  vydmBufferedFileDataSource* source = GetDataSource();
  // Worked out before the save, which may change the row's state. An unchanged existing row passes
  // ask = false, a changed one true, and a new row passes true with askExisting = false.
  const bool ask = source->IsNewRow() || IsDocumentChanged();
  if (!SaveDocument(ask, true, !source->IsNewRow())) return;
  EditAttachments(source, kAttachColumn, GetDMClassificationInfo(), GetDMQueryInfo(),
                  vyString::InitCaps(DocumentTypeName()));
  UpdateAttachmentMark();
}

void qzDocumentDlgBase::UpdateAttachmentMark() {
  if (!m_pButtonBar) return;
  vydmBufferedFileDataSource* source = GetDataSource();
  // A missing source or column gives -1, which clears the mark.
  const int index = source ? source->IndexForColumn(kAttachColumn) : -1;
  m_pButtonBar->SetAttachmentsExist(index >= 0 && IsTrue(source->NewValueAsString(index)));
}

// An empty list can mean no links, but also no data source, a cursor that could not move to the
// focused row, or a failed fetch.
std::vector<CString> qzDocumentDlgBase::GetAttachments() {
  std::vector<CString> names;
  vydmBufferedFileDataSource* source = GetDataSource();
  if (!source || !source->MoveCursorToFocus()) return names;
  const vyioDataFileReference file(source->FileManager().File(QZD));
  vyioFileLinks links(file, GetFileLinksID());
  if (links.Fetch(false) != vyioStatus::Success) return names;
  // Links are numbered from 1, so the last one is NumLinks itself.
  for (short link = 1; link <= links.NumLinks(); ++link) names.push_back(links.LinkName(link));
  return names;
}

void qzDocumentDlgBase::UpdateButtonEnabledState() {
  vydmBufferedFileDataSource* source = GetDataSource();
  const bool isNew = source->IsNewRow();
  CWnd* save = BarButton(pgSave);
  CWnd* focus = CWnd::GetFocus();
  auto hasFocus = [focus](CWnd* button) { return button && focus && focus->GetSafeHwnd() == button->GetSafeHwnd(); };
  CWnd* remove = BarButton(pgDelete);
  // The focus moves to Save before Delete is disabled, since a disabled control cannot keep it.
  if (isNew && hasFocus(remove) && save) save->SetFocus();
  if (remove) remove->EnableWindow(!isNew);
  if (CWnd* cancel = BarButton(pgCancel)) cancel->EnableWindow(IsDocumentChanged());

  CWnd* previous = BarButton(pgPrevious);
  CWnd* next = BarButton(pgNext);
  // Noted before the buttons are disabled below, because disabling the focused one takes its focus
  // away and the question could no longer be answered.
  const bool previousHadFocus = hasFocus(previous);
  const bool nextHadFocus = hasFocus(next);
  const bool up = source->CanMoveUp();
  const bool down = source->CanMoveDown(true);
  if (previous) previous->EnableWindow(up);
  if (next) next->EnableWindow(down);
  // On reaching the first record through Previous, up is false: the focus goes to Next if there is
  // a record below, otherwise to Save.
  if (previousHadFocus && !up) {
    if (down && next) {
      next->SetFocus();
    } else if (save) {
      save->SetFocus();
    }
  } else if (nextHadFocus && !down && previous) {
    previous->SetFocus();
  }
  UpdateAttachmentMark();
}

bool qzDocumentDlgBase::CanCloseNow() {
  CWnd* close = BarButton(pgClose);
  if (!close) return false;
  RestoreIfMinimized(this);
  close->SetFocus();
  CWnd* focus = CWnd::GetFocus();
  // Moving the focus to Close makes the edited control give it up. If that control holds on to the
  // focus, the answer is no and SaveDocument is not called.
  const bool result = focus && focus->GetSafeHwnd() == close->GetSafeHwnd() && SaveDocument(true, false, true);
  vyChildKillFocus lost;
  // SendMessage returns only after the message is handled, so passing the address of a local is
  // sound. It is sent whatever the answer was.
  close->SendMessage(vyWM_CHILDKILLFOCUS, reinterpret_cast<WPARAM>(&lost), 0);
  return result;
}

// Sends the message to this dialog itself, whose handler from the constructor passes it on to the
// parent. Called before SpecializeButtons it would register nothing.
void qzDocumentDlgBase::_RegisterSuperTargets() {
  for (PGButtonType type : kSuperTargets) {
    if (CWnd* button = BarButton(type)) SendMessage(vyWM_REGISTERSUPERTARGET, reinterpret_cast<WPARAM>(button), 0);
  }
}

// Returns 1 when the cancel command ran, even if the user then answered no, and 0 when there was
// no enabled Cancel button.
int qzDocumentDlgBase::HandleCancelKey(MSG*) {
  if (!m_pButtonBar) return 0;
  CWnd* cancel = BarButton(pgCancel);
  if (!cancel || !cancel->IsWindowEnabled()) return 0;
  cancel->SetFocus();
  OnCancelButton();
  return 1;
}

BOOL qzDocumentDlgBase::PreTranslateMessage(MSG* message) {
  // Runs first because it may rewrite the message, and the checks below must see the result.
  TranslateReturnToTab(message);
  if (message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE) {
    // Without a Cancel to press, Esc reaches the control alone: nothing
    // closes the content dialog.
    HandleCancelKey(message);
    return TRUE;
  }
  // GetKeyState sets the high bit of its signed result while a key is down, hence the test for a
  // negative value.
  const bool control = GetKeyState(static_cast<int>(VK_CONTROL)) < 0;
  // Ctrl+F4 and Ctrl+F6 skip the scroll dialog's own key handling and go straight to CWnd.
  if (control && message->message == WM_KEYDOWN && (message->wParam == VK_F4 || message->wParam == VK_F6)) {
    return CWnd::PreTranslateMessage(message);
  }
  if (message->message == WM_SYSKEYDOWN) {
    // Returns false when the button is missing or disabled, and the key then continues to the base
    // class.
    const auto step = [this](PGButtonType type, void (qzDocumentDlgBase::*handler)()) {
      CWnd* button = BarButton(type);
      if (!button || !button->IsWindowEnabled()) return false;
      button->SetFocus();
      (this->*handler)();
      return true;
    };
    if (GetKeyState(static_cast<int>(VK_LEFT)) < 0) {
      if (step(pgPrevious, &qzDocumentDlgBase::OnPrevButton)) return TRUE;
    } else if (GetKeyState(static_cast<int>(VK_RIGHT)) < 0) {
      if (step(pgNext, &qzDocumentDlgBase::OnNextButton)) return TRUE;
    }
  }
  if (message->message == WM_SYSKEYUP && GetSafeHwnd() && CWnd::GetFocus()) ScrollIfNeeded();
  return ccScrollDialog::PreTranslateMessage(message);
}

bool qzDocumentDlgBase::JobExists(short column) {
  if (!GetDataSource()->NewValueAsString(column).isEmpty()) return true;
  Ask(kJobRequiredMessage, {}, hqmStyleOK);
  return false;
}

bool qzDocumentDlgBase::NumberExists() {
  if (!DocumentNumber().isEmpty()) return true;
  Ask(kNumberRequiredMessage, {DocumentTypeName()}, hqmStyleOK);
  return false;
}

CString qzDocumentDlgBase::GetSortKey(const CString& number, const CString& columnId) {
  vydmQueryColumn* column = GetDataSource()->Cursor()->Column(columnId);
  const int length = column ? column->Length() : 0;
  return qzSectionedNumber(number, length).SortKey();
}

// One read fills both members. The leading :: is needed because this method hides the free
// function of the same name.
void qzDocumentDlgBase::ReadControlDefinition() { ::ReadControlDefinition(m_sDataFolderGUID, m_sDataFolderCompanyName); }

CString qzDocumentDlgBase::GetDataFolderCompanyName() {
  ReadControlDefinition();
  return m_sDataFolderCompanyName;
}

CString qzDocumentDlgBase::GetDataFolderGUID() {
  ReadControlDefinition();
  return m_sDataFolderGUID;
}

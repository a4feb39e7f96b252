/*
 * Follows Outlook's explorers, inspectors and mail items through their events and carries a mail's
 * log entry from memory to the mail. Explorer and inspector sinks each hold a counted use of the
 * item sink for the mail they show; the add-in owns all sinks, and a sink that is finished asks
 * the add-in to erase it. An item sink keeps entry, job and action in memory until the mail is
 * sent or closed, and only then writes them to the mail's log property. Because closing one sink
 * can destroy another, the order of the last steps in the close and release methods matters.
 */
#include "qzOutlookSinks.h"

#include "AddinCall.h"
#include "qzOutlookAddin.h"

#include "com/bstr.h"
#include "com/variant.h"
#include "suite/vyMiddleLayerBusiness.h"

using office::CommandBarControl;
using office::CommandBars;
using outlook::_Inspector;
using outlook::_MailItem;

namespace {

constexpr char kLogIDField[] = "qzLogID";
constexpr char kJobIDField[] = "qzLogJobID";
constexpr char kActionField[] = "qzLogAction";
// Held in memory for an entry that has been recorded but not yet written to the mail. The send and
// close handlers log only in this state; what they write to the mail is one of the ls_ values.
constexpr long kPending = 2;

// Never returns null: a mail that hands out no property collection is a failure, so callers can
// use the result directly.
CComPtr<outlook::UserProperties> PropertiesOf(_MailItem* mail) {
  CComPtr<outlook::UserProperties> properties;
  Check(mail->get_UserProperties(&properties));
  if (!properties) throw AddinCallFailed(E_FAIL);
  return properties;
}

long ReadNumber(_MailItem* mail, const char* field, long fallback) {
  // The fallback goes in as a long, which both asks ReadMessageProperty for an integer and remains
  // as the result when the mail has no log property.
  CComVariant value(fallback);
  Check(ReadMessageProperty(PropertiesOf(mail), field, &value));
  return value.lVal;
}

void WriteNumber(_MailItem* mail, const char* field, long value) {
  Check(WriteMessageProperty(PropertiesOf(mail), field, CComVariant(value), outlook::olNumber));
}

// Takes the getter as a member pointer, so that Saved and Sent share the check and the conversion
// from VARIANT_BOOL.
bool Flag(HRESULT (_MailItem::*get)(VARIANT_BOOL*), _MailItem* mail) {
  VARIANT_BOOL value = VARIANT_FALSE;
  Check((mail->*get)(&value));
  return value != VARIANT_FALSE;
}

struct EntryState {
  bool persisted = false;
  bool dirty = false;
};

EntryState StateOf(ICorrLogEntry* entry) {
  EntryState state;
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> persistent(entry);
  // An entry without this interface counts as neither persisted nor dirty, so OnItemClose handles
  // it like a new one.
  if (!persistent) return state;
  VARIANT_BOOL persisted = VARIANT_FALSE, dirty = VARIANT_FALSE;
  Check(persistent->IsPersisted(&persisted));
  Check(persistent->IsDirty(&dirty));
  state.persisted = persisted != VARIANT_FALSE;
  state.dirty = dirty != VARIANT_FALSE;
  return state;
}

}  // namespace

// ---- item sink ------------------------------------------------------------

qzOutlookItemSink::~qzOutlookItemSink() {
  // The event handlers capture this object, so they are disconnected before anything else is given
  // up.
  UnadviseAll();
  mail_.Release();
}

// Ends one use taken by HoldItemSink. With a mail both selected in the explorer and open in a
// window the count is 2; closing the window makes it 1 and the sink stays. The last release
// destroys the object, so neither this method nor its caller may use the sink afterwards.
void qzOutlookItemSink::ReleaseUse() {
  if (--uses_ > 0) return;
  UnadviseAll();
  mail_.Release();
  identity_ = nullptr;
  owner_->RemoveItemSink(this);  // destroys this sink
}

// Compares the MAPI objects, since Outlook can hand out different _MailItem pointers for one mail.
// Without a mail on either side, or when the call fails, the answer is false.
bool qzOutlookItemSink::IsSameItem(_MailItem* mail) {
  try {
    if (!mail_ || !mail) return false;
    CComPtr<IUnknown> object;
    Check(mail->get_MAPIOBJECT(&object));
    return object.p == identity_;
  } catch (...) {
    ReportEventLog(QStringLiteral("Exception in qzOutlookItemSink::IsSameItem"));
    return false;
  }
}

// Attaches the sink to a mail: reads the stored log fields, takes up a draft's entry again, then
// advises the item events. Passing the mail it already follows changes nothing.
HRESULT qzOutlookItemSink::PutItem(_MailItem* mail) {
  return GuardedResult("qzOutlookItemSink::PutItem", [&](HRESULT& last) {
    if (IsSameItem(mail)) return;
    UnadviseAll();
    mail_ = mail;
    logID_ = ReadNumber(mail, kLogIDField, -1);
    action_ = ReadNumber(mail, kActionField, 0);
    // OnItemClose stored this action for an unsent mail. Its entry is taken up again only if the
    // user is logged in and the entry can still be opened: a draft with entry 15 becomes pending
    // with 15. Otherwise the fields and the property are removed and the mail is saved, so the
    // stale id does not come back at the next opening.
    if (action_ == ls_Draft) {
      const long drafted = logID_;
      logID_ = -1;
      CComPtr<ICorrLogEntry> entry;
      if (owner_->LoggedIn() && owner_->CorrLog() && SUCCEEDED(owner_->CorrLog()->GetLogEntry(drafted, &entry)) &&
          entry) {
        logID_ = drafted;
        action_ = kPending;
      }
      if (logID_ == -1) {
        ClearLogFields(true);
        SaveMail();
      }
    }
    if (logID_ != -1) jobID_ = ReadNumber(mail, kJobIDField, -1);
    const auto connect = [&](DISPID id, DispEventHandler handler) {
      last = Check(AdviseEvent(mail, outlook::DIID_ItemEvents, id, std::move(handler)));
    };
    // Reply, forward and reply-all share one handler, as each passes the new item as the event's
    // argument.
    const auto reply = [this](DISPID, DISPPARAMS& params) { OnItemReply(EventObject<IDispatch>(params, 0)); };
    connect(outlook::kItemReply, reply);
    connect(outlook::kItemForward, reply);
    connect(outlook::kItemReplyAll, reply);
    connect(outlook::kItemSend, [this](DISPID, DISPPARAMS&) { OnItemSend(); });
    connect(outlook::kItemClose, [this](DISPID, DISPPARAMS&) { OnItemClose(); });
    CComPtr<IUnknown> object;
    Check(mail->get_MAPIOBJECT(&object));
    identity_ = object.p;
  });
}

// Changes memory only; the mail is written when it is sent or closed. The job is read from the
// entry itself and is -1 when the entry cannot be opened.
void qzOutlookItemSink::RecordEntry(long logID) {
  LONG jobID = -1;
  CComPtr<ICorrLogEntry> entry;
  if (owner_->CorrLog() && SUCCEEDED(owner_->CorrLog()->GetLogEntry(logID, &entry)) && entry)
    (void)entry->get_JobID(&jobID);
  action_ = kPending;
  logID_ = logID;
  jobID_ = jobID;
}

// With false, only the memory is reset and the mail keeps its property. With true, the whole
// property goes, including the saved mark packed in it. The deletion is not saved here; callers
// that need it to last call SaveMail.
void qzOutlookItemSink::ClearLogFields(bool deleteProperty) {
  action_ = 0;
  logID_ = -1;
  jobID_ = -1;
  if (!deleteProperty || !mail_) return;
  CComPtr<outlook::UserProperty> property;
  if (SUCCEEDED(PropertiesOf(mail_)->Find(CComBSTR(QString::fromLatin1(kLogProperty)), &property)) && property)
    Check(property->Delete());
}

void qzOutlookItemSink::SaveMail() { Check(mail_->Save()); }

// Writing the fields makes Outlook regard the mail as changed. A mail that was saved before is
// saved again, so it closes as it was; one with the user's own unsaved edits is left for the user
// to decide.
void qzOutlookItemSink::SaveMailIfSavedBefore() {
  if (savedBefore_) SaveMail();
}

void qzOutlookItemSink::WriteLogFields() {
  // Has to be read before the first field is written, since the writes themselves change this
  // state.
  savedBefore_ = Flag(&_MailItem::get_Saved, mail_);
  long action = ls_LogNow;
  CComPtr<ICorrLogEntry> entry;
  // An entry that is already persisted is marked as logged; any other, including one that cannot
  // be opened, is marked to be logged now.
  if (owner_->CorrLog() && SUCCEEDED(owner_->CorrLog()->GetLogEntry(logID_, &entry)) && entry &&
      StateOf(entry).persisted)
    action = ls_Logged;
  WriteNumber(mail_, kLogIDField, logID_);
  WriteNumber(mail_, kJobIDField, jobID_);
  WriteNumber(mail_, kActionField, action);
  // Clears the saved mark, so _IsSavedMessage does not take this mail for a saved log copy.
  Check(WriteMessageProperty(PropertiesOf(mail_), kMsgSavedField, CComVariant(false), outlook::olYesNo));
}

// Runs the inspector sink's close handling directly, without waiting for the window's own event.
// With `onlyReplySource`, only a window marked by OnItemReply is handled. The inspector sink gives
// up its use of the item sink, which may destroy this object.
void qzOutlookItemSink::CloseInspectorSink(bool onlyReplySource) {
  CComPtr<_Inspector> inspector;
  Check(mail_->get_GetInspector(&inspector));
  qzOutlookInspectorSink* sink = owner_->InspectorSinkOf(inspector);
  if (sink && (!onlyReplySource || sink->ReplySource())) sink->OnInspectorClose();
}

void qzOutlookItemSink::OnItemSend() {
  try {
    if (action_ == kPending && logID_ != -1) {
      WriteLogFields();
      // Leaves the pending state, so the close event that follows a send does not log the mail
      // again.
      action_ = ls_Logged;
      sent_ = true;
    }
    owner_->_SaveBarState();
    // The inspector's close may let this sink go: nothing follows it.
    CloseInspectorSink(false);
  } catch (...) {
    ReportEventLog(QStringLiteral("Exception in qzOutlookExplorer::OnItemSend"));
  }
}

// Settles a pending entry when the mail closes. A persisted entry with changes is saved, a new
// entry on a sent mail is written out for logging, and a new entry on an unsent mail is kept as a
// draft. A persisted entry without changes needs nothing.
void qzOutlookItemSink::OnItemClose() {
  try {
    owner_->_SaveBarState();
    const bool sent = Flag(&_MailItem::get_Sent, mail_);
    if (owner_->LoggedIn() && logID_ != -1 && action_ == kPending) {
      IqzCorrLog* corrLog = owner_->CorrLog();
      CComPtr<ICorrLogEntry> entry;
      if (!corrLog) throw AddinCallFailed(E_FAIL);
      Check(corrLog->GetLogEntry(logID_, &entry));
      if (!entry) throw AddinCallFailed(E_FAIL);
      const EntryState state = StateOf(entry);
      if (state.persisted && state.dirty) {
        QString validation;
        const HRESULT saved = owner_->SaveLogEntry(logID_, &validation);
        // An entry that fails validation and one that cannot be saved for another reason get
        // different messages, but both are then detached from the mail, and the mail is saved
        // without its log property.
        if (FAILED(saved)) {
          if (saved == kEntryNotValid)
            owner_->_DisplayErrorMessage(qzError_VALIDATION_ERROR, false, validation.left(259));
          else
            owner_->_DisplayErrorMessage(qzError_DELETED, false, QStringLiteral("e-mail"));
          ClearLogFields(true);
          SaveMail();
        }
      } else if (!state.persisted && sent) {
        WriteLogFields();
        action_ = ls_Logged;
        SaveMailIfSavedBefore();
      } else if (!state.persisted && !sent_) {
        owner_->_DisplayErrorMessage(qzError_EMAIL_DRAFT, false);
        // Read before the three writes, which would otherwise make the mail look unsaved.
        savedBefore_ = Flag(&_MailItem::get_Saved, mail_);
        WriteNumber(mail_, kActionField, ls_Draft);
        WriteNumber(mail_, kLogIDField, logID_);
        WriteNumber(mail_, kJobIDField, jobID_);
        SaveMailIfSavedBefore();
      }
    }
  } catch (...) {
    ReportEventLog(QStringLiteral("Exception in qzOutlookExplorer::OnItemClose"));
  }
  // A separate try, so that a failure while logging does not prevent the window's clean-up. It
  // comes last because it may destroy this sink.
  try {
    if (owner_->_GetHostVersion() < 10.0 || owner_->StartedWithInspector()) CloseInspectorSink(true);
  } catch (...) {
    ReportEventLog(QStringLiteral("Exception in qzOutlookExplorer::OnItemClose - cleaning up inspector window"));
  }
}

// Hands this mail's entry id to the add-in, which uses it when the response's window opens. If
// this mail has no entry the id is -1, which the add-in reads as no reply pending.
void qzOutlookItemSink::OnItemReply(IDispatch* response) {
  try {
    if (IsMailItem(response, nullptr)) owner_->SetReplyLogID(logID_);
    // The rest marks the answered mail's window, which is needed only under the same conditions in
    // which OnItemClose closes reply sources.
    if (owner_->_GetHostVersion() >= 10.0 && !owner_->StartedWithInspector()) return;
    CComPtr<outlook::Inspectors> inspectors;
    Check(owner_->Application()->get_Inspectors(&inspectors));
    long count = 0;
    Check(inspectors->get_Count(&count));
    for (long i = 1; i <= count; ++i) {
      CComPtr<_Inspector> inspector;
      Check(inspectors->Item(i, &inspector));
      CComPtr<IDispatch> item;
      Check(inspector->get_CurrentItem(&item));
      CComPtr<_MailItem> mail;
      // Several windows may be open; only the one showing this very mail is marked, and the search
      // ends there.
      if (!IsMailItem(item, &mail) || !IsSameItem(mail)) continue;
      if (qzOutlookInspectorSink* sink = owner_->InspectorSinkOf(inspector)) sink->SetReplySource();
      return;
    }
  } catch (...) {
    ReportEventLog(QStringLiteral("Exception in qzOutlookExplorer::OnItemReply"));
  }
}

// ---- explorer sink --------------------------------------------------------

HRESULT qzOutlookExplorer::PutExplorer(outlook::_Explorer* explorer) {
  // Drops earlier connections first, so attaching again does not double the handlers. The close
  // event is advised only if the selection event was, and the first failure is returned.
  UnadviseAll();
  explorer_ = explorer;
  HRESULT hr = AdviseEvent(explorer, outlook::DIID_ExplorerEvents, outlook::kSelectionChange,
                           [this](DISPID, DISPPARAMS&) { OnExplorerSelectionChange(); });
  if (SUCCEEDED(hr))
    hr = AdviseEvent(explorer, outlook::DIID_ExplorerEvents, outlook::kExplorerClose,
                     [this](DISPID, DISPPARAMS&) { OnExplorerClose(); });
  return hr;
}

void qzOutlookExplorer::ReleaseItemSink() {
  qzOutlookItemSink* sink = itemSink_;
  // Cleared before the release, because ReleaseUse may destroy the sink; a second call then finds
  // null and does nothing.
  itemSink_ = nullptr;
  if (sink) sink->ReleaseUse();
}

void qzOutlookExplorer::Detach() {
  ReleaseItemSink();
  UnadviseAll();
  explorer_.Release();
}

// Moves the explorer's hold to the mail now selected. An appointment folder or an empty selection
// returns early and keeps the present sink; with several items selected, only the first is
// followed.
void qzOutlookExplorer::OnExplorerSelectionChange() {
  try {
    if (!explorer_) return;
    CComPtr<outlook::MAPIFolder> folder;
    Check(explorer_->get_CurrentFolder(&folder));
    long type = outlook::olMailItem;
    if (folder) Check(folder->get_DefaultItemType(&type));
    if (type == outlook::olAppointmentItem) return;
    CComPtr<outlook::Selection> selection;
    Check(explorer_->get_Selection(&selection));
    long count = 0;
    if (selection) Check(selection->get_Count(&count));
    if (count == 0) return;
    CComPtr<IDispatch> item;
    Check(selection->Item(1, &item));
    // Released before the type test, so selecting something other than loggable mail also ends the
    // hold on the previous mail.
    ReleaseItemSink();
    CComPtr<_MailItem> mail;
    if (!IsMailItem(item, &mail) || IsVoiceOrFax(mail)) return;
    itemSink_ = owner_->HoldItemSink(mail);
    // An open item window may have moved to another mail as well, so each inspector sink checks
    // whether it is the active one and has to follow.
    for (const auto& sink : owner_->InspectorSinks()) sink->RefreshActiveItem(mail);
  } catch (...) {
    ReportEventLog(QStringLiteral("Exception in qzOutlookExplorer::OnExplorerSelectionChange"));
  }
}

void qzOutlookExplorer::OnExplorerClose() {
  try {
    Detach();
    owner_->RemoveExplorerSink(this);  // destroys this sink
  } catch (...) {
    ReportEventLog(QStringLiteral("Exception in qzOutlookExplorer::OnExplorerClose"));
  }
}

// ---- inspector sink -------------------------------------------------------

CComPtr<CommandBars> qzOutlookInspectorSink::Bars() {
  CComPtr<CommandBars> bars;
  if (inspector_) Check(inspector_->get_CommandBars(&bars));
  return bars;
}

void qzOutlookInspectorSink::ReleaseItemSink() {
  qzOutlookItemSink* sink = itemSink_;
  itemSink_ = nullptr;
  if (sink) sink->ReleaseUse();
}

void qzOutlookInspectorSink::Detach() {
  ReleaseItemSink();
  UnadviseAll();
  inspector_.Release();
}

// Attaches the sink to a window: its events, the item sink if it shows mail, and the state of the
// log bar. The bar must already exist for windows not edited by Word, so OnNewInspector creates it
// first.
HRESULT qzOutlookInspectorSink::PutInspector(_Inspector* inspector, bool replyPending) {
  return GuardedResult("qzOutlookInspectorSink::PutInspector", [&](HRESULT& last) {
    UnadviseAll();
    inspector_ = inspector;
    last = Check(AdviseEvent(inspector, outlook::DIID_InspectorEvents, outlook::kInspectorActivate,
                             [this](DISPID, DISPPARAMS&) { OnInspectorActivate(); }));
    last = Check(AdviseEvent(inspector, outlook::DIID_InspectorEvents, outlook::kInspectorClose,
                             [this](DISPID, DISPPARAMS&) { OnInspectorClose(); }));
    CComPtr<CommandBars> bars = Bars();
    if (!bars) throw AddinCallFailed(E_FAIL);
    ReleaseItemSink();
    CComPtr<IDispatch> item;
    Check(inspector->get_CurrentItem(&item));
    const QString barName = QString::fromLatin1(kLogBarName);
    const bool wordMail = IsWordMail(inspector, owner_->_GetHostVersion());
    CComPtr<_MailItem> mail;
    if (!IsMailItem(item, &mail)) {
      barHidden_ = true;
      owner_->_SetBarVisibility(bars, barName, true);
    } else {
      itemSink_ = owner_->HoldItemSink(mail);
      // The bar is hidden for a saved log copy and for mail edited in Word. A pending reply
      // overrides the saved mark, because the mark belongs to the mail being answered.
      if ((owner_->_IsSavedMessage(mail) && !replyPending) || wordMail) {
        barHidden_ = true;
        owner_->_SetBarVisibility(bars, barName, true);
      }
    }
    // Word mail gets no combo or bar events here; its changes arrive through the add-in's
    // DoChangeCombo.
    if (wordMail) return;
    CComPtr<CommandBarControl> combo;
    Check(owner_->_FindJobCombo(bars, &combo));
    if (!combo) throw AddinCallFailed(E_FAIL);
    last = Check(AdviseEvent(combo, office::DIID_CommandBarComboBoxEvents, office::kComboChange,
                             [this](DISPID, DISPPARAMS& params) {
                               owner_->OnChangeCombo(EventObject<CommandBarControl>(params, 0));
                             }));
    last = Check(AdviseEvent(bars, office::DIID_CommandBarsEvents, office::kBarsOnUpdate,
                             [this](DISPID, DISPPARAMS&) { OnUpdateCommandBar(); }));
  });
}

// Brings the bar in line with the window that has just come to the front. It stays hidden for
// items without a sink and where PutInspector hid it; otherwise it is shown and the combo is set
// to the mail's entry. For Word mail only the combo is updated.
void qzOutlookInspectorSink::OnInspectorActivate() {
  try {
    CComPtr<CommandBars> bars = Bars();
    const QString barName = QString::fromLatin1(kLogBarName);
    if (!itemSink_) {
      if (bars) owner_->_SetBarVisibility(bars, barName, true);
      return;
    }
    const bool wordMail = IsWordMail(inspector_, owner_->_GetHostVersion());
    if (!wordMail && barHidden_) {
      owner_->_SetBarVisibility(bars, barName, true);
      return;
    }
    if (!wordMail) owner_->_SetBarVisibility(bars, barName, false);
    CComPtr<CommandBarControl> combo;
    Check(owner_->_FindJobCombo(bars, &combo));
    if (combo) (void)owner_->_UpdateJobCombo(combo, itemSink_->LogID());
  } catch (...) {
    ReportEventLog(QStringLiteral("Exception in qzOutlookInspectorSink::OnInspectorActivate"));
  }
}

// Runs on the window's close event and also from the item sink's CloseInspectorSink. The item sink
// is released first, and the last step destroys this object.
void qzOutlookInspectorSink::OnInspectorClose() {
  try {
    ReleaseItemSink();
    CComPtr<outlook::Inspectors> inspectors;
    Check(owner_->Application()->get_Inspectors(&inspectors));
    long count = 0;
    Check(inspectors->get_Count(&count));
    // Only when no item window is left is the bar's visibility settled for the next one. It is
    // made visible again unless the user closed it, and that choice is respected only up to
    // version 11.
    if (count == 0) {
      CComPtr<CommandBars> bars = Bars();
      const QString barName = QString::fromLatin1(kLogBarName);
      if (bars) owner_->_SetBarVisibility(bars, barName, true);
      const bool keptHidden = owner_->BarState() == kBarClosedByUser && !IsVersionAbove11(owner_->_GetHostVersion());
      CComPtr<office::CommandBar> bar;
      if (bars && !keptHidden && owner_->FindBrackwaterBar(barName, bars, &bar)) Check(bar->put_Visible(VARIANT_TRUE));
    }
    // Must follow the bar work above, since Detach releases the inspector from which Bars gets its
    // result.
    Detach();
    owner_->RemoveInspectorSink(this);  // destroys this sink
  } catch (...) {
    ReportEventLog(QStringLiteral("Exception in qzOutlookInspectorSink::OnInspectorClose"));
  }
}

// Called for each inspector sink when the explorer's selection changes; all but the one for the
// active window return without doing anything.
void qzOutlookInspectorSink::RefreshActiveItem(_MailItem* mail) {
  try {
    CComPtr<IDispatch> window;
    Check(owner_->Application()->get_ActiveWindow(&window));
    CComQIPtr<_Inspector> active(window);
    if (!active || active.p != inspector_.p) return;
    replySource_ = false;
    // Swaps the hold only when the mail really differs. A window that has no item sink does not
    // gain one here, and its combo is set with -1, meaning no entry.
    if (itemSink_ && !itemSink_->IsSameItem(mail)) {
      ReleaseItemSink();
      itemSink_ = owner_->HoldItemSink(mail);
    }
    CComPtr<CommandBars> bars = Bars();
    CComPtr<CommandBarControl> combo;
    if (bars) Check(owner_->_FindJobCombo(bars, &combo));
    if (!combo) throw AddinCallFailed(E_FAIL);
    (void)owner_->_UpdateJobCombo(combo, itemSink_ ? itemSink_->LogID() : -1);
  } catch (...) {
    ReportEventLog(QStringLiteral("Exception in qzOutlookInspectorSink::RefreshActiveItem"));
  }
}

// Connected only for windows not edited by Word, because PutInspector returns before that step for
// the others.
void qzOutlookInspectorSink::OnUpdateCommandBar() {
  try {
    if (owner_) owner_->_SyncBarState();
  } catch (...) {
    ReportEventLog(QStringLiteral("Exception in qzOutlookInspectorSink::OnUpdateCommandBar"));
  }
}

/*
 * Connects to Outlook, puts the log bar on item windows and ties each mail to a log entry.
 * OnConnection advises the new-window events; OnNewInspector and OnNewExplorer then create the
 * sinks, which this object owns in three vectors. Clicks and combo changes start from the active
 * inspector, find the mail's item sink, log in if needed and leave the chosen entry in that sink,
 * which later writes it to the mail. A reply passes through replyLogID_, set by the sink of the
 * answered mail and used up by the next mail inspector. Log data on a mail sits in one packed text
 * property, read and written field by field.
 */
#include "qzOutlookAddin.h"

#include "AddinCall.h"
#include "PackedLogProperty.h"

#include "com/bstr.h"
#include "com/runtime.h"
#include "com/variant.h"
#include "suite/vyMiddleLayerBusiness.h"


#include <unistd.h>

using office::CommandBarControl;
using office::CommandBars;
using outlook::_Inspector;
using outlook::_MailItem;

namespace {

constexpr UINT kOutlookCaption = 105;
constexpr char kHideOutlookToolbar[] = "HideOutlookToolbar";
constexpr char kVoiceClass[] = "IPM.Note.TeLANophy.Voice";
constexpr char kFaxClass[] = "IPM.Note.TeLANophy.Fax";

// Gives null, not an error, when the mail has no such property; both callers test for that.
CComPtr<outlook::UserProperty> FindLogProperty(outlook::UserProperties* properties) {
  CComPtr<outlook::UserProperty> property;
  Check(properties->Find(CComBSTR(QString::fromLatin1(kLogProperty)), &property));
  return property;
}

// The leading decimal number of a version text ("12.0.4518" gives 12.0).
double LeadingNumber(const QString& text) {
  // The scan stops at the second point, so "12.0.4518" is cut to "12.0". A text that does not
  // start with a digit or a point leaves nothing to convert and gives 0.0.
  qsizetype end = 0;
  bool point = false;
  while (end < text.size() && (text[end].isDigit() || (text[end] == u'.' && !point))) {
    point = point || text[end] == u'.';
    ++end;
  }
  return text.left(end).toDouble();
}

// An inspector on the first item of the Inbox, opened for the clean-up;
// null when the Inbox is empty.
CComPtr<_Inspector> OpenFirstInboxItem(outlook::_Application* outlookApp) {
  CComPtr<outlook::_NameSpace> space;
  Check(outlookApp->GetNamespace(CComBSTR(u"MAPI"), &space));
  CComPtr<outlook::MAPIFolder> inbox;
  Check(space->GetDefaultFolder(outlook::olFolderInbox, &inbox));
  CComPtr<outlook::_Items> items;
  Check(inbox->get_Items(&items));
  long count = 0;
  Check(items->get_Count(&count));
  CComPtr<_Inspector> inspector;
  // Outlook's collections count from 1, so Item(1) below needs at least one item.
  if (count == 0) return inspector;
  CComPtr<IDispatch> first;
  Check(items->Item(1, &first));
  CComPtr<outlook::Inspectors> inspectors;
  Check(outlookApp->get_Inspectors(&inspectors));
  Check(inspectors->Add(first, VARIANT_FALSE, &inspector));
  return inspector;
}

}  // namespace

// False as well for a null inspector and when the property cannot be read, so callers then treat
// the window as one with Outlook's own editor.
bool qzOutlookUtility::IsWordMail(_Inspector* inspector, double version) {
  if (IsVersionAbove11(version) || !inspector) return false;
  VARIANT_BOOL wordMail = VARIANT_FALSE;
  return SUCCEEDED(inspector->get_IsWordMail(&wordMail)) && wordMail != VARIANT_FALSE;
}

// `mail` may be null when only the answer matters, as in OnItemReply. Otherwise it receives its
// own reference, and only when the result is true. A null item or a failing call gives false,
// never an exception.
bool IsMailItem(IDispatch* item, _MailItem** mail) {
  try {
    CComQIPtr<_MailItem> asItem(item);
    if (!asItem) return false;
    long itemClass = 0;
    Check(asItem->get_Class(&itemClass));
    if (itemClass != outlook::olMail) return false;
    if (mail) asItem.CopyTo(mail);
    return true;
  } catch (...) {
    ReportEventLog(QStringLiteral("Exception in IsMailItem"));
    return false;
  }
}

// The whole class text must match, case included: a class that only begins with one of the two
// names does not count. Null mail or an unreadable class gives false.
bool IsVoiceOrFax(_MailItem* mail) {
  CComBSTR messageClass;
  if (!mail || FAILED(mail->get_MessageClass(&messageClass))) return false;
  const QString text = messageClass.ToQString();
  return text == QLatin1String(kVoiceClass) || text == QLatin1String(kFaxClass);
}

// The type already in `value` is the request: VT_BOOL asks for a Boolean, VT_BSTR is refused, and
// other types get a VT_I4. Callers put their default into `value` first, because a mail without
// the property leaves it untouched.
HRESULT ReadMessageProperty(outlook::UserProperties* properties, const char* name, VARIANT* value) {
  return GuardedResult("ReadMessageProperty", [&](HRESULT& last) {
    if (!value || value->vt == VT_BSTR) {
      ReportEventLog(QStringLiteral("ReadMessageProperty: Attempted to read text property from numeric field."));
      last = E_INVALIDARG;
      throw AddinCallFailed(last);
    }
    CComPtr<outlook::UserProperty> property = FindLogProperty(properties);
    if (!property) return;
    CComVariant text;
    Check(property->get_Value(&text));
    Check(text.ChangeType(VT_BSTR));
    QString packed = QStringFromBSTR(text.bstrVal);
    LONG number = 0;
    last = Check(ReadPackedLogProperty(packed, QString::fromLatin1(name), &number));
    // Noted before VariantClear, which resets the type to VT_EMPTY and with it the caller's
    // request.
    const bool asBoolean = value->vt == VT_BOOL;
    VariantClear(value);
    if (asBoolean) {
      value->vt = VT_BOOL;
      value->boolVal = number ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
      value->vt = VT_I4;
      value->lVal = number;
    }
  });
}

// Changes one field in the packed text and puts the whole text back, so the fields share a single
// Outlook property. The property is added as text on the first write, even though the fields in it
// are numbers.
HRESULT WriteMessageProperty(outlook::UserProperties* properties, const char* name, const VARIANT& value, long type) {
  return GuardedResult("WriteMessageProperty", [&](HRESULT& last) {
    if (type == outlook::olText) {
      ReportEventLog(QStringLiteral("WriteMessageProperty: Attempted to write text property to numeric field."));
      last = E_INVALIDARG;
      throw AddinCallFailed(last);
    }
    CComVariant number;
    if (type == outlook::olYesNo) {
      Check(VariantChangeType(&number, &value, 0, VT_BOOL));
      // The Boolean becomes a long, since lVal is what gets packed below: true is stored as -1 and
      // false as 0. ReadMessageProperty turns every number other than 0 back into VARIANT_TRUE.
      number = CComVariant(static_cast<long>(number.boolVal != VARIANT_FALSE ? -1 : 0));
    } else {
      Check(VariantChangeType(&number, &value, 0, VT_I4));
    }
    CComPtr<outlook::UserProperty> property = FindLogProperty(properties);
    if (!property) properties->Add(CComBSTR(QString::fromLatin1(kLogProperty)), outlook::olText, &property);
    if (!property) return;
    CComVariant text;
    Check(property->get_Value(&text));
    Check(text.ChangeType(VT_BSTR));
    // The present text is the starting point; beginning with an empty one would lose the other
    // fields of the mail.
    QString packed = QStringFromBSTR(text.bstrVal);
    // A field that cannot be written is the call's failure, not S_OK.
    last = WritePackedLogProperty(packed, QString::fromLatin1(name), number.lVal);
    Check(last);
    last = Check(property->put_Value(CComVariant(packed)));
  });
}

qzOutlookAddin::qzOutlookAddin() : qzApplicationAddin(kOutlookCaption, kHideOutlookToolbar) {}

// Lets the sinks go even if the host never called OnDisconnection. After an earlier call the
// vectors are already empty and the loops there do nothing.
qzOutlookAddin::~qzOutlookAddin() { OnDisconnection(); }

// The order matters: the base class connects first, then the application pointer and version_ are
// set, and only then are windows handled, because OnNewInspector needs version_ to recognise Word
// mail.
HRESULT qzOutlookAddin::OnConnection(IDispatch* application) {
  return GuardedResult("qzOutlookAddin::OnConnection", [&](HRESULT& last) {
    last = qzApplicationAddin::OnConnection(application);
    if (FAILED(last)) return;
    // QueryInterface writes straight into the pointer, so a reference from an earlier connection
    // has to be given up first.
    application_.Release();
    last = Check(application->QueryInterface(IIDOf<outlook::_Application>, reinterpret_cast<void**>(&application_)));
    CComPtr<outlook::COMAddIns> addIns;
    Check(application_->get_COMAddIns(&addIns));
    CComPtr<outlook::COMAddIn> ours;
    // Publishes this object as the add-in's automation object, which is how other programs reach
    // it. The cast picks one of the two IDispatch bases; without it the conversion would be
    // ambiguous. If the add-in is not found in the list, connecting goes on.
    if (SUCCEEDED(addIns->Item(CComVariant(QString::fromLatin1(kAddinProgId)), &ours)) && ours)
      Check(ours->put_Object(static_cast<IqzAddinUtils*>(this)));
    CComBSTR version;
    Check(application_->get_Version(&version));
    version_ = LeadingNumber(version.ToQString());
    CComPtr<outlook::Inspectors> inspectors;
    CComPtr<outlook::Explorers> explorers;
    Check(application_->get_Inspectors(&inspectors));
    Check(application_->get_Explorers(&explorers));
    last = AdviseEvent(inspectors, outlook::DIID_InspectorsEvents, outlook::kNewInspector,
                       [this](DISPID, DISPPARAMS& params) { OnNewInspector(EventObject<_Inspector>(params, 0)); });
    last = AdviseEvent(explorers, outlook::DIID_ExplorersEvents, outlook::kNewExplorer,
                       [this](DISPID, DISPPARAMS& params) { OnNewExplorer(EventObject<outlook::_Explorer>(params, 0)); });
    // A window that was open before the events were advised raises no new-window event, so it is
    // handed over here. The flag stays set for the session, and the item sinks consult it when
    // they clean up inspector windows.
    if (CComPtr<_Inspector> inspector = ActiveInspector()) {
      startedWithInspector_ = true;
      OnNewInspector(inspector);
    }
    CComPtr<outlook::_Explorer> explorer;
    Check(application_->get_ActiveExplorer(&explorer));
    if (explorer) OnNewExplorer(explorer);
  });
}

HRESULT qzOutlookAddin::OnDisconnection() {
  // Stops a second entry while the sinks are being taken down. The flag is reset at the end, so a
  // later connection can be ended in the same way.
  if (disconnecting_) return S_OK;
  disconnecting_ = true;
  GuardedResult("qzOutlookAddin::OnDisconnection", [&](HRESULT&) {
    qzApplicationAddin::OnDisconnection();
    // The explorer and inspector sinks let go of their item sinks first, so
    // that no sink is left holding one that is gone.
    while (!explorerSinks_.empty()) explorerSinks_.pop_back();
    while (!inspectorSinks_.empty()) inspectorSinks_.pop_back();
    while (!itemSinks_.empty()) itemSinks_.pop_back();
    application_.Release();
  });
  disconnecting_ = false;
  return S_OK;
}

HRESULT qzOutlookAddin::_GetCommandBars(CommandBars** bars) {
  if (!bars) return E_POINTER;
  *bars = nullptr;
  CComPtr<_Inspector> inspector = ActiveInspector();
  return inspector ? inspector->get_CommandBars(bars) : E_FAIL;
}

// Null without an application or an open item window; callers treat that as nothing to work on or
// turn it into their own failure.
CComPtr<_Inspector> qzOutlookAddin::ActiveInspector() {
  CComPtr<_Inspector> inspector;
  if (application_) Check(application_->get_ActiveInspector(&inspector));
  return inspector;
}

// The vector owns the sink until the explorer closes and the sink has itself removed through
// RemoveExplorerSink.
void qzOutlookAddin::OnNewExplorer(outlook::_Explorer* explorer) {
  try {
    auto sink = std::make_unique<qzOutlookExplorer>(this);
    sink->PutExplorer(explorer);
    explorerSinks_.push_back(std::move(sink));
  } catch (...) {
    ReportException("qzOutlookAddin::OnNewExplorer");
  }
}

// Prepares one item window: old bars go, the log bar is created unless Word edits the mail, and an
// inspector sink is attached, plus an item sink for mail. Voice and fax messages leave before any
// of this, so their windows get neither bar nor sink.
void qzOutlookAddin::OnNewInspector(_Inspector* inspector) {
  try {
    if (!inspector) throw AddinCallFailed(E_POINTER);
    CComPtr<IDispatch> item;
    Check(inspector->get_CurrentItem(&item));
    CComPtr<_MailItem> mail;
    const bool isMail = IsMailItem(item, &mail);
    if (isMail && IsVoiceOrFax(mail)) return;
    CComPtr<CommandBars> bars;
    Check(inspector->get_CommandBars(&bars));
    if (!bars) return;
    _RemoveOldBrackwaterBars(bars);
    if (!IsWordMail(inspector, version_)) {
      CComPtr<CommandBarControl> button, combo;
      bool created = false;
      Check(_CreateToolbar(QString::fromLatin1(kLogBarName), bars, &button, &combo, &created, false));
      if (!button) throw AddinCallFailed(E_FAIL);
      // One connection serves the session, because OnClickButton looks up the active inspector at
      // the time of the click and does not depend on the window in which the button was made.
      if (!buttonConnected_) {
        Check(AdviseEvent(button, office::DIID_CommandBarButtonEvents, office::kButtonClick,
                          [this](DISPID, DISPPARAMS&) { OnClickButton(); }));
        buttonConnected_ = true;
      }
    }
    auto inspectorSink = std::make_unique<qzOutlookInspectorSink>(this);
    // Taken before the move empties the unique_ptr. The vector already owns the sink when
    // PutInspector runs.
    qzOutlookInspectorSink* attached = inspectorSink.get();
    inspectorSinks_.push_back(std::move(inspectorSink));
    // The second argument tells the sink that a reply is waiting, which keeps the bar in view even
    // when the mail carries the saved mark.
    attached->PutInspector(inspector, replyLogID_ != -1);
    if (!isMail) {
      _SetBarVisibility(bars, QString::fromLatin1(kLogBarName), true);
      return;
    }
    // PutInspector normally holds the mail's sink already, so this finds it without adding another
    // use.
    qzOutlookItemSink* itemSink = FindItemSink(mail);
    if (!itemSink) itemSink = HoldItemSink(mail);
    if (replyLogID_ != -1) StartReplyEntry(itemSink);
  } catch (...) {
    ReportException("qzOutlookAddin::OnNewInspector");
  }
}

// Gives a reply its own new entry under the job of the answered mail. If entry 40 belongs to job 7
// and NewLogEntry returns 41, entry 41 gets job 7 and the sink records 41. Without a login, or
// when an entry cannot be opened, the reply just stays without one.
void qzOutlookAddin::StartReplyEntry(qzOutlookItemSink* sink) {
  const long repliedTo = replyLogID_;
  // Reset before anything can return early; otherwise the next mail window would be taken for a
  // reply too.
  replyLogID_ = -1;
  // Deletes the log property as well, so the reply cannot keep pointing to the entry of the mail
  // it answers.
  sink->ClearLogFields(true);
  if (!loggedIn_ || !corrLog_) return;
  CComPtr<ICorrLogEntry> original;
  if (FAILED(corrLog_->GetLogEntry(repliedTo, &original)) || !original) {
    ReportEventLog(QStringLiteral("Exception in qzOutlookAddin::OnNewInspector opening reply entry"));
    return;
  }
  long id = -1;
  CComPtr<ICorrLogEntry> reply;
  if (FAILED(corrLog_->NewLogEntry(kMailEntryType, &id)) || FAILED(corrLog_->GetLogEntry(id, &reply)) || !reply) {
    ReportEventLog(QStringLiteral("Exception in qzOutlookAddin::OnNewInspector creating reply entry"));
    return;
  }
  LONG jobID = -1;
  Check(original->get_JobID(&jobID));
  Check(reply->put_JobID(jobID));
  // Comes after put_JobID, because RecordEntry reads the job back from the entry.
  sink->RecordEntry(id);
}

// A plain lookup that adds no use. The sinks compare the underlying MAPI object, so a different
// _MailItem pointer to the same mail still matches.
qzOutlookItemSink* qzOutlookAddin::FindItemSink(_MailItem* mail) {
  for (const auto& sink : itemSinks_)
    if (sink->IsSameItem(mail)) return sink.get();
  return nullptr;
}

// The explorer and inspector sinks give their use back through ReleaseItemSink. A mail shown in
// both shares one sink with two uses, and the sink goes when the last use does.
qzOutlookItemSink* qzOutlookAddin::HoldItemSink(_MailItem* mail) {
  qzOutlookItemSink* sink = FindItemSink(mail);
  if (!sink) {
    auto made = std::make_unique<qzOutlookItemSink>(this);
    sink = made.get();
    itemSinks_.push_back(std::move(made));
    sink->PutItem(mail);
  }
  sink->AddUse();
  return sink;
}

// Erasing destroys the sink, and the caller can be that very sink, as in ReleaseUse; it must not
// touch its members afterwards.
void qzOutlookAddin::RemoveItemSink(qzOutlookItemSink* sink) {
  std::erase_if(itemSinks_, [sink](const auto& each) { return each.get() == sink; });
}

void qzOutlookAddin::RemoveExplorerSink(qzOutlookExplorer* sink) {
  std::erase_if(explorerSinks_, [sink](const auto& each) { return each.get() == sink; });
}

void qzOutlookAddin::RemoveInspectorSink(qzOutlookInspectorSink* sink) {
  std::erase_if(inspectorSinks_, [sink](const auto& each) { return each.get() == sink; });
}

// Compares interface pointers, unlike FindItemSink. Null for a null inspector or one without a
// sink, such as a voice or fax window.
qzOutlookInspectorSink* qzOutlookAddin::InspectorSinkOf(_Inspector* inspector) {
  if (!inspector) return nullptr;
  for (const auto& sink : inspectorSinks_)
    if (sink->Inspector() == inspector) return sink.get();
  return nullptr;
}

// Throws when the bars or the combo are missing, so the result is never null.
CComPtr<CommandBarControl> qzOutlookAddin::JobComboOf(_Inspector* inspector) {
  CComPtr<CommandBars> bars;
  Check(inspector->get_CommandBars(&bars));
  if (!bars) throw AddinCallFailed(E_FAIL);
  CComPtr<CommandBarControl> combo;
  Check(_FindJobCombo(bars, &combo));
  if (!combo) throw AddinCallFailed(E_FAIL);
  return combo;
}

bool qzOutlookAddin::LoginFor(_Inspector* inspector, CommandBarControl* combo) {
  if (loggedIn_) return true;
  // A call that succeeds is not enough: loggedIn_ must be set as well before the log client is
  // used. Only then is the combo enabled and filled with jobs.
  if (FAILED(_Login(QString(), IsWordMail(inspector, version_))) || !loggedIn_) return false;
  Check(combo->put_Enabled(VARIANT_TRUE));
  (void)_FillJobCombo(combo, true);
  return true;
}

// With `make` false, a mail that has no sink yet gives null without a message. The saved-copy test
// also applies to sinks that existed before.
qzOutlookItemSink* qzOutlookAddin::LoggableMailSink(_Inspector* inspector, bool make) {
  const bool wordMail = IsWordMail(inspector, version_);
  CComPtr<IDispatch> item;
  Check(inspector->get_CurrentItem(&item));
  CComPtr<_MailItem> mail;
  if (!IsMailItem(item, &mail)) {
    _DisplayErrorMessage(qzError_EMAIL_FORMAT, wordMail);
    return nullptr;
  }
  qzOutlookItemSink* sink = FindItemSink(mail);
  if (!sink && make) sink = HoldItemSink(mail);
  if (sink && _IsSavedMessage(mail)) {
    _DisplayErrorMessage(qzError_EMAIL_FORMAT, wordMail);
    return nullptr;
  }
  return sink;
}

// OnClickButton catches and reports its own exceptions, so the result is S_OK even when the click
// led to nothing.
HRESULT qzOutlookAddin::DoClickButton() {
  OnClickButton();
  return S_OK;
}

// Reuses the mail's entry or creates one, shows the dialog, and records the entry only if the
// dialog is accepted.
void qzOutlookAddin::OnClickButton() {
  try {
    CComPtr<_Inspector> inspector = ActiveInspector();
    if (!inspector) return;
    CComPtr<CommandBarControl> combo = JobComboOf(inspector);
    const bool wordMail = IsWordMail(inspector, version_);
    qzOutlookItemSink* sink = LoggableMailSink(inspector, true);
    if (!sink) return;
    if (!LoginFor(inspector, combo)) return;
    long id = -1;
    // The remembered entry is used only if it can still be opened and matches the sink's job and
    // the mail type. Otherwise the sink forgets it, the property on the mail stays, and a new
    // entry is made below.
    if (sink->LogID() != -1) {
      CComPtr<ICorrLogEntry> entry;
      if (SUCCEEDED(corrLog_->GetLogEntry(sink->LogID(), &entry)) && entry &&
          _EntryMatches(entry, sink->JobID(), kMailEntryType))
        id = sink->LogID();
      else
        sink->ClearLogFields(false);
    }
    if (id == -1) {
      CComPtr<ICorrLogEntry> entry;
      Check(corrLog_->NewLogEntry(kMailEntryType, &id));
      Check(corrLog_->GetLogEntry(id, &entry));
    }
    // The dialog gets the id by address, so the id recorded may differ from the one passed in. On
    // cancel, only an entry the sink does not know is closed: a new entry 12 against LogID -1 is
    // closed, while an existing entry 12 equals LogID and stays open.
    if (_DisplayLogEntryDialog(&id, wordMail))
      sink->RecordEntry(id);
    else if (id != sink->LogID())
      corrLog_->CloseLogEntry(id);
    (void)_UpdateJobCombo(combo, sink->LogID());
  } catch (...) {
    ReportException("qzOutlookAddin::OnClickButton");
  }
}

// Entry point for Word, which passes no combo, so it is looked up in the active inspector.
// Failures inside OnChangeCombo are reported there and do not reach this result.
HRESULT qzOutlookAddin::DoChangeCombo() {
  return GuardedResult("qzOutlookAddin::DoChangeCombo", [&](HRESULT& last) {
    CComPtr<_Inspector> inspector = ActiveInspector();
    if (!inspector) throw AddinCallFailed(E_FAIL);
    CComPtr<CommandBars> bars;
    Check(inspector->get_CommandBars(&bars));
    CComPtr<CommandBarControl> combo;
    if (bars) last = _FindJobCombo(bars, &combo);
    if (!combo) throw AddinCallFailed(E_FAIL);
    OnChangeCombo(combo);
  });
}

// The first job with exactly this text wins; -1 when there is none.
long qzOutlookAddin::JobIDNamed(const QString& name) const {
  for (const JobEntry& job : Jobs())
    if (job.text == name) return job.jobID;
  return -1;
}

// Puts the mail under the job chosen in the combo, creating, changing or copying its entry, or
// drops the entry when the "select job" text is chosen. It works only on mail that already has a
// sink.
void qzOutlookAddin::OnChangeCombo(CommandBarControl* combo) {
  try {
    CComPtr<_Inspector> inspector = ActiveInspector();
    if (!inspector || !combo) return;
    qzOutlookItemSink* sink = LoggableMailSink(inspector, false);
    if (!sink) return;
    if (!LoginFor(inspector, combo)) {
      ReportEventLog(QStringLiteral("qzOutlookAddin::_OnChangeCombo failed to login to QZ"));
      return;
    }
    CComBSTR text;
    Check(combo->get_Text(&text));
    const QString chosen = text.ToQString();
    const long jobID = JobIDNamed(chosen);
    if (sink->LogID() != -1) {
      CComPtr<ICorrLogEntry> entry;
      if (FAILED(corrLog_->GetLogEntry(sink->LogID(), &entry)) || !entry ||
          !_EntryMatches(entry, sink->JobID(), kMailEntryType)) {
        sink->ClearLogFields(false);
      } else {
        LONG current = -1;
        Check(entry->get_JobID(&current));
        // The entry already has this job; going on would clone a persisted entry for no change.
        if (current == jobID) return;
      }
    }
    if (chosen != QLatin1String(kSelectJob)) {
      long id = sink->LogID();
      CComPtr<ICorrLogEntry> entry;
      if (id == -1) {
        Check(corrLog_->NewLogEntry(kMailEntryType, &id));
        Check(corrLog_->GetLogEntry(id, &entry));
        Check(entry->put_JobID(jobID));
        (void)_UpdateJobCombo(combo, id);
      } else {
        Check(corrLog_->GetLogEntry(id, &entry));
        CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> persistent(entry);
        VARIANT_BOOL persisted = VARIANT_FALSE;
        if (persistent) Check(persistent->IsPersisted(&persisted));
        // A persisted entry keeps its job, and the change goes to a copy. With entry 20 persisted
        // and 21 as its clone, 20 is closed, 21 gets the new job and the sink records 21. An entry
        // not yet persisted is changed in place.
        if (persisted != VARIANT_FALSE) {
          long clone = -1;
          Check(corrLog_->CloneLogEntry(id, &clone));
          corrLog_->CloseLogEntry(id);
          // The pointer is about to receive the clone, so its reference to the old entry is given
          // up first.
          entry.Release();
          Check(corrLog_->GetLogEntry(clone, &entry));
          id = clone;
        }
        Check(entry->put_JobID(jobID));
      }
      sink->RecordEntry(id);
    } else if (sink->LogID() != -1) {
      // Only the answer 6 closes the entry and deletes the mail's log property; after any other
      // answer the combo goes back to showing the entry's job.
      if (AskYesNo(1719) == 6) {
        corrLog_->CloseLogEntry(sink->LogID());
        sink->ClearLogFields(true);
        (void)_UpdateJobCombo(combo, -1);
      } else {
        (void)_UpdateJobCombo(combo, sink->LogID());
      }
    }
  } catch (...) {
    ReportException("qzOutlookAddin::OnChangeCombo");
  }
}

// False is set beforehand and stays when the mail has no log property. Comparing with VARIANT_TRUE
// is enough, because ReadMessageProperty stores exactly that value for every number other than 0.
// A failure is reported and counts as not saved.
bool qzOutlookAddin::_IsSavedMessage(_MailItem* mail) {
  try {
    CComPtr<outlook::UserProperties> properties;
    Check(mail->get_UserProperties(&properties));
    VARIANT value;
    value.vt = VT_BOOL;
    value.boolVal = VARIANT_FALSE;
    Check(ReadMessageProperty(properties, kMsgSavedField, &value));
    return value.vt == VT_BOOL && value.boolVal == VARIANT_TRUE;
  } catch (...) {
    ReportException("qzOutlookAddin::_IsSavedMessage");
    return false;
  }
}

// The logged-in log client is not handed to other automation clients: any
// of them can reach this object through Outlook's COM add-ins, and none is
// known to be ours.  Word's add-in needs only DoClickButton and DoChangeCombo.
HRESULT qzOutlookAddin::GetCorrLogObject(IUnknown** corrLog) {
  if (!corrLog) return E_POINTER;
  *corrLog = nullptr;
  // The pointer is null either way; the code only tells whether a log client exists.
  return corrLog_ ? E_ACCESSDENIED : E_FAIL;
}

HRESULT qzOutlookAddin::GetProcessID(ULONG* processId) {
  if (!processId) return E_POINTER;
  *processId = static_cast<ULONG>(getpid());
  return S_OK;
}

// Works with an Outlook object of its own instead of application_, so it needs no earlier
// OnConnection. The bars are reached through an inspector; with none open and an empty Inbox
// nothing is removed.
void qzOutlookAddin::Uninstall() {
  try {
    CComPtr<outlook::_Application> outlookApp;
    if (FAILED(CoCreateInstance(outlook::CLSID_OutlookApplication, nullptr, CLSCTX_ALL, &outlookApp)) || !outlookApp)
      return;
    CComPtr<_Inspector> inspector;
    Check(outlookApp->get_ActiveInspector(&inspector));
    // The user's own window stays open with whatever it holds; only a
    // window opened here is closed again.
    const bool openedHere = !inspector;
    if (openedHere) inspector = OpenFirstInboxItem(outlookApp);
    if (!inspector) return;
    CComPtr<CommandBars> bars;
    Check(inspector->get_CommandBars(&bars));
    _RemoveBrackwaterBar(bars);
    _RemoveOldBrackwaterBars(bars);
    // olDiscard closes the window without saving anything to the borrowed item.
    if (openedHere) Check(inspector->Close(outlook::olDiscard));
  } catch (...) {
    ReportException("qzOutlookAddin::Uninstall");
  }
}

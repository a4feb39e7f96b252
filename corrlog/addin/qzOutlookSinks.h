// How the Outlook add-in follows Outlook: one sink per folder window
// (explorer), per item window (inspector) and per mail item.  The item sink
// holds the mail's log entry and writes it onto the mail when it is sent or
// closed.
#pragma once

#include "qzSinkContainer.h"

#include "office/outlook.h"

class qzOutlookAddin;

// The version and WordMail tests of an inspector.
class qzOutlookUtility {
 public:
  virtual ~qzOutlookUtility() = default;
  static bool IsVersionAbove11(double version) { return version > 11.0; }
  // Never WordMail above Outlook 11.0; else the inspector's own flag.
  static bool IsWordMail(outlook::_Inspector* inspector, double version);
};

// One mail item the add-in follows.  Shared by its holders (the add-in's
// clicks, an explorer's selection, an inspector); it goes at its last release.
class qzOutlookItemSink : public qzSinkContainer, public qzOutlookUtility {
 public:
  explicit qzOutlookItemSink(qzOutlookAddin* owner) : owner_(owner) {}
  ~qzOutlookItemSink() override;

  void AddUse() { ++uses_; }
  void ReleaseUse();

  HRESULT PutItem(outlook::_MailItem* mail);
  bool IsSameItem(outlook::_MailItem* mail);

  void OnItemReply(IDispatch* response);
  void OnItemSend();
  void OnItemClose();

  // Takes `logID` as this mail's pending entry, with the entry's job.
  void RecordEntry(long logID);
  // Action 0, ids -1, and (when `deleteProperty`) no "VYLogID" on the mail.
  void ClearLogFields(bool deleteProperty);

  outlook::_MailItem* Mail() const { return mail_; }
  const void* Identity() const { return identity_; }
  long Action() const { return action_; }
  long LogID() const { return logID_; }
  long JobID() const { return jobID_; }
  int Uses() const { return uses_; }

 private:
  void WriteLogFields();
  void SaveMailIfSavedBefore();
  void SaveMail();
  void CloseInspectorSink(bool onlyReplySource);

  qzOutlookAddin* owner_;
  int uses_ = 0;
  CComPtr<outlook::_MailItem> mail_;
  const void* identity_ = nullptr;
  bool savedBefore_ = false;
  bool sent_ = false;
  long action_ = 0;
  long logID_ = -1;
  long jobID_ = -1;
};

// One folder window: its selection is followed.
class qzOutlookExplorer : public qzSinkContainer {
 public:
  explicit qzOutlookExplorer(qzOutlookAddin* owner) : owner_(owner) {}
  ~qzOutlookExplorer() override { Detach(); }

  HRESULT PutExplorer(outlook::_Explorer* explorer);
  void Detach();
  void OnExplorerSelectionChange();
  void OnExplorerClose();
  qzOutlookItemSink* ItemSink() const { return itemSink_; }

 private:
  void ReleaseItemSink();

  qzOutlookAddin* owner_;
  CComPtr<outlook::_Explorer> explorer_;
  qzOutlookItemSink* itemSink_ = nullptr;
};

// One item window: its bar follows the item it shows.
class qzOutlookInspectorSink : public qzSinkContainer, public qzOutlookUtility {
 public:
  explicit qzOutlookInspectorSink(qzOutlookAddin* owner) : owner_(owner) {}
  ~qzOutlookInspectorSink() override { Detach(); }

  HRESULT PutInspector(outlook::_Inspector* inspector, bool replyPending);
  void RefreshActiveItem(outlook::_MailItem* mail);
  void Detach();
  void OnInspectorActivate();
  void OnInspectorClose();
  void OnUpdateCommandBar();

  outlook::_Inspector* Inspector() const { return inspector_; }
  qzOutlookItemSink* ItemSink() const { return itemSink_; }
  bool ReplySource() const { return replySource_; }
  void SetReplySource() { replySource_ = true; }

 private:
  void ReleaseItemSink();
  CComPtr<office::CommandBars> Bars();

  qzOutlookAddin* owner_;
  CComPtr<outlook::_Inspector> inspector_;
  qzOutlookItemSink* itemSink_ = nullptr;
  bool barHidden_ = false;
  bool replySource_ = false;
};

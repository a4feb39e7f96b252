// CCorrLogEntryDetailsDlg: dialog 1710, "Correspondence Log - Entry Form",
// in which the user fills in or changes one correspondence-log entry before
// it is logged.  Each field is written to the entry as soon as the user
// leaves it (and every field still pending on OK), so that on OK the entry
// holds everything; the form never saves the entry.
//
// An entry of type 2 (an e-mail) is shown without From, To, Cc and Subject,
// which the mail item carries itself.  A form opened view-only, and every
// field whose property the entry reports read-only, takes no changes.
#pragma once

#include "business/corrlog/ICorrLogEntry.h"
#include "com/ptr.h"
#include "corrlog/view/InvalidEntry.h"
#include "mfc/afxframe.h"
#include "vydm/exchange.h"
#include "vydm/query.h"
#include "vydm/strformatter.h"
#include "vydm/vywin.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class qzContactComboDataSet;
class qzContactDBXMLCombo;
class qzExtJobDBCombo;
class qzMultiContactEditBox;
class qzSpecSectionDBCombo;
class vydmCalendarCombo;
class vydmDropDownList;
class vyPersistWindowState;
class vyTask;

constexpr UINT kEntryFormDialogId = 1710;

// The form's controls.
namespace entryform {
inline constexpr UINT kJob = 1056;
inline constexpr UINT kFrom = 1059;
inline constexpr UINT kFromButton = 1060;
inline constexpr UINT kTo = 1057;
inline constexpr UINT kToButton = 1058;
inline constexpr UINT kCc = 1061;
inline constexpr UINT kCcButton = 1062;
inline constexpr UINT kSubject = 247;
inline constexpr UINT kComments = 1043;
inline constexpr UINT kStatus = 252;
inline constexpr UINT kSpecSection = 1063;
inline constexpr UINT kDueBy = 1066;
inline constexpr UINT kType = 1069;
inline constexpr UINT kUrgency = 1065;
inline constexpr UINT kSentVia = 1068;
// The labels that e-mail mode hides.
inline constexpr UINT kFromLabel = 256;
inline constexpr UINT kToLabel = 244;
inline constexpr UINT kCcLabel = 245;
inline constexpr UINT kSubjectLabel = 246;
inline constexpr int kSubjectLength = 250;
inline constexpr int kCommentsLength = 4000;
// The caption of the form's own message boxes.
using letterview::kMessageCaption;
}  // namespace entryform

class CCorrLogEntryDetailsDlg : public vyDialog {
 public:
  // `task` is the module's entry-details task, which the job, contact and
  // section fields work for.  Nothing is read from the entry yet.
  CCorrLogEntryDetailsDlg(ICorrLogEntry* entry, CWnd* parent, vyTask& task, bool viewOnly = false);
  ~CCorrLogEntryDetailsDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* message) override;

  // The entry the form edits.
  ICorrLogEntry* Entry() const { return entry_; }
  bool EmailMode() const { return emailMode_; }
  bool Changed() const;
  bool ViewOnly() const { return viewOnly_; }

  // What the job field showed as the form was left with OK.
  const QString& JobTextLeft() const { return jobTextLeft_; }
  // What a form showed for the job `job` as it was left with OK: the field
  // shows it again when the job cannot be looked up (its file cannot be
  // read), so that a form that comes back after a save it could not make
  // keeps the job as typed.
  void KeepJobShown(long job, const QString& text) {
    jobShownBefore_ = job;
    textShownBefore_ = text;
  }

  // The job id the job field's text stands for: "" for an empty field, "0"
  // for a text that names no job.
  QString ResolveJobId() const;

  // The controls, for the windows that drive the form.
  qzExtJobDBCombo* JobField() const { return job_.get(); }
  qzContactDBXMLCombo* FromField() const { return from_.get(); }
  qzMultiContactEditBox* ToField() const { return to_.get(); }
  qzMultiContactEditBox* CcField() const { return cc_.get(); }
  qzSpecSectionDBCombo* SpecSectionField() const { return section_.get(); }
  vydmCalendarCombo* DueByField() const { return dueBy_.get(); }
  vydmDropDownList* List(UINT id) const;

 private:
  // One field: the window it lives in, what it shows, and how it is written
  // to the entry.
  struct Field {
    UINT id;
    QWidget* area;
    std::function<QString()> shown;
    std::function<HRESULT()> commit;
    QString synced;  // what the entry holds, as the field shows it
  };

  void CreateControls();
  void CreateJobField();
  void CreateContactFields();
  void CreateFreeFields();
  void FillLists();
  void FillList(vydmDropDownList& list, short customList);
  void LayOut();
  int RightLabelWidth();
  void SetTabOrder();
  // Moves the entry's values into the fields (`load`) and locks the fields
  // whose properties are read-only (`applyReadOnly`).
  HRESULT LoadEntry(bool applyReadOnly, bool load);
  void LoadJob(bool applyReadOnly, bool load, bool readOnly, const QString& value);
  void SetFieldReadOnly(UINT id, bool readOnly);
  Field* FieldOf(UINT id);
  Field* FieldHolding(QWidget* widget);
  void OnFocusChanged(QWidget* old, QWidget* now);
  // Writes a field to the entry when it shows something new; false when the
  // entry refused it (the value stays pending).
  bool CommitField(Field& field);
  // Asks the validator whether the field may be left for `gained`; false
  // (after the reason was shown) when the field refused its text.
  bool VerifyField(const Field& field, QWidget* gained);
  bool CommitPendingFields();
  bool ValidateJob();
  void OnJobChanged();
  void ShowJobNotFound(const QString& text);
  void ShowLoggingNotice();
  void OnClose();
  bool IsNewEntry() const;

  CComPtr<ICorrLogEntry> entry_;
  CWnd* parentWindow_;
  vyTask& task_;
  bool viewOnly_;
  bool emailMode_ = false;
  bool changed_ = false;
  bool loading_ = false;
  bool committing_ = false;
  // Set when a field is left; one validation message clears it.
  bool showValidationMessage_ = false;
  QString lastJobId_;
  long jobShownBefore_ = 0;
  QString textShownBefore_;
  QString jobTextLeft_;

  vydmObjectManager objects_;
  vydmDEXtoTemplType<QString> jobValue_;
  vydmDEXtoTemplType<QString> fromValue_;
  vydmDEXtoTemplType<QString> toValue_;
  vydmDEXtoTemplType<QString> ccValue_;
  vydmDEXtoTemplType<QString> sectionValue_;
  std::unique_ptr<qzContactComboDataSet> contacts_;
  std::unique_ptr<qzExtJobDBCombo> job_;
  std::unique_ptr<qzContactDBXMLCombo> from_;
  std::unique_ptr<qzMultiContactEditBox> to_;
  std::unique_ptr<qzMultiContactEditBox> cc_;
  std::unique_ptr<qzSpecSectionDBCombo> section_;
  std::unique_ptr<vydmCalendarCombo> dueBy_;
  vyEdit subject_;
  vyEdit comments_;
  vyStrEditFormatter subjectFormat_{entryform::kSubjectLength, 0, 0};
  vyStrEditFormatter commentsFormat_{entryform::kCommentsLength, 0, 0};
  std::vector<std::unique_ptr<vydmDropDownList>> lists_;
  std::unique_ptr<vyPersistWindowState> windowState_;
  vyEditValidator validator_;
  std::vector<Field> fields_;
  QMetaObject::Connection focusWatch_;
};

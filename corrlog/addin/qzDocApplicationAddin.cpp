/*
 * Ties an open Office document to its correspondence log entry through custom document properties
 * holding a status flag, the entry id, the job id and the data folder. The event handlers read the
 * id from the document, fetch the entry through corrLog_, and then stamp the properties again or
 * remove them. An entry that already records another path is cloned when the document is saved or
 * its button is clicked, so the first document keeps its own entry. Entries are reached only after
 * login, and an entry must have its job before the document is stamped, because the stamp copies
 * it.
 */
#include "qzDocApplicationAddin.h"

#include "AddinCall.h"

#include "com/bstr.h"
#include "com/runtime.h"
#include "com/systemtime.h"
#include "com/variant.h"
#include "corrlog/view/Letterview_i.h"
#include "office/universalname.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "win/registry.h"

#include <QDateTime>


using office::CommandBarControl;
using office::CommandBars;
using office::DocumentProperties;
using office::DocumentProperty;

namespace {

constexpr UINT kClearEntryQuestion = 1719;
constexpr short kAnswerYes = 6;  // IDYES
constexpr int kPathMaxLength = 260;
constexpr int kJobNumberMaxLength = 31;
const char* const kOutlookVersions[] = {"15.0", "14.0", "12.0", "11.0"};

// Null stands for every way of having no entry: no log object, lid_Invalid, or an entry that does
// not load. Callers use it to choose between carrying on and making a new entry.
CComPtr<ICorrLogEntry> EntryOf(IqzCorrLog* corrLog, long logID) {
  CComPtr<ICorrLogEntry> entry;
  if (corrLog && logID != lid_Invalid && SUCCEEDED(corrLog->GetLogEntry(logID, &entry))) return entry;
  return nullptr;
}

QString DocumentPathOf(ICorrLogEntry* entry) {
  CComBSTR path;
  Check(entry->get_DocumentPath(&path));
  return path.ToQString();
}

bool IsPersisted(ICorrLogEntry* entry) {
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> persistent(entry);
  // A null entry has no interface to give and so ends here too, as a thrown E_NOINTERFACE.
  if (!persistent) throw AddinCallFailed(E_NOINTERFACE);
  VARIANT_BOOL persisted = VARIANT_FALSE;
  Check(persistent->IsPersisted(&persisted));
  return persisted != VARIANT_FALSE;
}

// Outlook's secure folder for opened attachments, or empty.
QString OutlookSecureTempFolder() {
  for (const char* version : kOutlookVersions) {
    const QString key = QStringLiteral("Software\\Microsoft\\Office\\%1\\Outlook\\Security").arg(QString::fromLatin1(version));
    // The first version key that exists decides, even if it names no folder: with keys for both
    // 15.0 and 14.0, the one for 14.0 is not read.
    if (!RegKeyExists(HKEY_CURRENT_USER, key)) continue;
    return RegGetString(HKEY_CURRENT_USER, key, QStringLiteral("OutlookSecureTempFolder"))
        .value_or(QString())
        .left(kPathMaxLength);
  }
  return {};
}

}  // namespace

// The same file can be named by drive letter or by network path. When just one side is universal,
// the other is converted before comparing: with P: mapped to \\srv\jobs, P:\a.doc equals
// \\srv\jobs\A.doc. Two paths of the same kind are compared as they stand, without regard to case.
bool _EquivalentPath(const QString& first, const QString& second) {
  QString left = first;
  QString right = second;
  const bool leftUniversal = office::IsUniversalPath(left);
  const bool rightUniversal = office::IsUniversalPath(right);
  if (leftUniversal && !rightUniversal) (void)office::GetUniversalName(second, &right);
  if (rightUniversal && !leftUniversal) (void)office::GetUniversalName(first, &left);
  return left.compare(right, Qt::CaseInsensitive) == 0;
}

qzDocApplicationAddin::qzDocApplicationAddin(UINT captionId, const char* barHiddenValue, long entryType)
    : qzApplicationAddin(captionId, barHiddenValue), entryType_(entryType) {}

// ---------------------------------------------------------------------------
// Properties.

HRESULT qzDocApplicationAddin::_ReadDocumentProperty(DocumentProperties* properties, const char* name,
                                                     VARIANT* value) {
  // The caller's value is left alone when the property is missing or unreadable, so callers can
  // put a default in it beforehand.
  long count = 0;
  if (!properties || FAILED(properties->get_Count(&count)) || count <= 0) return E_FAIL;
  CComPtr<DocumentProperty> property;
  if (FAILED(properties->get_Item(CComVariant(QString::fromLatin1(name)), &property)) || !property) return E_FAIL;
  CComVariant read;
  if (FAILED(property->get_Value(&read))) return E_FAIL;
  // The value is copied because the local variant frees its own string on return.
  return VariantCopy(value, &read);
}

// Updates the property if the document has it and adds it otherwise; type matters only when
// adding. Failures are ignored, so a caller cannot learn from this whether the value was written.
void qzDocApplicationAddin::_WriteDocumentProperty(DocumentProperties* properties, const char* name,
                                                   const VARIANT& value, long type) {
  CComPtr<DocumentProperty> property;
  if (SUCCEEDED(properties->get_Item(CComVariant(QString::fromLatin1(name)), &property)) && property) {
    (void)property->put_Value(value);
    return;
  }
  (void)properties->Add(CComBSTR(QString::fromLatin1(name)), VARIANT_FALSE, type, value, CComBSTR(QString()), nullptr);
}

// The value is converted, so a property stored as the text "42" reads as 42, while "abc" gives the
// fallback, as a missing property does.
long qzDocApplicationAddin::ReadLong(DocumentProperties* properties, const char* name, long fallback) {
  CComVariant value(fallback);
  if (FAILED(_ReadDocumentProperty(properties, name, &value))) return fallback;
  CComVariant number;
  if (FAILED(VariantChangeType(&number, &value, 0, VT_I4))) return fallback;
  return number.lVal;
}

QString qzDocApplicationAddin::ReadText(DocumentProperties* properties, const char* name) {
  CComVariant value{QString()};
  // Unlike ReadLong this does not convert: a property holding a number reads as empty text.
  if (FAILED(_ReadDocumentProperty(properties, name, &value)) || value.vt != VT_BSTR) return {};
  return QStringFromBSTR(value.bstrVal);
}

// The entry is fetched and its job id read before the first property is written, so a missing
// entry leaves the document's properties as they were.
HRESULT qzDocApplicationAddin::_SetDocumentLogProperties(DocumentProperties* properties, long logID) {
  return GuardedResult("qzDocApplicationAddin::_SetDocumentLogProperties", [&](HRESULT& last) {
    CComPtr<ICorrLogEntry> entry = EntryOf(corrLog_, logID);
    if (!entry) {
      ReportEventLog(QStringLiteral("qzDocApplicationAddin::_SetDocumentLogProperties failed to load log entry."));
      throw AddinCallFailed(E_FAIL);
    }
    LONG jobID = 0;
    Check(entry->get_JobID(&jobID));
    CComBSTR dataFolder;
    last = corrLog_->GetDataFolder(&dataFolder);
    // The flag is -1, the COM value for true, and _OnDocumentOpen tests for exactly that number.
    _WriteDocumentProperty(properties, kLogStatusProperty, CComVariant(short(-1)), office::msoPropertyTypeBoolean);
    _WriteDocumentProperty(properties, kLogIDProperty, CComVariant(logID), office::msoPropertyTypeNumber);
    _WriteDocumentProperty(properties, kLogJobIDProperty, CComVariant(static_cast<long>(jobID)),
                           office::msoPropertyTypeNumber);
    _WriteDocumentProperty(properties, kDataFolderProperty, CComVariant(dataFolder.ToQString()),
                           office::msoPropertyTypeString);
  });
}

// Properties that the document does not have are skipped, and the result is S_OK whatever
// happened, so this can be called on a document that was never stamped.
HRESULT qzDocApplicationAddin::_RemoveLoggedDocumentProperties(DocumentProperties* properties) {
  GuardedResult("qzDocApplicationAddin::_RemoveLoggedDocumentProperties", [&](HRESULT&) {
    for (const char* name : {kLogStatusProperty, kLogIDProperty, kLogJobIDProperty, kDataFolderProperty}) {
      CComPtr<DocumentProperty> property;
      if (SUCCEEDED(properties->get_Item(CComVariant(QString::fromLatin1(name)), &property)) && property)
        (void)property->Delete();
    }
  });
  return S_OK;
}

void qzDocApplicationAddin::StampDocument(DocumentProperties* properties, long logID) {
  // The saved state is read before the properties change, so that _SilentSave is told how the user
  // left the document and not how the stamping left it.
  const bool wasSaved = _IsDocSaved();
  _SetDocumentLogProperties(properties, logID);
  _SilentSave(wasSaved);
}

void qzDocApplicationAddin::UnstampDocument(DocumentProperties* properties) {
  const bool wasSaved = _IsDocSaved();
  _RemoveLoggedDocumentProperties(properties);
  _SilentSave(wasSaved);
}

void qzDocApplicationAddin::_StampEntryDateTime(ICorrLogEntry* entry) {
  // Date and time both come from one reading of the clock, so they cannot fall on different sides
  // of midnight.
  const QDateTime now = QDateTime::currentDateTime();
  SYSTEMTIME local{};
  local.wYear = static_cast<USHORT>(now.date().year());
  local.wMonth = static_cast<USHORT>(now.date().month());
  local.wDay = static_cast<USHORT>(now.date().day());
  local.wHour = static_cast<USHORT>(now.time().hour());
  local.wMinute = static_cast<USHORT>(now.time().minute());
  local.wSecond = static_cast<USHORT>(now.time().second());
  DATE date = 0;
  if (SystemTimeToVariantTime(&local, &date)) Check(entry->put_Date(date));
  // The time field gets the same clock reading with its date parts cleared. If a conversion fails,
  // the entry's field is left as it was.
  SYSTEMTIME timeOnly = local;
  timeOnly.wYear = timeOnly.wMonth = timeOnly.wDayOfWeek = timeOnly.wDay = 0;
  DATE time = 0;
  if (SystemTimeToVariantTime(&timeOnly, &time)) Check(entry->put_Time(time));
}

// ---------------------------------------------------------------------------
// Saving.

bool qzDocApplicationAddin::_IsDocLogPending(long logID, const QString& path, DocumentProperties*) {
  // An entry is pending if it was never written, records another path, or has unsaved edits. The
  // tests run in that order, so a new entry is pending before its path is looked at. A failure
  // answers false, and the callers then do not try to save.
  try {
    CComPtr<ICorrLogEntry> entry = EntryOf(corrLog_, logID);
    if (!entry) return false;
    if (!IsPersisted(entry)) return true;
    if (!_EquivalentPath(DocumentPathOf(entry), path)) return true;
    CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> persistent(entry);
    VARIANT_BOOL dirty = VARIANT_FALSE;
    Check(persistent->IsDirty(&dirty));
    return dirty != VARIANT_FALSE;
  } catch (...) {
    ReportException("qzDocApplicationAddin::_IsDocLogPending");
    return false;
  }
}

HRESULT qzDocApplicationAddin::_SaveLogEntry(DocumentProperties* properties, long logID, const QString& path) {
  return GuardedResult("qzDocApplicationAddin::_SaveLogEntry", [&](HRESULT& last) {
    CComPtr<ICorrLogEntry> entry;
    last = corrLog_ ? corrLog_->GetLogEntry(logID, &entry) : E_FAIL;
    if (FAILED(last) || !entry) throw AddinCallFailed(last);
    long id = logID;
    const QString entryPath = DocumentPathOf(entry);
    // The document was saved under another name. If entry 12 records a.doc and the file is now
    // b.doc, a clone, say 40, takes over b.doc, and 12 is closed and goes on describing a.doc.
    if (!entryPath.isEmpty() && !_EquivalentPath(entryPath, path)) {
      Check(corrLog_->CloneLogEntry(logID, &id));
      (void)corrLog_->CloseLogEntry(logID);
      // Stamping comes after cloning because it fetches the entry by the new id.
      StampDocument(properties, id);
      // The old reference is dropped first because a CComPtr must be empty before its address is
      // passed to receive a new pointer.
      entry.Release();
      last = corrLog_->GetLogEntry(id, &entry);
      if (FAILED(last) || !entry) throw AddinCallFailed(last);
    }
    if (!IsPersisted(entry)) {
      if (DocumentPathOf(entry).isEmpty()) Check(entry->put_DocumentPath(CComBSTR(path)));
      // Only an entry not yet written is stamped with the time, so saving a logged document again
      // keeps its first log time.
      _StampEntryDateTime(entry);
    }
    QString validation;
    last = SaveLogEntry(id, &validation);
    if (SUCCEEDED(last)) return;
    // An entry that cannot be saved is no longer the document's: a saved
    // file must not carry the id of an entry that was never written.
    if (last == kEntryNotValid) {
      _DisplayErrorMessage(qzError_VALIDATION_ERROR, false, validation.left(kPathMaxLength - 1));
    } else {
      _DisplayErrorMessage(qzError_DELETED, false);
    }
    UnstampDocument(properties);
  });
}

// ---------------------------------------------------------------------------
// The user's acts.

HRESULT qzDocApplicationAddin::_OnClickButton(CommandBarControl*, DocumentProperties* properties,
                                              const QString& path, long entryType) {
  // Finds the entry to show, in order: the one the document carries, a clone of it if the path
  // differs, or a new one. Only then is the dialog opened, and its answer decides whether the
  // document is stamped.
  return GuardedResult("qzDocApplicationAddin::_OnClickButton", [&](HRESULT& last) {
    CComPtr<CommandBars> bars;
    last = _GetCommandBars(&bars);
    if (FAILED(last)) return;
    CComPtr<CommandBarControl> combo;
    Check(_FindJobCombo(bars, &combo));
    if (!combo) throw AddinCallFailed(E_FAIL);
    // The data folder stamped in the document is passed to the login, so that its entry id is
    // looked up in the log it came from.
    const QString dataFolder = ReadText(properties, kDataFolderProperty);
    if (!loggedIn_) {
      // A cancelled login succeeds without logging in: nothing more to do.
      if (FAILED(_Login(dataFolder, false)) || !loggedIn_) {
        last = S_OK;
        return;
      }
      Check(combo->put_Enabled(VARIANT_TRUE));
      last = _FillJobCombo(combo, true);
    }
    const long carried = ReadLong(properties, kLogIDProperty, lid_Invalid);
    long id = carried;
    CComPtr<ICorrLogEntry> entry = EntryOf(corrLog_, carried);
    // The id alone is not enough. An entry that does not match the job stamped in the document and
    // this entry type is dropped here, and a new entry is made below.
    if (entry && !_EntryMatches(entry, ReadLong(properties, kLogJobIDProperty, -1), entryType)) entry.Release();
    if (entry) {
      const QString entryPath = DocumentPathOf(entry);
      if (!entryPath.isEmpty() && !_EquivalentPath(entryPath, path)) {
        Check(corrLog_->CloneLogEntry(carried, &id));
        (void)corrLog_->CloseLogEntry(carried);
        // The removal and the new stamp share one reading of the saved state and one _SilentSave,
        // so the document is not handled twice.
        const bool wasSaved = _IsDocSaved();
        _RemoveLoggedDocumentProperties(properties);
        _SetDocumentLogProperties(properties, id);
        _SilentSave(wasSaved);
      }
    } else {
      Check(corrLog_->NewLogEntry(entryType_, &id));
      if (!EntryOf(corrLog_, id)) throw AddinCallFailed(E_FAIL);
    }
    // Read after any cloning, so it tells an entry the document already carries from one made just
    // for this click. On cancel, clone 40 equals the stamped 40 and stays open, while a new entry
    // 41 differs from the stamped id and is closed.
    const long documentID = ReadLong(properties, kLogIDProperty, lid_Invalid);
    if (_DisplayLogEntryDialog(&id, false)) {
      StampDocument(properties, id);
    } else if (id != documentID) {
      (void)corrLog_->CloseLogEntry(id);
    }
    last = _UpdateJobCombo(properties, combo);
  });
}

HRESULT qzDocApplicationAddin::_OnChangeCombo(CommandBarControl* control, DocumentProperties* properties,
                                              const QString&, VARIANT_BOOL readOnly, long entryType) {
  // Works out the chosen job and the document's current entry first, then handles the cases in
  // turn: same job, read-only document, no job chosen, and a real change of job.
  return GuardedResult("qzDocApplicationAddin::_OnChangeCombo", [&](HRESULT& last) {
    CComPtr<CommandBarControl> combo(control);
    const QString dataFolder = ReadText(properties, kDataFolderProperty);
    if (!loggedIn_) {
      last = _Login(dataFolder, false);
      if (FAILED(last) || !loggedIn_) {
        ReportEventLog(QStringLiteral("qzDocApplicationAddin::_OnChangeCombo failed to login to QZ"));
        return;
      }
      last = _FillJobCombo(combo, true);
    }
    long count = 0;
    Check(combo->get_ListCount(&count));
    // The list has an item besides the jobs, "Select Job", so a single item means that there are
    // no jobs.
    if (count <= 1) {
      _DisplayErrorMessage(qzError_NO_JOBS, false);
      return;
    }
    CComBSTR chosenText;
    Check(combo->get_Text(&chosenText));
    long chosenJob = -1;
    for (const JobEntry& job : Jobs()) {
      // The control gives only its text, so the job is found by its displayed text; of two jobs
      // with equal texts the first is taken. Text that matches no job leaves -1.
      if (job.text == chosenText.ToQString()) {
        chosenJob = job.jobID;
        break;
      }
    }
    long id = ReadLong(properties, kLogIDProperty, lid_Invalid);
    // After this block id is either an entry that matches the document or lid_Invalid, and the
    // later branches rely on that. Choosing the job the entry already has ends here, so it neither
    // clones nor stamps anything.
    if (CComPtr<ICorrLogEntry> entry = EntryOf(corrLog_, id)) {
      if (_EntryMatches(entry, ReadLong(properties, kLogJobIDProperty, -1), entryType)) {
        LONG entryJob = 0;
        Check(entry->get_JobID(&entryJob));
        if (entryJob == chosenJob) return;
      } else {
        id = lid_Invalid;
      }
    } else {
      id = lid_Invalid;
    }
    // Tested after the same-job case, so choosing the current job in a read-only document gives no
    // error. The combo is then set back to the document's own job.
    if (readOnly == VARIANT_TRUE) {
      _DisplayErrorMessage(qzError_READ_ONLY, false);
      last = _UpdateJobCombo(properties, combo);
      return;
    }
    if (chosenJob == -1) {  // "Select Job"
      if (id == lid_Invalid) return;
      if (AskYesNo(kClearEntryQuestion) == kAnswerYes) {
        (void)corrLog_->CloseLogEntry(id);
        UnstampDocument(properties);
      } else {
        // The user kept the entry, so the combo must show its job again and not "Select Job".
        last = _UpdateJobCombo(properties, combo);
      }
      return;
    }
    if (id != lid_Invalid) {
      // An entry already written keeps its job, and a clone takes the new one: saved entry 12
      // stays with its old job while clone 40 goes with the document. An unwritten entry is simply
      // given the new job.
      if (IsPersisted(EntryOf(corrLog_, id))) {
        const long old = id;
        // Cloning comes before closing because closing drops unsaved edits; the clone would then
        // be copied from the stored entry.
        Check(corrLog_->CloneLogEntry(old, &id));
        (void)corrLog_->CloseLogEntry(old);
      }
    } else {
      last = corrLog_->NewLogEntry(entryType_, &id);
      if (FAILED(last) || id == lid_Invalid) return;
      CComPtr<ICorrLogEntry> made = EntryOf(corrLog_, id);
      if (!made) throw AddinCallFailed(E_FAIL);
      Check(made->put_JobID(chosenJob));
      StampDocument(properties, id);
      last = _UpdateJobCombo(properties, combo);
    }
    CComPtr<ICorrLogEntry> entry = EntryOf(corrLog_, id);
    if (!entry) throw AddinCallFailed(E_FAIL);
    // The job is set before stamping because the stamp copies the job id out of the entry, and
    // later calls compare the two through _EntryMatches.
    Check(entry->put_JobID(chosenJob));
    StampDocument(properties, id);
  });
}

bool qzDocApplicationAddin::OpenedFromMail(const QString& path) {
  const QString folder = OutlookSecureTempFolder();
  // An empty folder would take in every document.
  return !folder.isEmpty() && path.left(folder.size()).compare(folder, Qt::CaseInsensitive) == 0;
}

HRESULT qzDocApplicationAddin::_OnDocumentOpen(DocumentProperties* properties, const QString& path) {
  return GuardedResult("qzDocApplicationAddin::_OnDocumentOpen", [&](HRESULT& last) {
    if (OpenedFromMail(path)) {
      // A document that came by mail may carry the properties of the entry it was logged under.
      // They are removed so that this copy does not act on that entry.
      _RemoveLoggedDocumentProperties(properties);
      _SetBarVisibility(QString::fromLatin1(kLogBarName), true);
      // Marked as saved last, after the properties have been removed, because the removal is not
      // an edit by the user.
      _SetDocSaved(true);
      return;
    }
    // The default of 0 survives a failed read, so a document without the property leaves at the
    // test below. A stored true converts to -1 and passes.
    CComVariant status(short(0));
    (void)_ReadDocumentProperty(properties, kLogStatusProperty, &status);
    CComVariant flag;
    if (FAILED(VariantChangeType(&flag, &status, 0, VT_I2)) || flag.iVal != -1) return;
    const long id = ReadLong(properties, kLogIDProperty, lid_Invalid);
    if (loggedIn_ && id != lid_Invalid) {
      const bool wasSaved = _IsDocSaved();
      CComPtr<ICorrLogEntry> entry = EntryOf(corrLog_, id);
      if (!entry) throw AddinCallFailed(E_FAIL);
      // A document found at another path loses its properties here and is not given a clone;
      // opening a copy does not create an entry.
      if (!_EquivalentPath(DocumentPathOf(entry), path)) _RemoveLoggedDocumentProperties(properties);
      _SilentSave(wasSaved);
    }
    CComPtr<CommandBars> bars;
    last = _GetCommandBars(&bars);
    if (FAILED(last)) return;
    CComPtr<CommandBarControl> combo;
    if (SUCCEEDED(_FindJobCombo(bars, &combo)) && combo) _UpdateJobCombo(properties, combo);
  });
}

HRESULT qzDocApplicationAddin::_OnDocumentSave(DocumentProperties* properties, const QString& path, bool saveAsUI,
                                               bool hasPath) {
  return GuardedResult("qzDocApplicationAddin::_OnDocumentSave", [&](HRESULT& last) {
    if (!loggedIn_) {
      last = E_ACCESSDENIED;
      return;
    }
    // Saves made while silentSave_ is set are passed over: _SaveLogEntry can stamp the document,
    // and stamping ends in _SilentSave. Saves without saveAsUI are left for _OnDocumentClose to
    // catch.
    if (silentSave_ || !saveAsUI) return;
    const long id = ReadLong(properties, kLogIDProperty, lid_Invalid);
    if (id == lid_Invalid) return;
    // Without a path there is nothing to record in the entry yet, so only a default path is set
    // and the entry waits for a later save or the close.
    if (!hasPath) {
      last = _SetDefaultFilePath(id);
    } else if (_IsDocLogPending(id, path, properties)) {
      last = _SaveLogEntry(properties, id, path);
    }
  });
}

HRESULT qzDocApplicationAddin::_OnDocumentClose(DocumentProperties* properties, const QString& path) {
  return GuardedResult("qzDocApplicationAddin::_OnDocumentClose", [&](HRESULT& last) {
    const long id = ReadLong(properties, kLogIDProperty, lid_Invalid);
    if (id == lid_Invalid || !loggedIn_) return;
    // This catches entries that the save handler passed over. An entry without changes at the same
    // path is not pending and is not written again.
    if (_IsDocLogPending(id, path, properties)) last = _SaveLogEntry(properties, id, path);
    _SaveBarState();
  });
}

HRESULT qzDocApplicationAddin::_OnWindowActivate(DocumentProperties* properties) {
  return GuardedResult("qzDocApplicationAddin::_OnWindowActivate", [&](HRESULT& last) {
    CComPtr<CommandBars> bars;
    last = _GetCommandBars(&bars);
    if (FAILED(last)) return;
    CComPtr<CommandBarControl> combo;
    // Each document carries its own entry id, so the combo is refreshed from the document that has
    // just become active.
    if (SUCCEEDED(_FindJobCombo(bars, &combo)) && combo) last = _UpdateJobCombo(properties, combo);
  });
}

HRESULT qzDocApplicationAddin::_UpdateJobCombo(DocumentProperties* properties, CommandBarControl* combo) {
  return GuardedResult("qzDocApplicationAddin::_UpdateJobCombo", [&](HRESULT& last) {
    last = qzApplicationAddin::_UpdateJobCombo(combo, ReadLong(properties, kLogIDProperty, lid_Invalid));
  });
}

bool qzDocApplicationAddin::_GetJobNumber(long jobID, QString* text, int size) {
  // The number is what stands in the last parentheses of the job's text: "Dock (North) (2041)"
  // gives "2041". Text without an opening parenthesis, or ending in "()", is kept whole. An
  // unknown job gives empty text and false.
  text->clear();
  const JobEntry* job = FindJob(jobID);
  if (job) *text = job->text.left(std::max(size - 1, 0));
  const qsizetype open = text->lastIndexOf(u'(');
  if (open >= 0 && text->size() - open - 1 >= 2) *text = text->mid(open + 1).chopped(1).left(kJobNumberMaxLength);
  return job != nullptr;
}

bool qzDocApplicationAddin::JobFolderOfEntry(long logID, QString* folder, HRESULT* last) {
  // False can come before the entry is asked for, and *last is then untouched, so callers must not
  // read it as this call's result. *folder is written only on success.
  if (!loggedIn_ || !corrLog_) return false;
  CComPtr<ICorrLogEntry> entry;
  *last = corrLog_->GetLogEntry(logID, &entry);
  if (FAILED(*last) || !entry) return false;
  LONG jobID = 0;
  Check(entry->get_JobID(&jobID));
  QString number;
  // GetJobFolder looks up by job number and not by job id, so the id is first turned into the
  // number shown in the job list; a job missing from that list has no folder here.
  if (!_GetJobNumber(jobID, &number, 32)) return false;
  CComPtr<vyCorrLog::ICorrLogUtils> utilities;
  Check(corrLog_->GetCorrLogUtils(&utilities));
  if (!utilities) return false;
  CComBSTR path;
  Check(utilities->GetJobFolder(CComBSTR(number), &path));
  *folder = path.ToQString();
  return true;
}

// What Word and Excel share: the four custom properties that tie a document
// to its log entry, and the roads of "Add to Log", of a job chosen in the
// combo, and of a document opened, saved, closed or brought to the front.
#pragma once

#include "qzApplicationAddin.h"

inline constexpr char kLogStatusProperty[] = "qzLogStatus";
inline constexpr char kLogIDProperty[] = "qzLogID";
inline constexpr char kLogJobIDProperty[] = "qzLogJobID";
inline constexpr char kDataFolderProperty[] = "qzDataFolder";
// The longest job folder Word and Excel are given as their default file folder.
inline constexpr int kFolderMaxLength = 259;

class qzDocApplicationAddin : public qzApplicationAddin {
 public:
  qzDocApplicationAddin(UINT captionId, const char* barHiddenValue, long entryType);

  virtual bool _IsDocSaved() = 0;
  virtual void _SilentSave(bool save) = 0;
  virtual void _SetDocSaved(bool saved) = 0;
  virtual HRESULT _SetDefaultFilePath(long logID) = 0;
  virtual HRESULT _RestoreDefaultFilePath() = 0;
  virtual HRESULT _UpdateJobCombo(office::DocumentProperties* properties, office::CommandBarControl* combo);
  using qzApplicationAddin::_UpdateJobCombo;

  HRESULT _OnClickButton(office::CommandBarControl* button, office::DocumentProperties* properties,
                         const QString& path, long entryType);
  HRESULT _OnChangeCombo(office::CommandBarControl* control, office::DocumentProperties* properties,
                         const QString& path, VARIANT_BOOL readOnly, long entryType);
  HRESULT _OnDocumentOpen(office::DocumentProperties* properties, const QString& path);
  HRESULT _OnDocumentSave(office::DocumentProperties* properties, const QString& path, bool saveAsUI,
                          bool hasPath);
  HRESULT _OnDocumentClose(office::DocumentProperties* properties, const QString& path);
  HRESULT _OnWindowActivate(office::DocumentProperties* properties);
  bool _GetJobNumber(long jobID, QString* text, int size);
  // The folder of the job of entry `logID` (from the log's utilities), when
  // logged in; false without one.  `last` keeps the entry lookup's result.
  bool JobFolderOfEntry(long logID, QString* folder, HRESULT* last);

  static HRESULT _ReadDocumentProperty(office::DocumentProperties* properties, const char* name, VARIANT* value);
  static void _WriteDocumentProperty(office::DocumentProperties* properties, const char* name, const VARIANT& value,
                                     long type);
  HRESULT _SetDocumentLogProperties(office::DocumentProperties* properties, long logID);
  HRESULT _RemoveLoggedDocumentProperties(office::DocumentProperties* properties);
  bool _IsDocLogPending(long logID, const QString& path, office::DocumentProperties* properties);
  HRESULT _SaveLogEntry(office::DocumentProperties* properties, long logID, const QString& path);
  static void _StampEntryDateTime(ICorrLogEntry* entry);

 protected:
  long entryType_;
  bool silentSave_ = false;

 private:
  static long ReadLong(office::DocumentProperties* properties, const char* name, long fallback);
  static QString ReadText(office::DocumentProperties* properties, const char* name);
  // Writes the properties of `logID` and saves silently if the document had
  // no unsaved changes before; likewise for removing them.
  void StampDocument(office::DocumentProperties* properties, long logID);
  void UnstampDocument(office::DocumentProperties* properties);
  bool OpenedFromMail(const QString& path);
};

// Whether two paths name the same file: compared without regard to case,
// after turning the one that is not universal into its universal name when
// the other is.
bool _EquivalentPath(const QString& first, const QString& second);

// The preferred job: the last job a user picked in any job field, kept per
// user and per data folder, so that the next job field can prefill with it.
// Whether prefilling is wanted at all is the company's "Use last <16>"
// setting, read once through the module's settings service.
#pragma once

#include "mfc/afxstr.h"

class qzPreferredJob {
 public:
  virtual ~qzPreferredJob();
  qzPreferredJob(const qzPreferredJob&) = default;
  qzPreferredJob& operator=(const qzPreferredJob&) = default;

  // The process's one instance, made on the first call.
  static qzPreferredJob* Instance();
  static void DeleteInstance();

  bool UsePrefill() const { return m_bUsePrefill; }
  long JobIndex() const { return m_lJobIndex; }
  CString JobNumber() const { return m_sJobNumber; }
  CString JobDescription() const { return m_sJobDescription; }
  // "None" for no job; otherwise "<description> (<number as shown>)".
  CString JobDescriptionNumber() const;

  // Keeps and stores the job, when prefilling is wanted.
  void UpdatePreferredJob(long index, CString description, CString number);
  // Forgets the job (and stores that).
  void Clear();

  static qzPreferredJob* m_pInstance;
  static const CString m_sDataFolderRegKey;
  static const CString m_sJobIndexRegKey;
  static const CString m_sJobNumberRegKey;
  static const CString m_sJobDescriptionRegKey;
  static const CString m_sNoJob;

 private:
  qzPreferredJob();
  void _ReadJobFromRegistry();
  void _WriteJobToRegistry();

  long m_lJobIndex = 0;
  CString m_sJobDescription;
  CString m_sJobNumber;
  bool m_bUsePrefill = false;
};

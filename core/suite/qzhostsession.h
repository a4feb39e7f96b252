// What a host program does around its run: opens its data folder (the
// per-user default when none is named, made with its data files and the
// suite's settings at their defaults; a named folder is checked first, and
// made a data folder the same way when it is empty), registers the suite's
// servers, and brackets the run with CreateFactory and DeleteFactory.
//
//   qzHostSession session(folderFromCommandLine);   // empty: the default
//   if (!session.Started()) { report session.Error(); return 1; }
//   ... run ...                                      // torn down at scope end
#pragma once

#include "mfc/afxstr.h"

class qzHostSession {
 public:
  explicit qzHostSession(const CString& dataFolder = CString());
  // Ends the bracket and lets go of everything the library keeps of the
  // suite's objects (the preferred job, the key factory, the job-cost
  // controls, ...: qzsuitekept.h).
  ~qzHostSession();
  qzHostSession(const qzHostSession&) = delete;
  qzHostSession& operator=(const qzHostSession&) = delete;

  bool Started() const { return m_bStarted; }
  // Why it did not start.
  const CString& Error() const { return m_sError; }
  // What the person is to know of a start that went on (settings of the
  // data folder that could not be stored, and why); empty when nothing.
  const CString& Notice() const { return m_sNotice; }
  // The data folder in use.
  const CString& DataFolder() const { return m_sDataFolder; }
  // Whether it did not start because the named folder cannot be a data
  // folder (a file, missing, unwritable, or holding other files).
  bool FolderRefused() const { return m_bFolderRefused; }

 private:
  bool Start(const CString& dataFolder);
  bool OpenNamedFolder(const CString& dataFolder);

  bool m_bStarted = false;
  bool m_bFolderRefused = false;
  CString m_sError;
  CString m_sNotice;
  CString m_sDataFolder;
};

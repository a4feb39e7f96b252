// Record-level security of the data files.
//
// A table whose declaration names a security column keeps a security id in
// each record.  Record-level security is enabled per code of file in the
// data folder's control file (xio_rls_set_enabled_def), and is on for the
// folder as a whole while any code has it enabled.  An open of a file
// whose code has it enabled gives it effect by taking policy RLS_AUTH_FILE
// (vyioDataFile::rlsSetFilePolicy, xio_rls_set_file_policy): from then on,
// the cursors on that open pass over the records whose security id the
// process's user does not hold in the folder's rights file (kind
// vyioRights::kRecordSecurityKind).  A keyed fetch that meets only such
// records answers 21, and the open's security status (xio_rls_status)
// tells it; scans go on to the next record the user may read.  A record
// with an empty security id is read by everyone; a folder without a rights
// file lets no one read a secured record.  What the user holds is read when
// the policy is set.
#pragma once

#include "vycommon/rightsfile.h"

#include <QString>
#include <memory>

class vyioOpenFile;

class vyioRecordGate {
 public:
  // Whether the control file enables record-level security for a code, or
  // for any code.
  static bool Enabled(const QString& code);
  static bool EnabledAnywhere();
  // The control file's key of a code's enabled state.
  static QString EnabledKey(const QString& code);

  // Gives a policy effect on an open file: a gate for the process's user
  // with RLS_AUTH_FILE where the file's code has security enabled, none
  // otherwise.
  static void Apply(vyioOpenFile& file, short policy);
  // The gate of an open file; null when its records are not secured.
  static vyioRecordGate* Of(vyioOpenFile& file);

  bool MayRead(const QString& securityId) const;
  // 21 when the open's last fetch met only records hidden from the user, else 0.
  short Status() const { return status_; }
  void SetStatus(short status) { status_ = status; }

 private:
  vyioRecordGate(std::optional<vyioRights::Held> held) : held_(std::move(held)) {}

  std::optional<vyioRights::Held> held_;
  short status_ = 0;
};

// The job-cost application's data file ("JCM", "jobcost.jcm" in the data
// folder) and the address book ("VAB", "addressbook.vab"); their tables are
// described in jobcostdata/tables.h.  The suite library declares both kinds
// when it loads, so that any data folder can hold them.  Commitments are read
// and written here for the callers that know no more of the file.
#pragma once

#include "com/types.h"
#include "vycommon/status.h"

#include <QString>
#include <optional>

namespace vysuite {

inline constexpr char kJobCostFileCode[] = "JCM";

struct Commitment {
  QString id;     // at most 20 characters; compared as stored
  long type = 2;  // 1 subcontract, 2 purchase order
  bool closed = false;
  bool units = false;  // whether the commitment is kept in units
};

// The job-cost file's path in a folder.
QString JobCostFilePath(const QString& folder);
// Creates the folder's job-cost file and address book when they are
// missing; false, with the data-file layer's status in `status` and the
// code of the file that could not be opened or made in `failedCode`, when
// one cannot be made.
bool CreateJobCostFile(const QString& folder, vyioStatus::Status* status = nullptr, QString* failedCode = nullptr);

// The commitment of that id; nothing when the file or the commitment is not
// there.  S_OK, or the failure, in *result.
std::optional<Commitment> FindCommitment(const QString& folder, const QString& id, HRESULT* result = nullptr);
// Adds or replaces a commitment; the file is created when missing.
HRESULT WriteCommitment(const QString& folder, const Commitment& commitment);

}  // namespace vysuite

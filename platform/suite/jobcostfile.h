// The job-cost application's data file ("JCM", "jobcost.jcm" in the data
// folder) with its commitments.  The suite library declares the kind when it
// loads, so that any data folder can hold one.
#pragma once

#include "com/types.h"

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
// Creates the folder's job-cost file when it is missing; false when it
// cannot be made.
bool CreateJobCostFile(const QString& folder);

// The commitment of that id; nothing when the file or the commitment is not
// there.  S_OK, or the failure, in *result.
std::optional<Commitment> FindCommitment(const QString& folder, const QString& id, HRESULT* result = nullptr);
// Adds or replaces a commitment; the file is created when missing.
HRESULT WriteCommitment(const QString& folder, const Commitment& commitment);

}  // namespace vysuite

/*
 * Lets callers create a data folder's files and read or write commitments without knowing the
 * tables. Loading the library declares both file kinds, which must precede the opening of either.
 * Each commitment call makes a short-lived TableStore and converts between Commitment and a row by
 * column name.
 */
#include "suite/jobcostfile.h"

#include "suite/folderfile.h"
#include "suite/jobcostdata/store.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"

namespace vysuite {
namespace {

// Both kinds are declared when the library loads.
const bool declared = jc::DeclareFiles();

// The store refers to a table description that outlives it, so returning it by value is sound.
jc::TableStore commitments(const QString& folder) {
  return jc::TableStore(folder, jc::TableNamed(jc::kCommitments));
}

}  // namespace

QString JobCostFilePath(const QString& folder) {
  return vyPath::ResolveExisting(vyPath::Join(folder, vyioFileKinds::FileName(QString::fromLatin1(kJobCostFileCode))));
}

bool CreateJobCostFile(const QString& folder, vyioStatus::Status* status, QString* failedCode) {
  // A failed declaration ends the loop before any file is opened, and `failedCode` is then left
  // untouched.
  vyioStatus::Status made = declared ? vyioStatus::Success : vyioStatus::Failed;
  for (const char* code : {jc::kJobCostFile, jc::kAddressBookFile}) {
    // A failure on the address book leaves the job-cost file in place.
    if (made != vyioStatus::Success) break;
    FolderDataFile file;
    made = file.OpenIn(folder, QString::fromLatin1(code), true);
    if (made != vyioStatus::Success && failedCode) *failedCode = QString::fromLatin1(code);
  }
  if (status) *status = made;
  return made == vyioStatus::Success;
}

std::optional<Commitment> FindCommitment(const QString& folder, const QString& id, HRESULT* result) {
  const auto row = commitments(folder).Find({{QStringLiteral("CommitmentID"), vyioValue::FromText(id)}}, result);
  if (!row) return std::nullopt;
  return Commitment{row->Text(QStringLiteral("CommitmentID")), row->Integer(QStringLiteral("Type")),
                    row->Flag(QStringLiteral("Closed")), row->Flag(QStringLiteral("Units"))};
}

HRESULT WriteCommitment(const QString& folder, const Commitment& commitment) {
  // The limit equals the length of the CommitmentID column; an id of 21 characters is refused
  // before any file is opened.
  if (commitment.id.isEmpty() || commitment.id.size() > 20) return E_INVALIDARG;
  jc::Row row;
  row.SetText(QStringLiteral("CommitmentID"), commitment.id);
  row.SetInteger(QStringLiteral("Type"), commitment.type);
  row.SetInteger(QStringLiteral("Closed"), commitment.closed);
  row.SetInteger(QStringLiteral("Units"), commitment.units);
  return commitments(folder).Write(row);
}

}  // namespace vysuite

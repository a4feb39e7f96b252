#include "suite/jobcostfile.h"

#include "suite/folderfile.h"
#include "vycommon/cursor.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"
#include "vycommon/textvalues.h"

namespace vysuite {
namespace {

constexpr short kCommitmentTable = 1;

vyioFileDecl jobCostFileDecl() {
  vyioTableDecl commitments;
  commitments.number = kCommitmentTable;
  commitments.name = QStringLiteral("commitments");
  commitments.columns = {vyioColumnDecl::Alpha(QStringLiteral("CMID"), 20), vyioColumnDecl::Long(QStringLiteral("CMTYPE")),
                         vyioColumnDecl::Bool(QStringLiteral("CMCLOSED")), vyioColumnDecl::Bool(QStringLiteral("CMUNITS"))};
  commitments.indexes = {{0, {QStringLiteral("CMID")}, true}};
  vyioFileDecl decl;
  decl.code = QString::fromLatin1(kJobCostFileCode);
  decl.baseName = QStringLiteral("jobcost");
  decl.tables = {commitments};
  return decl;
}

// Declared when the library loads.
const bool declared = vyioFileKinds::Declare(jobCostFileDecl());

// A commitment row bound to a cursor.
struct CommitmentRow {
  vyAlpha id;
  vyNum<long> type;
  vyBool closed;
  vyBool units;

  void Bind(vyioCursor& cursor) {
    cursor.AttachColumn(QStringLiteral("CMID"), id);
    cursor.AttachColumn(QStringLiteral("CMTYPE"), type);
    cursor.AttachColumn(QStringLiteral("CMCLOSED"), closed);
    cursor.AttachColumn(QStringLiteral("CMUNITS"), units);
  }
};

HRESULT toHResult(vyioStatus::Status status) { return vyioStatus::ConvertToHRESULT(status); }

}  // namespace

QString JobCostFilePath(const QString& folder) {
  return vyPath::ResolveExisting(vyPath::Join(folder, vyioFileKinds::FileName(QString::fromLatin1(kJobCostFileCode))));
}

bool CreateJobCostFile(const QString& folder) {
  FolderDataFile file;
  return declared && file.OpenIn(folder, QString::fromLatin1(kJobCostFileCode), true) == vyioStatus::Success;
}

std::optional<Commitment> FindCommitment(const QString& folder, const QString& id, HRESULT* result) {
  HRESULT ignored = S_OK;
  HRESULT& answer = result ? *result : ignored;
  try {
    FolderDataFile file(1);
    vyioStatus::Status status = file.OpenIn(folder, QString::fromLatin1(kJobCostFileCode), false);
    if (status != vyioStatus::Success) {
      answer = toHResult(status);
      return std::nullopt;
    }
    vyioCursor cursor(file, kCommitmentTable, 0);
    CommitmentRow row;
    row.Bind(cursor);
    row.id = id;
    status = cursor.FetchEQ(false);
    answer = toHResult(status);
    if (status != vyioStatus::Success) return std::nullopt;
    return Commitment{row.id.Format(), row.type.Value(), row.closed.Value(), row.units.Value()};
  } catch (const x_abort_exception&) {
    answer = VYIO_E_ABORT;
    return std::nullopt;
  }
}

HRESULT WriteCommitment(const QString& folder, const Commitment& commitment) {
  if (commitment.id.isEmpty() || commitment.id.size() > 20) return E_INVALIDARG;
  try {
    FolderDataFile file;
    vyioStatus::Status status = file.OpenIn(folder, QString::fromLatin1(kJobCostFileCode), true);
    if (status != vyioStatus::Success) return toHResult(status);
    vyioCursor cursor(file, kCommitmentTable, 0);
    CommitmentRow row;
    row.Bind(cursor);
    row.id = commitment.id;
    status = cursor.FetchEQ(true);
    row.type = commitment.type;
    row.closed = commitment.closed;
    row.units = commitment.units;
    if (status == vyioStatus::Success) status = cursor.Update();
    else if (status == vyioStatus::NotFound) status = cursor.Insert();
    return toHResult(status);
  } catch (const x_abort_exception&) {
    return VYIO_E_ABORT;
  }
}

}  // namespace vysuite

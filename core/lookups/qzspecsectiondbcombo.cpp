/*
 * Sets up a drop-down over the master file's job specification sections and keeps its rows to one
 * job. ConstructDBCombo builds the data source first, then the job filter on its buffer, then the
 * grid and the combo. SetJob later moves the same filter to another job.
 */
#include "core/lookups/qzjobtext.h"
#include "core/lookups/qzspecsectiondbcombo.h"

#include "core/fieldcoreconstants.h"
#include "core/lookups/qzjobfilter.h"

using namespace qzjobtext;

namespace {

constexpr short kJobSpecSectionTable = 6;
constexpr long kNoJob = -1;
const QString kFilterColumn = QStringLiteral("JSID");

}  // namespace

qzSpecSectionDBCombo::qzSpecSectionDBCombo(CWnd* parent, unsigned short id, const vydmControlAttribs& attribs,
                                           vyTask& task, vydmObjectManager* objects, int listIndex,
                                           unsigned long style, const vydmDEXProxy& exchange)
    : qzDBComboBase(parent, id, attribs, task, MasterSpec(), kJobSpecSectionTable,
                    QStringLiteral("JSID,JSVALUE,JSDESC:JSVALUE,JSDESC"), objects, QStringLiteral("SpecSectionQuery"),
                    listIndex, style, exchange) {}

qzSpecSectionDBCombo::~qzSpecSectionDBCombo() {
  // The body runs before filter_ is destroyed, so the buffer lets go of the range while the filter
  // still exists. There is no buffer if the combo was never constructed.
  if (GetDataBuffer()) (void)GetDataBuffer()->DetachRange();
}

vydmDBComboBox* qzSpecSectionDBCombo::ConstructDBCombo() {
  BuildDataSource();
  GetDataBuffer()->SetAutoNewRow(false);
  filter_ = std::make_unique<qzJobFilter>(GetDataBuffer(), kFilterColumn);
  filter_->SetJob(kCurrentRowJob);
  vydmGridWnd* grid = MakeGrid(GridColumnStyle() & ~COLS_HDR, false);
  auto combo = std::make_unique<vydmDBComboBox>(Parent(), ControlId(), Attributes(), Exchange(), grid,
                                                ComboStyle() | kComboStyleFormatted);
  combo->ImplControl()->SetDisplayColumn(QStringLiteral("JSVALUE"));
  AdoptControl(nullptr, std::move(combo));
  return GetQZDBCombo();
}

void qzSpecSectionDBCombo::SetJob(long job) {
  // Before ConstructDBCombo there is no filter, and the job passed is not remembered.
  if (!filter_) return;
  GetDataBuffer()->SetFindValue(GetDataBuffer()->IndexForColumn(kFilterColumn), QString::number(job));
  filter_->SetJob(job == kCurrentRowJob ? kNoJob : job);
  // Moving to the top comes last so that it acts on the new job's rows.
  GetDataBuffer()->MoveToTop();
}

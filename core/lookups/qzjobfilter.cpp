/*
 * Keeps at most one key range on the source. SetJob detaches the old range, ends it, and attaches
 * a new one built on the index the source has at that moment.
 */
#include "core/lookups/qzjobfilter.h"

#include "core/fieldcoreconstants.h"
#include "vycommon/ranges.h"
#include "vycommon/xio.h"
#include "vydm/bufferedfile.h"

qzJobFilter::qzJobFilter(vydmBufferedFileDataSource* source, const CString& columnId)
    : columnId_(columnId), source_(source) {}

qzJobFilter::~qzJobFilter() {
  if (range_ != 0) (void)xr_term_ranges(range_);
}

void qzJobFilter::SetJob(long job) {
  // Job 0 is resolved while the old range still stands: a current row holding 42 makes this job
  // 42.
  if (job == kCurrentRowJob) job = source_->NewValueAsString(source_->IndexForColumn(columnId_)).toLong();
  if (range_ != 0) {
    (void)source_->DetachRange();
    (void)xr_term_ranges(range_);
    range_ = 0;
  }
  // Kept even when no range can be made: GetJob() then gives the job asked for while RangeHandle()
  // is 0.
  job_ = job;
  const vyioCursor* cursor = source_->FileCursor();
  if (!cursor) return;
  xr_setup_def setup;
  setup.fileNum = cursor->File().FileNum();
  setup.table = cursor->TableID();
  setup.index = source_->CurrentIndexId();
  setup.fields = columnId_;
  range_ = xr_init_ranges(setup);
  if (range_ == 0) return;
  const short field = xio_num(setup.fileNum, kFieldByName, setup.table, columnId_);
  x_value_def value;
  value.number = static_cast<double>(job);
  xr_range_def range;
  (void)xr_put_field(range_, range.from, field, value);
  (void)xr_put_field(range_, range.to, field, value);
  range.defined = 1;
  (void)xr_put_range(range_, range);
  (void)source_->AttachRange(range_);
  source_->SetNeedNewRowPrefills(true);
}

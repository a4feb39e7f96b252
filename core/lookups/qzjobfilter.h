// Restricts a buffered source to the rows of one job: a key range on the
// source's job column, both bounds the job.  Job 0 means the job of the
// source's current row; a job no row has (-1) empties the list.
#pragma once

#include "mfc/afxstr.h"

class vydmBufferedFileDataSource;

// The job that stands for the job of the source's current row.
inline constexpr long kCurrentRowJob = 0;

class qzJobFilter {
 public:
  qzJobFilter(vydmBufferedFileDataSource* source, const CString& columnId);
  // Ends the range (the source keeps it attached until it detaches it).
  ~qzJobFilter();
  qzJobFilter(const qzJobFilter&) = delete;
  qzJobFilter& operator=(const qzJobFilter&) = delete;

  void SetJob(long job);
  long GetJob() const { return job_; }
  short RangeHandle() const { return range_; }

 private:
  CString columnId_;
  short range_ = 0;
  long job_ = -1;
  vydmBufferedFileDataSource* source_;
};

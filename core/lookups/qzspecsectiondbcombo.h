// The lookup in which a user picks one of a job's specification sections:
// the job specification sections of the master file (table 6), shown by
// value and description without headings, restricted to one job.  The owner
// tells it the job whenever the job of its window changes; job 0 empties it.
#pragma once

#include "core/lookups/qzdbcombobase.h"

#include <memory>

class qzJobFilter;

class qzSpecSectionDBCombo : public qzDBComboBase {
 public:
  qzSpecSectionDBCombo(CWnd* parent, unsigned short id, const vydmControlAttribs& attribs, vyTask& task,
                       vydmObjectManager* objects, int listIndex, unsigned long style, const vydmDEXProxy& exchange);
  ~qzSpecSectionDBCombo() override;

  vydmDBComboBox* ConstructDBCombo() override;
  void SetJob(long job);
  qzJobFilter* JobFilter() const { return filter_.get(); }

 private:
  std::unique_ptr<qzJobFilter> filter_;
};

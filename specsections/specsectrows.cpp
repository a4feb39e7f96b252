/*
 * Hands saves and deletions to the base data source and, when one returns a nonzero status, shows
 * a box before passing that status on unchanged to the caller.
 */
#include "specsections/specsectrows.h"

#include "hqm/rcstring.h"

#include <utility>

namespace {

// Clausekit: a section not saved, not deleted (#NUMBER#, #reason#).
constexpr UINT kStringSectionNotSaved = 4;
constexpr UINT kStringSectionNotDeleted = 5;

}  // namespace

SpecSectRows::SpecSectRows(vydmQuery* query, vyTask* task, QString valueColumn)
    : vydmBufferedFileDataSource(query, task), valueColumn_(std::move(valueColumn)) {}

short SpecSectRows::SaveRow() {
  const short status = vydmBufferedFileDataSource::SaveRow();
  SayRefused(kStringSectionNotSaved, status);
  return status;
}

short SpecSectRows::DeleteRow() {
  const short status = vydmBufferedFileDataSource::DeleteRow();
  SayRefused(kStringSectionNotDeleted, status);
  return status;
}

void SpecSectRows::SayRefused(UINT message, short status) {
  if (status == 0) return;
  hqmRCString box("Clausekit");
  // Reads the new value, so the box names the section as typed, not as last stored.
  box.Set(message, NewValueAsString(IndexForColumn(valueColumn_)), WhyRefused(status));
  (void)box.Display(hqmStyleOK);
}

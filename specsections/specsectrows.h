// The rows of Standard Specification Section Setup: the sections of the
// master file, whose writes that the file refuses (a save, a deletion) are
// said in a box that names the section and why, the section kept in the
// grid as it was typed (and, for a deletion, in the file).
#pragma once

#include "vydm/bufferedfile.h"

#include <QString>

class SpecSectRows : public vydmBufferedFileDataSource {
 public:
  // The section column: its value names the section in the boxes.
  SpecSectRows(vydmQuery* query, vyTask* task, QString valueColumn);

  [[nodiscard]] short SaveRow() override;
  [[nodiscard]] short DeleteRow() override;
  using vydmBufferedFileDataSource::DeleteRow;

 private:
  // Says that the focus row's section was not written (`message`: saved or
  // deleted) for `status`, and why.
  void SayRefused(UINT message, short status);

  QString valueColumn_;
};

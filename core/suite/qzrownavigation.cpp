#include "core/suite/qzrownavigation.h"

#include "core/utils/scopeguards.h"
#include "vydm/bufferedfile.h"

namespace {

// The focus row's stored key becomes the source's find values.
void FindFromFocusKey(vydmBufferedFileDataSource* source) {
  source->ClearFindValues();
  for (int column : source->IndexColumns()) source->SetFindValue(column, source->ColValue(column));
}

}  // namespace

void FetchNext(vydmBufferedFileDataSource* source) {
  if (!source || source->IsNewRow() || !source->HasFileCursor()) return;
  FindFromFocusKey(source);
  (void)source->FindGT();
}

void FetchPrev(vydmBufferedFileDataSource* source) {
  if (!source) return;
  if (source->IsNewRow()) {
    (void)source->MoveUp(1, 0, 1);
    return;
  }
  if (!source->HasFileCursor()) return;
  FindFromFocusKey(source);
  const CDataSourceSuppressNotification quiet(source, true);
  // With nothing at or after the key the source stands after its last
  // record: on its new row (the record before is one up) or, making no new
  // rows, on the last record itself.
  if (source->FindGE() || source->IsNewRow()) (void)source->MoveUp(1, 0, 1);
}

// Row navigation of the document windows: the record after or before the
// focus row of a buffered data source, found again by the row's key in the
// source's index rather than by its place in the window, so that records
// another user added or deleted meanwhile are seen.
#pragma once

class vydmBufferedFileDataSource;

// The next record of the current index; nothing on a new row or on a source
// that does not read a data file.
void FetchNext(vydmBufferedFileDataSource* source);
// The record before; from a new row, the row above it.
void FetchPrev(vydmBufferedFileDataSource* source);

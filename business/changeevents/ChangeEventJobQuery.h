// A question about the stored change events of a job: a fresh change-event
// data source of the asking event, sorted, positioned by key and walked row
// by row, released when the query ends.  The number and sequence proposals
// and the uniqueness test ask through it.
#pragma once

#include "business/AlterwiseConstants.h"
#include "business/framework/DataSourceProxy.h"
#include "com/variant.h"
#include "vyDataAccess.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>

class CChangeEventJobQuery {
 public:
  // How a failure is reported: the HRESULT, a module message id (0 for
  // none) or a literal description.
  using Reporter = std::function<HRESULT(HRESULT, long messageId, const QString& description)>;

  CChangeEventJobQuery(CDataSourceProxy& proxy, Reporter reporter) : proxy_(proxy), report_(std::move(reporter)) {}

  // The properties to sort by, in order.
  [[nodiscard]] HRESULT Sort(std::initializer_list<const char*> names);
  // Only the rows whose property equals the value (operation 0).
  [[nodiscard]] HRESULT FilterEqual(const char* name, const CComVariant& value);
  // Stands on the first row beyond (GT) or at or beyond (GE) the key.
  [[nodiscard]] HRESULT FindGreater(std::initializer_list<std::pair<const char*, CComVariant>> key, bool orEqual,
                                    bool* found);
  [[nodiscard]] HRESULT MovePrevious(bool* onRow) { return Move(&vyMiddleLayerDataAccess::IRowNavigation::MoveToPreviousRow, onRow); }
  [[nodiscard]] HRESULT MoveNext(bool* onRow) { return Move(&vyMiddleLayerDataAccess::IRowNavigation::MoveToNextRow, onRow); }
  [[nodiscard]] HRESULT MoveLast(bool* onRow) { return Move(&vyMiddleLayerDataAccess::IRowNavigation::MoveToLastRow, onRow); }

  // Sorts by job and number sort key and stands on the job's row with the
  // highest number (or on the row before the job's rows when it has none):
  // one find beyond the highest key a number of `maxLength` can have.
  [[nodiscard]] HRESULT StandOnHighestNumberOfJob(long jobId, short maxLength, bool* onRow);

  // The row's value, which must have the type; a value of another type is
  // reported with neither message id nor text.
  [[nodiscard]] HRESULT ReadLong(const char* name, long* value);
  [[nodiscard]] HRESULT ReadText(const char* name, QString* value);

 private:
  using MoveMember = HRESULT (vyMiddleLayerDataAccess::IRowNavigation::*)(VARIANT_BOOL*);
  [[nodiscard]] HRESULT Move(MoveMember move, bool* onRow);
  [[nodiscard]] HRESULT Read(const char* name, VARTYPE type, CComVariant* value);
  [[nodiscard]] HRESULT MissingInterface() { return report_(E_FAIL, kFailedToQueryInterface, QString()); }

  CDataSourceProxy& proxy_;
  Reporter report_;
};

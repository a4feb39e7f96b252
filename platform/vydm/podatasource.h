// Rows of the business objects of a persistent-object set: one row per
// object the set holds (under its filter, in its sort), one column per named
// property, read through the object's dispatch interface; the focus row's
// new values are put on its object and the object saved, a new row's object
// made by the source's object maker.  A windowed source
// reads only the window's rows: it walks the set with its iterators from the
// first or the last object and reads on as the window moves, so a set of any
// size opens at once; otherwise the whole set is read.  The set reads its store again on every walk, so the rows
// follow its filter as soon as the source reads again (MoveToTop, FindGE).
// When the set's iterators can read rows in one pass, a row's values are
// read without an object; the row's object is made only when it is asked
// for (a row edited, deleted or opened).
#pragma once

#include "com/bstr.h"
#include "com/ptr.h"
#include "vydm/datasource.h"
#include "vydm/query.h"

#include <functional>
#include <memory>
#include <vector>

struct IDispatch;
namespace vyMiddleLayer {
struct IValidationFailure;
}
class vyEditFormatter;

namespace vyMiddleLayerBusiness {
struct IPersistentObject;
struct IPersistentObjectIterator;
struct IPersistentObjectRowReader;
struct IPersistentObjectSet;
}

class vydmPOBufferedDataSource : public vydmDataSource {
 public:
  // `rowInterface` names the interface of the objects the rows stand for.
  vydmPOBufferedDataSource(vyMiddleLayerBusiness::IPersistentObjectSet* set, const QStringList& properties,
                           const IID& rowInterface);
  ~vydmPOBufferedDataSource() override;

  vyMiddleLayerBusiness::IPersistentObjectSet* ObjectSet() const { return set_; }
  const IID& RowInterface() const { return rowInterface_; }
  // What the last read of the set answered.
  HRESULT LastReadResult() const { return lastRead_; }
  // Whether only the window's rows are read (false at start).
  void SetWindowed(bool windowed) { windowed_ = windowed; }
  bool Windowed() const { return windowed_; }
  // The object of a row of the window (a new row's once it has one), made
  // when first asked for; null beyond the window and for a row the set no
  // longer holds where it was read.
  vyMiddleLayerBusiness::IPersistentObject* RowObject(int row) const;
  // The focus row's object, made (and New'd) for a new row; null on failure
  // (LastWriteResult says why).
  vyMiddleLayerBusiness::IPersistentObject* FocusObject();

  // Describes the columns as the data file that holds the set's objects
  // describes them: a property named like a field of that file gets the
  // field's length and heading, and capitals when the field is a text of a
  // unique key of its table (a code).  Properties the file lacks, and every
  // column when the file does not open, stay undescribed.
  void DescribeColumnsFrom(const QString& fileCode);
  // The list's cursor: a column per property, as described.
  const vydmQueryNode& Cursor() const { return cursor_; }
  // The edit formatter the cursor builds for a described column: its
  // length, in capitals for a code; null for a column not described.
  std::unique_ptr<vyEditFormatter> ColumnFormatter(const QString& id) const;

  // Makes the object of a new row (created, not yet New'd).
  using ObjectMaker = std::function<HRESULT(vyMiddleLayerBusiness::IPersistentObject** made)>;
  void SetObjectMaker(ObjectMaker maker) { maker_ = std::move(maker); }
  // A column's new value for the focus row, put at once on the row's object
  // as the property of the column's id (the object converts the text); a
  // new row gets its object first.  S_OK, or the failure (the new value is
  // kept either way).
  HRESULT SetNewValueToFocusRowObjectProperty(int column, const QString& text);
  // Reads a column of the focus row again from its object: a column the
  // object works out from what was put on it (whether it has notes), which
  // the row then shows at once, before it is written.
  void RereadFocusRowColumn(int column);
  // Puts the focus row's new values on its object and saves it: 0, or
  // kObjectWriteFailed with LastWriteResult() telling why (the row keeps
  // its new values, so nothing typed is lost).
  [[nodiscard]] short SaveRow() override;
  // Deletes the focus row's object (a new row only drops its values).
  [[nodiscard]] short DeleteRow() override;
  using vydmDataSource::DeleteRow;
  void CancelChanges() override;
  HRESULT LastWriteResult() const { return lastWrite_; }
  static constexpr short kObjectWriteFailed = 1;
  // Told, when an object refuses to be saved, why its rules refused it (the
  // object's own validation failure); not told for other failures.
  using ValidationFailureCallback = std::function<void(vyMiddleLayer::IValidationFailure* failure)>;
  void SetObjectValidationFailureCB(ValidationFailureCallback callback) { onInvalid_ = std::move(callback); }

 protected:
  bool ReadFirst() override;
  bool ReadLast() override;
  int ReadAfter(int count) override;
  int ReadBefore(int count) override;

 private:
  // A row's place in the set (an iterator on it, or where a one-pass read
  // read it) and its object, once made.
  struct Held {
    CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> at;
    CComPtr<IUnknown> place;
    CComPtr<vyMiddleLayerBusiness::IPersistentObject> object;
  };
  class RowSink;
  // Reads rows in one pass from the reader's row on (with that row when
  // `ownRow`) until `wanted` are kept; `ended` when the set ended.
  int Walk(vyMiddleLayerBusiness::IPersistentObjectRowReader* reader, bool forward, bool ownRow, int wanted,
           bool* ended);
  void Keep(QStringList values, Held held, bool atEnd);
  int ReadOnInOnePass(IUnknown* edge, int count, bool forward);
  // Trims the window after a read on and says where it stands.
  void EndReadOn(bool forward, bool more);
  void MakeObject(Held& held) const;
  // Reads the row the iterator is on into the window, at its end or its
  // start; false when it could not be read (lastRead_ says why) or the
  // row-fetch call-back left it out.
  bool Take(vyMiddleLayerBusiness::IPersistentObjectIterator* at, bool atEnd);
  // Fills the window from an edge of the set (Begin or End), walking inwards.
  bool ReadFromEdge(bool first);
  // Tells a set that listens (IRowReadAhead) how many rows a walk reads, so
  // that the first read of the walk takes the window in one go.
  void TellReadAhead() const;
  // Walks on from the last (or first) row of the window.
  int ReadOn(int count, bool forward);
  void Trim(bool front);
  void Clear();
  HRESULT PutProperty(vyMiddleLayerBusiness::IPersistentObject* object, int column, const QString& text);
  short WriteFailed(HRESULT hr);
  // The columns of a row's object: each its dispatch member, else its
  // named property.
  QStringList RowTexts(IDispatch* properties);
  void TellValidationFailure(vyMiddleLayerBusiness::IPersistentObject* object);

  mutable std::vector<Held> held_;  // beside Rows(), row for row; objects made on demand
  // The iterator of the last one-pass read from an edge: it makes iterators
  // on the places read while it still walks the set as it was read.
  CComPtr<vyMiddleLayerBusiness::IPersistentObjectRowReader> walker_;
  std::vector<CComBSTR> names_;  // the columns' property names, for a one-pass read
  bool objectsOnly_ = false;  // the one-pass read refused the columns
  std::vector<long> memberIds_;  // DISPIDs of the columns, by column
  vydmQueryNode cursor_;
  vyMiddleLayerBusiness::IPersistentObjectSet* set_;
  IID rowInterface_;
  HRESULT lastRead_ = S_OK;
  HRESULT lastWrite_ = S_OK;
  bool windowed_ = false;
  ObjectMaker maker_;
  ValidationFailureCallback onInvalid_;
  CComPtr<vyMiddleLayerBusiness::IPersistentObject> newObject_;  // the new row's, once made
};

// Rows of the business objects of a persistent-object set: one row per
// object the set holds (under its filter, in its sort), one column per named
// property, read through the object's dispatch interface.  A windowed source
// reads only the window's rows: it walks the set with its iterators from the
// first or the last object and reads on as the window moves, so a set of any
// size opens at once; otherwise the whole set is read.  The set reads its store again on every walk, so the rows
// follow its filter as soon as the source reads again (MoveToTop, FindGE).
#pragma once

#include "com/ptr.h"
#include "vydm/datasource.h"

#include <vector>

namespace vyMiddleLayerBusiness {
struct IPersistentObject;
struct IPersistentObjectIterator;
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
  // The object of a row of the window; null beyond it.
  vyMiddleLayerBusiness::IPersistentObject* RowObject(int row) const;

 protected:
  bool ReadFirst() override;
  bool ReadLast() override;
  int ReadAfter(int count) override;
  int ReadBefore(int count) override;

 private:
  // A row's place in the set and its object.
  struct Held {
    CComPtr<vyMiddleLayerBusiness::IPersistentObjectIterator> at;
    CComPtr<vyMiddleLayerBusiness::IPersistentObject> object;
  };
  // Reads the row the iterator is on into the window, at its end or its
  // start; false when it could not be read (lastRead_ says why) or the
  // row-fetch call-back left it out.
  bool Take(vyMiddleLayerBusiness::IPersistentObjectIterator* at, bool atEnd);
  // Fills the window from an edge of the set (Begin or End), walking inwards.
  bool ReadFromEdge(bool first);
  // Walks on from the last (or first) row of the window.
  int ReadOn(int count, bool forward);
  void Trim(bool front);
  void Clear();

  std::vector<Held> held_;  // beside Rows(), row for row
  std::vector<long> memberIds_;  // DISPIDs of the columns, by column
  vyMiddleLayerBusiness::IPersistentObjectSet* set_;
  IID rowInterface_;
  HRESULT lastRead_ = S_OK;
  bool windowed_ = false;
};

// Rows of the business objects of a persistent-object set: one row per
// object the set holds (under its filter, in its sort), one column per named
// property, read through the object's dispatch interface.  The set reads its
// store again on every walk, so the rows follow its filter as soon as the
// source reads again (MoveToTop, FindGE).
#pragma once

#include "com/ptr.h"
#include "vydm/datasource.h"

namespace vyMiddleLayerBusiness {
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

 protected:
  bool ReadFirst() override;
  bool ReadLast() override { return ReadFirst(); }
  int ReadAfter(int) override { return 0; }
  int ReadBefore(int) override { return 0; }

 private:
  HRESULT ReadAll();

  vyMiddleLayerBusiness::IPersistentObjectSet* set_;
  IID rowInterface_;
  HRESULT lastRead_ = S_OK;
};

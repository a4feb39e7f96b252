// Filters and sort orders on the address book's contact containers, as the
// contact controls, the pickers and the resolver put them.
#pragma once

#include "com/variant.h"

#include <initializer_list>

namespace vyMiddleLayerBusiness {
struct IPersistentObjectSet;
}

// One term of a filter: the property equals the value (operation 0), joined
// to the terms before it with AND (1) or OR (2); the first term's join is 0.
struct qzContactFilterTerm {
  const char* property;
  CComVariant value;
  long join;
};

// Puts a new filter of the terms on the set (through ISupportFiltering).
long qzPutContactFilter(vyMiddleLayerBusiness::IPersistentObjectSet* set, std::initializer_list<qzContactFilterTerm> terms);
// Puts a sort order of the properties on the set (through ISupportSorting).
long qzPutContactSort(vyMiddleLayerBusiness::IPersistentObjectSet* set, std::initializer_list<const char*> properties);
// The terms that find the contacts of a type whose name or sort name is
// the text.
long qzPutNameMatchFilter(vyMiddleLayerBusiness::IPersistentObjectSet* set, long type, const QString& text);

// Shorthands for writing the document file's dictionary (qzddictionary.h):
// one call per column, one per index.
#pragma once

#include "vycommon/dictionary.h"

namespace qzdBuild {

// Lengths where no part of the module gives one; each holds every value
// the module writes into such a column.
inline constexpr short kCodeLength = 30;      // document numbers, statuses, section, revision and key codes
inline constexpr short kSortKeyLength = 60;   // sort forms of sectioned numbers (compressed, never longer)
inline constexpr short kPhraseLength = 60;    // short free texts: urgency, via, topics, terms, reasons
inline constexpr short kItemIdLength = 100;   // a transmittal item's document number: section-number Rev revision
inline constexpr short kJobCostJobLength = 12;  // job numbers of the job-cost application
inline constexpr short kAmountDecimals = 2;
inline constexpr short kQuantityDecimals = 4;

inline QString Id(const char* id) { return QString::fromLatin1(id); }
inline vyioColumnDecl Long(const char* id) { return vyioColumnDecl::Long(Id(id)); }
inline vyioColumnDecl Short(const char* id) { return vyioColumnDecl::Short(Id(id)); }
inline vyioColumnDecl Alpha(const char* id, short length = kCodeLength) {
  return vyioColumnDecl::Alpha(Id(id), length);
}
inline vyioColumnDecl Text(const char* id) { return vyioColumnDecl::Text(Id(id)); }
inline vyioColumnDecl Date(const char* id) { return vyioColumnDecl::Date(Id(id)); }
inline vyioColumnDecl Time(const char* id) { return vyioColumnDecl::Time(Id(id)); }
inline vyioColumnDecl Bool(const char* id) { return vyioColumnDecl::Bool(Id(id)); }
inline vyioColumnDecl Amount(const char* id) { return vyioColumnDecl::Currency(Id(id)); }
inline vyioColumnDecl Quantity(const char* id) { return vyioColumnDecl::Double(Id(id), kQuantityDecimals); }
inline vyioColumnDecl Real(const char* id) { return vyioColumnDecl::Double(Id(id), 0); }

inline vyioIndexDecl Index(short number, std::initializer_list<const char*> columns, bool unique) {
  vyioIndexDecl index;
  index.number = number;
  index.unique = unique;
  for (const char* column : columns) index.columns << Id(column);
  return index;
}
// Index 0: the record's key.
inline vyioIndexDecl Key(std::initializer_list<const char*> columns) { return Index(0, columns, true); }

inline vyioTableDecl Table(short number, const char* name, std::vector<vyioColumnDecl> columns,
                           std::vector<vyioIndexDecl> indexes) {
  vyioTableDecl table;
  table.number = number;
  table.name = Id(name);
  table.columns = std::move(columns);
  table.indexes = std::move(indexes);
  return table;
}

}  // namespace qzdBuild

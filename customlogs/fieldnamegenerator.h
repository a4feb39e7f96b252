// New field names for the columns of one log: "C", the log number in two
// digits, the kind's letter and three random digits, never one the log's
// record already has.
#pragma once

#include "customlogs/logcolumntype.h"

#include <QSet>
#include <QString>
#include <random>

class FieldNameGenerator {
 public:
  FieldNameGenerator(short file, unsigned short logNumber);
  virtual ~FieldNameGenerator() = default;

  // A new name of the kind, remembered; empty when every name of the kind
  // is taken.
  QString MakeName(LogColumnType type);

 private:
  bool Taken(const QString& name) const;

  QSet<QString> m_Names;
  QString m_sPrefix;  // "C" and the log number in two digits
  std::mt19937 m_Random;
};

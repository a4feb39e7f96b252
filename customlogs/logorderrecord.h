// The order row of one custom-log column in the global design file "SDM"
// (record type 2): log number, place and field name.
#pragma once

#include "vycommon/cursor.h"
#include "vycommon/datafile.h"
#include "vycommon/textvalues.h"
#include "vycommon/values.h"

class LogOrderRecord {
 public:
  static constexpr short kRecordType = 2;
  static constexpr short kWalkIndex = 0;    // log number, place, field name
  static constexpr short kLookupIndex = 2;  // log number, field name

  explicit LogOrderRecord(short fileNumber) : m_File(fileNumber) {}

  // A cursor over the rows with the three values bound.
  std::unique_ptr<vyioCursor> Cursor(short index) {
    auto cursor = std::make_unique<vyioCursor>(m_File, kRecordType, index);
    cursor->AttachColumn(QStringLiteral("LCID"), m_LogNumber);
    cursor->AttachColumn(QStringLiteral("LCSEQ"), m_Sequence);
    cursor->AttachColumn(QStringLiteral("LCNAME"), m_FieldName);
    return cursor;
  }

  vyNum<short> m_LogNumber;
  vyNum<short> m_Sequence;
  vyAlpha m_FieldName;

 private:
  vyioDataFileReference m_File;
};

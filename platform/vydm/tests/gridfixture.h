// A data folder with a table of numbered rows, for the data-manager tests
// and the grid benchmark.
#pragma once

#include "vycommon/cursor.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"
#include "vycommon/textvalues.h"
#include "vycommon/xio.h"
#include "vydm/bufferedfile.h"

namespace vydmtest {

constexpr short kRowsTable = 1;
inline const vyioFileSpec kRowsSpec{"GRD", 1, 0};

inline void DeclareRowsKind() {
  vyioFileDecl decl;
  decl.code = "GRD";
  decl.baseName = "gridrows";
  vyioTableDecl table;
  table.number = kRowsTable;
  table.name = "ROWS";
  table.columns = {vyioColumnDecl::Long("ID").Describe("Number"), vyioColumnDecl::Alpha("NAME").Describe("Name"),
                   vyioColumnDecl::Alpha("CITY").Describe("City")};
  table.indexes = {{0, {"ID"}, true}, {1, {"NAME"}, false}};
  decl.tables = {table};
  vyioFileKinds::Declare(decl);
}

// Makes the file in the data folder with rows 1 to `count` ("Name 00001", "City 7").
inline void FillRows(long count) {
  DeclareRowsKind();
  vyioDataFile file;
  if (file.OpenOrCreatePrenamed("GRD") != vyioStatus::Success) return;
  vyNum<long> id;
  vyAlpha name;
  vyAlpha city;
  vyioCursor cursor(file, kRowsTable, 0);
  cursor.AttachColumn("ID", id);
  cursor.AttachColumn("NAME", name);
  cursor.AttachColumn("CITY", city);
  (void)xio_start_transaction(0);
  for (long n = 1; n <= count; ++n) {
    cursor.Initialize();
    id = n;
    name = QStringLiteral("Name %1").arg(n, 5, 10, QLatin1Char('0'));
    city = QStringLiteral("City %1").arg(n % 10);
    (void)cursor.Insert();
  }
  (void)xio_commit_transaction(0);
}

// A query of the three columns in the order of `index`.
inline vydmQuery* RowsQuery(vydmObjectManager& objects, short index = 0) {
  vydmQuery* query = objects.NewQuery(QStringLiteral("Rows%1").arg(index));
  query->SetRoot(objects.Table("GRD", kRowsTable), kRowsSpec, index);
  query->Root()->SetStyle(1);
  for (const char* id : {"ID", "NAME", "CITY"}) query->Root()->AddColumn(new vydmTableColumnQueryColumn(id, 1));
  return query;
}

}  // namespace vydmtest

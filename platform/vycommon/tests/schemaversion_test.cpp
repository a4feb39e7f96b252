// The schema version of a data file's tables: recorded in the file's header
// when the file is made, raised when a newer declaration extends the file,
// never lowered by an older one.

#include "vycommon/dictionary.h"

#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace {

struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

vyioFileDecl Declaration(short version, int tables) {
  vyioFileDecl decl;
  decl.code = QStringLiteral("SCV");
  decl.baseName = QStringLiteral("schema");
  decl.schemaVersion = version;
  for (short number = 1; number <= tables; ++number) {
    vyioTableDecl table;
    table.number = number;
    table.name = QStringLiteral("T%1").arg(number);
    table.columns = {vyioColumnDecl::Long(QStringLiteral("ID%1").arg(number))};
    table.indexes = {{0, {QStringLiteral("ID%1").arg(number)}, true}};
    decl.tables.push_back(table);
  }
  return decl;
}

short StoredVersion(sqlite3* db) {
  vyioDictionary dictionary;
  EXPECT_TRUE(dictionary.Load(db));
  return dictionary.SchemaVersion();
}

TEST(SchemaVersion, IsRecordedRaisedAndNeverLowered) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
  std::unique_ptr<sqlite3, Closer> db(raw);

  vyioDictionary::Create(db.get(), Declaration(2, 1));
  EXPECT_EQ(StoredVersion(db.get()), 2);

  vyioDictionary loaded;
  ASSERT_TRUE(loaded.Load(db.get()));
  EXPECT_FALSE(loaded.Lacks(Declaration(2, 1)));
  EXPECT_TRUE(loaded.Lacks(Declaration(3, 1)));  // a later step, even without new tables

  EXPECT_TRUE(vyioDictionary::Extend(db.get(), Declaration(3, 2)));
  EXPECT_EQ(StoredVersion(db.get()), 3);
  ASSERT_TRUE(loaded.Load(db.get()));
  EXPECT_NE(loaded.Table(2), nullptr);

  EXPECT_FALSE(vyioDictionary::Extend(db.get(), Declaration(1, 2)));
  EXPECT_EQ(StoredVersion(db.get()), 3);
}

TEST(SchemaVersion, ADeclarationWithoutOneRecordsNothing) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
  std::unique_ptr<sqlite3, Closer> db(raw);
  vyioDictionary::Create(db.get(), Declaration(0, 1));
  EXPECT_EQ(StoredVersion(db.get()), 0);
}

}  // namespace

/*
 * Declares the file kinds the tests open by code, points the layer at a fresh folder, and writes
 * and reads rows through cursors. Kinds have to be declared and the data folder set before a file
 * is opened by its code, and constructing a DataFolder does both. The data folder is shared state,
 * so the DataFolder made last decides where later opens look.
 */
#include "testfiles.h"

#include "vycommon/dictionary.h"
#include "vycommon/paths.h"

#include <QDir>
#include <QUuid>

namespace vytestfiles {

void DeclareTestKind() {
  vyioFileDecl decl;
  decl.code = QStringLiteral("TST");
  decl.baseName = QStringLiteral("tests");
  vyioTableDecl people;
  people.number = kPeople;
  people.name = QStringLiteral("PEOPLE");
  people.columns = {vyioColumnDecl::Long("ID"),
                    vyioColumnDecl::Alpha("NAME", 30),
                    vyioColumnDecl::Alpha("CITY", 20),
                    vyioColumnDecl::Short("AGE"),
                    vyioColumnDecl::Double("SALARY", 2),
                    vyioColumnDecl::Date("BORN"),
                    vyioColumnDecl::Time("START"),
                    vyioColumnDecl::Bool("ACTIVE"),
                    vyioColumnDecl::Choice("KIND", {{"1", "Staff"}, {"2", "Contractor"}}),
                    vyioColumnDecl::Text("NOTE"),
                    vyioColumnDecl::Phone("PHONE")};
  // Each entry is number, columns, unique. Index 2 lets Bob and Dan both be 25, while index 3
  // refuses a second person of the same name.
  people.indexes = {{0, {"ID"}, true}, {1, {"CITY", "NAME"}, false}, {2, {"AGE"}, false}, {3, {"NAME"}, true}};
  people.securityColumn = QStringLiteral("CITY");
  vyioTableDecl items;
  items.number = kItems;
  items.name = QStringLiteral("ITEMS");
  items.columns = {vyioColumnDecl::Long("OWNER"), vyioColumnDecl::Long("SEQ"), vyioColumnDecl::Alpha("TITLE")};
  items.indexes = {{0, {"OWNER", "SEQ"}, true}};
  decl.tables = {people, items};
  vyioFileKinds::Declare(decl);
  // Only code and base name change, so the second kind keeps both tables.
  decl.code = QString::fromLatin1(kSecondKind);
  decl.baseName = QStringLiteral("second");
  vyioFileKinds::Declare(decl);

  vyioFileDecl runtime;
  runtime.code = QString::fromLatin1(kRunTimeKind);
  runtime.baseName = QStringLiteral("runtime");
  for (short slot = 1; slot <= kSlots; ++slot) {
    vyioTableDecl table;
    table.number = slot;
    table.name = QStringLiteral("SLOT%1").arg(slot);
    table.columns = {vyioColumnDecl::Long("JOBID")};
    // Not unique, so rows of one slot may share a JOBID.
    table.indexes = {{0, {"JOBID"}, false}};
    table.startsFree = true;
    runtime.tables.push_back(table);
  }
  vyioFileKinds::Declare(runtime);
}

// Ties the members to the cursor's columns, so a fetch fills them and an insert or key look-up
// reads them. The Person must outlive such use of the cursor, and the names must match the
// declared columns.
void Person::Bind(vyioCursor& cursor) {
  cursor.AttachColumn("ID", id);
  cursor.AttachColumn("NAME", name);
  cursor.AttachColumn("CITY", city);
  cursor.AttachColumn("AGE", age);
  cursor.AttachColumn("SALARY", salary);
  cursor.AttachColumn("BORN", born);
  cursor.AttachColumn("START", start);
  cursor.AttachColumn("ACTIVE", active);
  cursor.AttachColumn("KIND", kind);
  cursor.AttachColumn("NOTE", note);
  cursor.AttachColumn("PHONE", phone);
}

void Item::Bind(vyioCursor& cursor) {
  cursor.AttachColumn("OWNER", owner);
  cursor.AttachColumn("SEQ", seq);
  cursor.AttachColumn("TITLE", title);
}

DataFolder::DataFolder() {
  DeclareTestKind();
  // The temporary folder serves only when the variable is unset, not when it is set but empty.
  const QString root = qEnvironmentVariable("VY_DATA_ROOT", QDir::tempPath());
  folder_ = QDir(root).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
  QDir().mkpath(folder_);
  vyPath::SetDataFolder(folder_);
}

QString DataFolder::FilePath() const { return QDir(folder_).filePath(QStringLiteral("tests.tst")); }

// Any failing fetch, not just a missing person, gives the empty string.
QString NameOf(long id, short group) {
  vyioDataFile reader(1, 0, 0, group);
  if (reader.OpenPrenamed(QStringLiteral("TST")) != vyioStatus::Success) return QStringLiteral("(not open)");
  vyioCursor cursor(reader, kPeople, 0);
  Person person;
  person.Bind(cursor);
  // Set through the binding, this is the key FetchEQ looks up in index 0.
  person.id = id;
  return cursor.FetchEQ() == vyioStatus::Success ? person.name.Format() : QString();
}

vyioStatus::Status AddPeople(const vyioDataFile& file,
               std::initializer_list<std::tuple<long, const char*, const char*, short>> rows) {
  vyioCursor cursor(file, kPeople, 0);
  Person person;
  person.Bind(cursor);
  for (const auto& [id, name, city, age] : rows) {
    // Comes before the assignments, which fill only four of the eleven bound fields.
    cursor.Initialize();
    person.id = id;
    person.name = QString::fromUtf8(name);
    person.city = QString::fromUtf8(city);
    person.age = age;
    // Success counts as false here. If the third row fails, the first two are already inserted,
    // and an enclosing transaction decides whether they stay.
    if (const auto status = cursor.Insert(nullptr)) return status;
  }
  return vyioStatus::Success;
}

// Works once per file: a second call fails on Ann, whose ID 1 is taken.
vyioStatus::Status AddFivePeople(const vyioDataFile& file) {
  return AddPeople(file, {{1, "Ann", "Oslo", 30},
                          {2, "Bob", "Bergen", 25},
                          {3, "Cid", "Oslo", 41},
                          {4, "Dan", "Aalborg", 25},
                          {5, "Eve", "Bergen", 35}});
}

}  // namespace vytestfiles

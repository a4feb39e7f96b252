// Data-file kinds for the layer's tests ("TST", file "tests.tst", and a
// second kind "TS2", file "second.ts2", with the same tables, for groups
// over two files) and a fixture that gives each test a fresh data folder.
#pragma once

#include "vycommon/choice.h"
#include "vycommon/conditions.h"
#include "vycommon/cursor.h"
#include "vycommon/datafile.h"
#include "vycommon/datetime.h"
#include "vycommon/textvalues.h"

#include <QString>
#include <memory>

namespace vytestfiles {

// Table 1 "PEOPLE": ID (primary key, index 0), NAME, CITY, AGE, SALARY (2
// decimals), BORN, START, ACTIVE, KIND (choice), NOTE (text), PHONE;
// index 1 (CITY, NAME), index 2 (AGE), index 3 unique (NAME); CITY is the
// record-level security id of a person.
// Table 2 "ITEMS": OWNER, SEQ (primary key, index 0), TITLE.
constexpr short kPeople = 1;
constexpr short kItems = 2;
inline constexpr char kSecondKind[] = "TS2";
void DeclareTestKind();
// A kind whose tables are slots of a run-time dictionary: "RTL", file
// "runtime.rtl", dictionary "RTL.DCT"; slots 1 to 3 ("SLOT1" ...), each
// with the declared column JOBID (index 0) and no record definition.
inline constexpr char kRunTimeKind[] = "RTL";
constexpr short kSlots = 3;

// A condition on a column of table 1, against a number or a text.
inline vyioConditionList Is(const char* column, short op, double value) {
  return vyioConditionList(kPeople, column, op, vyioValue::FromReal(value));
}
inline vyioConditionList Is(const char* column, short op, const char* text) {
  return vyioConditionList(kPeople, column, op, vyioValue::FromText(QString::fromUtf8(text)));
}

// A row of table 1 as bound values.
struct Person {
  vyNum<long> id;
  vyAlpha name;
  vyAlpha city;
  vyNum<short> age;
  vyDouble salary{0.0, 2};
  vyDate born;
  vyTime start;
  vyBool active;
  vyChoice kind;
  vyText note;
  vyPhone phone;

  void Bind(vyioCursor& cursor);
};

// A row of table 2 as bound values.
struct Item {
  vyNum<long> owner;
  vyNum<long> seq;
  vyAlpha title;

  void Bind(vyioCursor& cursor);
};

// Opens (creating) the test file in a fresh data folder for the test.
class DataFolder {
 public:
  DataFolder();
  const QString& Path() const { return folder_; }
  QString FilePath() const;

 private:
  QString folder_;
};

// Inserts people (id, name, city, age) through a cursor of its own; the
// first failing status.
vyioStatus::Status AddPeople(const vyioDataFile& file, std::initializer_list<std::tuple<long, const char*, const char*, short>> rows);

// The name of person `id` as a reader of its own in transaction group
// `group` finds it in the test file (opened and closed for the call); empty
// when there is no such person, "(not open)" when the file does not open.
QString NameOf(long id, short group);

// The five people most tests use:
//   1 Ann Oslo 30, 2 Bob Bergen 25, 3 Cid Oslo 41, 4 Dan Aalborg 25, 5 Eve Bergen 35.
// Index 1 (city, name) orders them 4, 2, 5, 1, 3; index 2 (age) 2, 4, 1, 5, 3.
vyioStatus::Status AddFivePeople(const vyioDataFile& file);

}  // namespace vytestfiles

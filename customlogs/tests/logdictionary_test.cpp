// The custom-log dictionary: field names and kinds, the way each kind is
// stored, logs named, renamed, deleted and stored with their codes, and
// designs read back as they were stored.

#include "customlogs/fieldnamegenerator.h"
#include "customlogs/filemanager.h"
#include "customlogs/flddef.h"
#include "customlogs/logcolumntype.h"
#include "customlogs/logdesign.h"
#include "customlogs/logdictionary.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"
#include "vycommon/rundict.h"

#include <QRegularExpression>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

TEST(FieldNames, CarryTheirKindInTheFourthCharacter) {
  const struct {
    const char* name;
    LogColumnType type;
  } cases[] = {
      {"C03A123", LogColumnType::Text},        {"C03L001", LogColumnType::List},
      {"C03N001", LogColumnType::Number},      {"C03D001", LogColumnType::Date},
      {"C03T001", LogColumnType::Time},        {"C03B001", LogColumnType::CheckBox},
      {"C03P001", LogColumnType::Phone},       {"C03C001", LogColumnType::Contact},
      {"C03S001", LogColumnType::SpecSection}, {"C03U001", LogColumnType::CustomList},
      {"C03M001", LogColumnType::Commitment},  {"C03Q001", LogColumnType::Equipment},
      {"C03E001", LogColumnType::Extra},       {"C03O001", LogColumnType::CostCode},
      {"C03G001", LogColumnType::Category},    {"C03X001", LogColumnType::None},
      {"C03", LogColumnType::None},            {"", LogColumnType::None},
  };
  for (const auto& c : cases) EXPECT_EQ(ColumnTypeOfFieldName(c.name), c.type) << c.name;
  EXPECT_EQ(ItemFieldName("C01L123"), "H01L123");
  EXPECT_EQ(ColumnTypeLetter(LogColumnType::None), '\0');
}

// A log name is shown as a task name: it keeps no character that is not
// seen or that moves the text around it (direction marks and overrides,
// zero-width and other format characters, line and paragraph separators),
// as it keeps no control character, no half of a surrogate pair and no
// noncharacter.
TEST(LogNames, KeepNoControlFormatLineBreakingOrNonCharacters) {
  const struct {
    QString name;
    bool kept;
  } cases[] = {
      {QStringLiteral("Permits"), true},
      {QStringLiteral("Caf\u00e9 Deliveries"), true},
      {QStringLiteral("Cafe\u0301"), true},                       // a combining accent is seen
      {QStringLiteral("Site\u00a0Diary"), true},                  // a no-break space is a space
      {QStringLiteral("\u0633\u062c\u0644 \u0627\u0644\u062a\u0635\u0627\u0631\u064a\u062d"), true},  // Arabic letters
      {QStringLiteral("\u05d9\u05d5\u05de\u05df"), true},        // Hebrew letters
      {QStringLiteral("\u65e5\u8a8c"), true},
      {QStringLiteral("Site \U0001F3D7"), true},                  // a pair of surrogates is one character
      {QStringLiteral("Per\tmits"), false},
      {QStringLiteral("Permits\u0085"), false},                   // next line, a control character
      {QStringLiteral("Permits") + QChar(0xD800), false},
      {QStringLiteral("\u202eStimrep"), false},                   // right-to-left override
      {QStringLiteral("Permits\u202d"), false},                   // left-to-right override
      {QStringLiteral("Permits\u200f"), false},                   // right-to-left mark
      {QStringLiteral("\u2067Permits\u2069"), false},            // right-to-left isolate
      {QStringLiteral("Permits\u061c"), false},                   // Arabic letter mark
      {QStringLiteral("Per\u200bmits"), false},                   // zero-width space
      {QStringLiteral("Per\u200dmits"), false},                   // zero-width joiner
      {QStringLiteral("\ufeffPermits"), false},                   // zero-width no-break space
      {QStringLiteral("Per\u00admits"), false},                   // soft hyphen
      {QStringLiteral("Permits\U000E0041"), false},               // a tag character, beyond the first plane
      {QStringLiteral("Site\u2028Diary"), false},                 // line separator
      {QStringLiteral("Site\u2029Diary"), false},                 // paragraph separator
      {QStringLiteral("\ufffePermits"), false},                   // a byte-order mark turned round
      {QStringLiteral("Permits\uffff"), false},
      {QStringLiteral("Per\ufdd0mits"), false},                   // the first and last of the block of
      {QStringLiteral("Per\ufdefmits"), false},                   // noncharacters
      {QStringLiteral("Permits\U0001FFFE"), false},               // the last two of a plane
      {QStringLiteral("Permits\U0010FFFF"), false},
      {QStringLiteral("Per\ufdcfmits"), true},                    // a ligature just before the block
      {QStringLiteral("Per\ufdf0mits"), true},                    // and just after it
      {QStringLiteral("Permits\ufffd"), true},                    // the replacement character is seen
  };
  for (const auto& c : cases) EXPECT_EQ(HasOnlyNameCharacters(c.name), c.kept) << c.name.toStdString();
}

// A fresh data folder for each test, and a file manager over it.
class CustomLogFiles : public ::testing::Test {
 protected:
  CustomLogFiles() { vyPath::SetDataFolder(vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::Id128))); }

  // The dictionary, open for writing under its lock, with the global file.
  std::unique_ptr<FileManager> Designer() {
    auto files = std::make_unique<FileManager>(1);
    EXPECT_EQ(files->OpenDictionary(0, 1), 0);
    EXPECT_EQ(files->OpenGlobalFile(), 0);
    return files;
  }

  // Stores a design of the given columns (kind and heading) as a new log.
  static short Store(FileManager& files, const QString& name,
                     std::initializer_list<std::pair<LogColumnType, const char*>> columns = {}) {
    LogDesign design(name, &files);
    for (const auto& [type, heading] : columns) {
      LogColumn* column = design.AddColumn();
      column->SetType(type);
      EXPECT_EQ(column->SetHeading(heading), kLogOk);
      if (type == LogColumnType::Text) column->Text().SetMaxCharacters(30);
      design.AppendOrdered(column);
    }
    return files.DictionaryDefinitions()->StoreDesign(design);
  }
};

TEST_F(CustomLogFiles, NewNamesStartWithLogAndKindAndAreNeverRepeated) {
  auto files = Designer();
  ASSERT_EQ(Store(*files, "Permits"), 0);
  FieldNameGenerator names(files->DictionaryHandle(), 3);
  const QRegularExpression form("^C03A\\d{3}$");
  std::set<QString> made;
  for (int i = 0; i < 1000; ++i) {
    const QString name = names.MakeName(LogColumnType::Text);
    ASSERT_TRUE(form.match(name).hasMatch()) << name.toStdString();
    made.insert(name);
  }
  EXPECT_EQ(made.size(), 1000u);
  // Every name of the kind is taken: no name, and no endless search.
  EXPECT_EQ(names.MakeName(LogColumnType::Text), "");
  EXPECT_TRUE(names.MakeName(LogColumnType::Date).startsWith("C03D"));
}

TEST_F(CustomLogFiles, RenameDeleteAndNewAnswerTheirCodes) {
  auto files = Designer();
  LogDictionary* dictionary = files->DictionaryDefinitions();
  EXPECT_TRUE(dictionary->IsUnused());
  EXPECT_EQ(dictionary->Capacity(), kLogCapacity);
  ASSERT_EQ(Store(*files, "Permits"), 0);
  ASSERT_EQ(Store(*files, "Inspections"), 0);
  EXPECT_EQ(dictionary->GetLogNumber("inspections"), 2);

  const QString longest(25, u'x');
  const struct {
    const char* from;
    QString to;
    short result;
  } renames[] = {
      {"Nope", "Other", kBadLogName},          {"Permits", "", kBadLogName},
      {"Permits", longest + u'x', kBadLogName}, {"Permits", "INSPECTIONS", kLogNameTaken},
      {"Permits", "Per\tmits", kBadLogName},   {"Permits", QStringLiteral("Permits") + QChar(0xD800), kBadLogName},
      {"Permits", QString(QChar(0xDC00)) + "Permits", kBadLogName}, {"Permits", "Permits\x7f", kBadLogName},
      {"permits", "PERMITS", kLogOk},           {"PERMITS", longest, kLogOk},
  };
  for (const auto& r : renames) EXPECT_EQ(dictionary->RenameLog(r.from, r.to), r.result) << r.from;
  QString name;
  EXPECT_EQ(dictionary->GetLogName(1, name), kLogOk);
  EXPECT_EQ(name, longest);
  EXPECT_EQ(dictionary->GetLogName(3, name), kNoSuchLogNumber);
  EXPECT_EQ(name, "");

  EXPECT_EQ(dictionary->DeleteLog("nope"), kBadLogName);
  ASSERT_EQ(dictionary->DeleteLog("inspections"), kLogOk);
  EXPECT_EQ(dictionary->LogCount(), 1);
  EXPECT_FALSE(dictionary->IsUnused());
  // The freed slot goes to the next new log; the file keeps the change.
  ASSERT_EQ(Store(*files, "Deliveries"), 0);
  FileManager reader(2);
  ASSERT_EQ(reader.OpenDictionary(1, 0), 0);
  EXPECT_EQ(reader.DictionaryDefinitions()->GetLogNumber("Deliveries"), 2);
  EXPECT_EQ(reader.DictionaryDefinitions()->GetLogNumber(longest), 1);
}

// Adding a field to one log moves the field numbers of the logs after it:
// a log deleted afterwards in the same session takes its own fields with
// it, not its neighbours'.
TEST_F(CustomLogFiles, ADeletedLogTakesOnlyItsOwnFieldsAfterAnotherLogGrew) {
  auto files = Designer();
  LogDictionary* dictionary = files->DictionaryDefinitions();
  ASSERT_EQ(Store(*files, "Permits", {{LogColumnType::Text, "Permit"}, {LogColumnType::Date, "Due"}}), 0);
  ASSERT_EQ(Store(*files, "Visits", {{LogColumnType::Text, "Visitor"}}), 0);
  ASSERT_EQ(Store(*files, "Deliveries", {{LogColumnType::Text, "Carrier"}}), 0);
  LogDesign grown("Permits", files.get());
  ASSERT_EQ(dictionary->LoadDesign(grown), 0);
  LogColumn* added = grown.AddColumn();
  added->SetType(LogColumnType::Number);
  ASSERT_EQ(added->SetHeading("Fee"), kLogOk);
  grown.AppendOrdered(added);
  ASSERT_EQ(dictionary->StoreDesign(grown), 0);
  ASSERT_EQ(dictionary->DeleteLog("Visits"), kLogOk);

  for (const auto& [name, columns] : {std::pair{"Permits", 3}, {"Deliveries", 1}}) {
    LogDesign loaded(name, files.get());
    ASSERT_EQ(dictionary->LoadDesign(loaded), 0) << name;
    EXPECT_EQ(loaded.ColumnCount(LogDesign::kVisibleColumns), columns) << name;
  }
}

// A slot freed by a delete that an earlier build left half done still has
// live fields: the next log made there starts with its own columns only.
TEST_F(CustomLogFiles, ANewLogInAFreedSlotNeverTakesTheFieldsLeftThere) {
  auto files = Designer();
  ASSERT_EQ(Store(*files, "Permits", {{LogColumnType::Text, "Permit"}}), 0);
  xio_fld_def left;
  left.name = QStringLiteral("C02A123");
  left.description = QStringLiteral("Left over");
  left.ownerKind = 2;
  left.ownerRecord = 2;
  left.length = left.width = 20;
  left.userDefined = true;
  ASSERT_EQ(xio_add_field(files->DictionaryHandle(), left), 0);

  ASSERT_EQ(Store(*files, "Visits", {{LogColumnType::Text, "Visitor"}, {LogColumnType::Date, "When"}}), 0);
  LogDesign loaded("Visits", files.get());
  ASSERT_EQ(files->DictionaryDefinitions()->LoadDesign(loaded), 0);
  EXPECT_EQ(loaded.LogNumber(), 2);
  EXPECT_EQ(loaded.ColumnCount(LogDesign::kVisibleColumns), 2);
  FldDef stray;
  ASSERT_EQ(stray.Read(files->DictionaryHandle(), xio_num(files->DictionaryHandle(), 2, 2, "C02A123")), 0);
  EXPECT_FALSE(stray.IsLive());
}

TEST_F(CustomLogFiles, AFullDictionaryTakesNoNewLog) {
  auto files = Designer();
  for (int log = 1; log <= kLogCapacity; ++log) ASSERT_EQ(Store(*files, QStringLiteral("Log %1").arg(log)), 0);
  EXPECT_EQ(Store(*files, "One more"), kNoFreeSlot);
}

TEST_F(CustomLogFiles, TheDictionaryLockKeepsASecondDesignerOut) {
  auto files = Designer();
  FileManager second(2);
  EXPECT_EQ(second.OpenDictionary(0, 1), vyioStatus::RecordLocked);
  EXPECT_EQ(second.DictionaryHandle(), 0);
  files->CloseDictionary();
  EXPECT_EQ(second.OpenDictionary(0, 1), 0);
}

TEST(FieldDefinitions, EachKindIsStoredItsOwnWay) {
  const struct {
    LogColumnType type;
    unsigned short characters;
    short dataType, length, width, standardKind, lookup;
    bool longText;
  } cases[] = {
      {LogColumnType::Text, 80, 0, 80, 31, 0, 0, false},  {LogColumnType::Text, 81, 0, 81, 31, 0, 0, true},
      {LogColumnType::Text, 12, 0, 12, 12, 0, 0, false},  {LogColumnType::List, 0, 0, 20, 20, 0, 0, false},
      {LogColumnType::Number, 0, 1, 16, 16, 0, 0, false}, {LogColumnType::Date, 0, 3, 0, 10, 0, 0, false},
      {LogColumnType::Time, 0, 4, 0, 8, 0, 0, false},     {LogColumnType::CheckBox, 0, 2, 0, 1, 0, 0, false},
      {LogColumnType::Phone, 0, 5, 0, 15, 0, 0, false},   {LogColumnType::Contact, 0, 0, 36, 31, 699, 0, false},
      {LogColumnType::SpecSection, 0, 0, 15, 15, 602, 0, false},
      {LogColumnType::CustomList, 0, 0, 20, 20, 263, 0, false},
      {LogColumnType::Commitment, 0, 0, 12, 12, 20, 1, false},
      {LogColumnType::Equipment, 0, 0, 10, 10, 69, 1, false},
      {LogColumnType::Extra, 0, 0, 10, 10, 15, 1, false},  {LogColumnType::CostCode, 0, 0, 12, 12, 18, 1, false},
      {LogColumnType::Category, 0, 0, 3, 3, 12, 1, false},
  };
  for (const auto& c : cases) {
    LogColumn column(nullptr);
    column.SetType(c.type);
    column.Text().SetMaxCharacters(c.characters);
    FldDef field;
    field.FromColumn(column, 4);
    const auto kind = static_cast<int>(c.type);
    EXPECT_EQ(field.type, c.dataType) << kind;
    EXPECT_EQ(field.length, c.length) << kind;
    EXPECT_EQ(field.width, c.width) << kind;
    EXPECT_EQ(field.standardKind, c.standardKind) << kind;
    EXPECT_EQ(field.lookupFlag, c.lookup) << kind;
    EXPECT_EQ(field.longText, c.longText) << kind;
    EXPECT_EQ(field.equipmentFlag, c.type == LogColumnType::Equipment ? 1 : 0) << kind;
    EXPECT_EQ(field.ownerRecord, 4);
    EXPECT_TRUE(field.userDefined);
  }
}

TEST_F(CustomLogFiles, ADesignReadsBackAsItWasStored) {
  auto files = Designer();
  LogDesign design("Permits", files.get());
  auto add = [&](LogColumnType type, const char* heading) {
    LogColumn* column = design.AddColumn();
    column->SetType(type);
    EXPECT_EQ(column->SetHeading(heading), kLogOk);
    design.AppendOrdered(column);
    return column;
  };
  add(LogColumnType::Text, "Permit")->Text().SetMaxCharacters(40);
  LogColumn* status = add(LogColumnType::List, "Status");
  for (const char* item : {"Applied", "Granted", "Refused", "Expired", "Withdrawn"}) status->List().AddItem(item);
  add(LogColumnType::Number, "Fee")->Number().SetDecimalPlaces(2);
  add(LogColumnType::Date, "Due");
  LogColumn* never = add(LogColumnType::Phone, "Never stored");
  never->SetDeleted(true);
  LogColumn* twin = design.AddColumn();
  EXPECT_EQ(twin->SetHeading("DUE"), kHeadingTaken);
  EXPECT_EQ(twin->SetHeading("Never stored"), kLogOk);  // a deleted column's heading is free
  twin->SetDeleted(true);
  ASSERT_EQ(files->DictionaryDefinitions()->StoreDesign(design), 0);
  EXPECT_EQ(design.LogNumber(), 1);
  EXPECT_TRUE(never->FieldName().isEmpty());

  // The list loses two items, the date column goes.
  status->List().Clear();
  for (const char* item : {"Applied", "Granted", "Refused"}) status->List().AddItem(item);
  design.ColumnAt(4, LogDesign::kAllColumns)->SetDeleted(true);
  ASSERT_EQ(files->DictionaryDefinitions()->StoreDesign(design), 0);

  FileManager reader(2);
  ASSERT_EQ(reader.OpenDictionary(1, 0), 0);
  ASSERT_EQ(reader.OpenGlobalFile(), 0);
  LogDesign loaded("permits", &reader);
  ASSERT_EQ(reader.DictionaryDefinitions()->LoadDesign(loaded), 0);
  ASSERT_EQ(loaded.ColumnCount(LogDesign::kAllColumns), 3);
  const LogColumn* text = loaded.OrderedColumnAt(1);
  EXPECT_EQ(text->Heading(), "Permit");
  EXPECT_EQ(text->Type(), LogColumnType::Text);
  EXPECT_EQ(text->Text().MaxCharacters(), 40);
  EXPECT_EQ(loaded.OrderedColumnAt(2)->List().Items(), std::vector<QString>({"Applied", "Granted", "Refused"}));
  EXPECT_EQ(loaded.OrderedColumnAt(3)->Number().DecimalPlaces(), 2);
  EXPECT_EQ(loaded.OrderedColumnAt(3)->Heading(), "Fee");

  // The item field keeps five items, the last two unused.
  const short dict = reader.DictionaryHandle();
  const short items = xio_num(dict, 1, 1, ItemFieldName(status->FieldName()));
  QString abbreviation, itemText;
  ASSERT_EQ(vyio_get_item_alpha(dict, items, 5, abbreviation, itemText), 0);
  EXPECT_EQ(abbreviation + itemText, "DELETED");
  ASSERT_EQ(vyio_get_item_alpha(dict, items, 2, abbreviation, itemText), 0);
  EXPECT_EQ(abbreviation, "GRAN");
  // The deleted date column keeps its field, marked deleted.
  FldDef due;
  ASSERT_EQ(due.Read(dict, xio_num(dict, 2, 1, design.ColumnAt(4, LogDesign::kAllColumns)->FieldName())), 0);
  EXPECT_FALSE(due.IsLive());
}

TEST_F(CustomLogFiles, AFieldOfAnUnknownKindLoadsAsNone) {
  auto files = Designer();
  ASSERT_EQ(Store(*files, "Odd", {{LogColumnType::Date, "When"}}), 0);
  FldDef odd;
  LogColumn source(nullptr);
  source.SetFieldName("C01X001");
  source.SetHeading("Odd one");
  odd.FromColumn(source, 1);
  ASSERT_EQ(odd.Write(files->DictionaryHandle()), 0);
  LogDesign loaded("Odd", files.get());
  FileManager reader(2);
  ASSERT_EQ(reader.OpenDictionary(1, 0), 0);
  ASSERT_EQ(reader.DictionaryDefinitions()->LoadDesign(loaded), 0);
  ASSERT_EQ(loaded.ColumnCount(LogDesign::kAllColumns), 2);
  EXPECT_EQ(loaded.ColumnAt(2, LogDesign::kAllColumns)->Type(), LogColumnType::None);
}

// The suite's own fields show their descriptions in the current terms; a
// user's heading is shown as typed.
TEST_F(CustomLogFiles, OnlyStandardFieldsReadTheirDescriptionsInTheCurrentTerms) {
  auto files = Designer();
  ASSERT_EQ(Store(*files, "Permits", {{LogColumnType::Text, "Permit"}}), 0);
  const short handle = files->DictionaryHandle();
  const struct {
    const char* name;
    bool userDefined;
    const char* description;
    const char* read;
  } cases[] = {
      {"L1XJOB", false, "<16I> Number", "Job Number"},
      {"L1XLONG", false, "<16IP> of the <602I> in use", "Jobs of the Specification"},
      {"C01AUSR", true, "<16I> Number", "<16I> Number"},  // no name the store could have made
  };
  for (const auto& c : cases) {
    xio_fld_def def;
    def.name = c.name;
    def.description = c.description;
    def.type = static_cast<short>(vyioFieldType::Alpha);
    def.length = 12;
    def.ownerRecord = 1;
    def.userDefined = c.userDefined;
    ASSERT_EQ(xio_add_field(handle, def), 0) << c.name;
    FldDef read;
    ASSERT_EQ(read.Read(handle, xio_num(handle, 2, 1, c.name)), 0) << c.name;
    EXPECT_EQ(read.description, c.read) << c.name;
  }
}

}  // namespace

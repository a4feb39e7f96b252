/*
 * Builds the designs of the kill test and spells out what a reader of the dictionary may find
 * afterwards. The column tables feed both sides: a LogManager saves them as real designs, and the
 * same tables give the expected text. ColumnSignature writes the text for both, so an expected
 * Layout and one read by LayoutOf compare as plain strings. MakeStartingLogs has to come first on
 * a data folder, and a round expects what it left, not the result of the round before.
 */
#include "designrounds.h"

#include "customlogs/logcolumn.h"
#include "customlogs/logdesign.h"
#include "customlogs/logmanager.h"

#include <QStringList>

namespace designrounds {

namespace {

// Filled by position in the tables below, so field order matters: a List column has to write 0
// characters before its items.
struct Column {
  LogColumnType type;
  const char* heading;
  unsigned short characters = 0;      // Text
  std::vector<QString> items = {};    // List
  unsigned short decimals = 0;        // Number
};
using Columns = std::vector<Column>;

const QString kInspections = QStringLiteral("Inspections");
const QString kDeliveries = QStringLiteral("Deliveries");

// Table order becomes display order. "Status" is matched by heading in RetypeAndGrow and in
// Without.
const Columns kPermitColumns = {{LogColumnType::Text, "Subject", 30},
                                {LogColumnType::Text, "Status", 20},
                                {LogColumnType::List, "Kind", 0, {"Open", "Closed"}}};
const Columns kVisitColumns = {{LogColumnType::Text, "Visitor", 25}, {LogColumnType::Date, "When"}};
const Columns kInspectionColumns = {{LogColumnType::Text, "Inspector", 20},
                                    {LogColumnType::List, "Result", 0, {"Pass", "Fail"}},
                                    {LogColumnType::Number, "Score", 0, {}, 2},
                                    {LogColumnType::CheckBox, "Done"}};
// Round 2: added to "Permits", "Status" last (it was deleted and made anew).
const Columns kPermitAdditions = {{LogColumnType::Number, "Amount", 0, {}, 2},
                                  {LogColumnType::Date, "Due"},
                                  {LogColumnType::Text, "Note", 90},
                                  {LogColumnType::List, "Status", 0, {"Open", "Shut", "Held"}}};
const Columns kDeliveryColumns = {{LogColumnType::Text, "Carrier", 20},
                                  {LogColumnType::Time, "Arrived"},
                                  {LogColumnType::List, "Load", 0, {"Full", "Part"}}};

// Only the format that belongs to the kind gets in: "Subject" ends in ":30", "Score" in ":2",
// "Result" in ":Pass,Fail", and a Date column in a bare colon.
QString ColumnSignature(const QString& heading, LogColumnType type, unsigned short characters,
                        const std::vector<QString>& items, unsigned short decimals) {
  QString format;
  if (type == LogColumnType::Text) format = QString::number(characters);
  if (type == LogColumnType::List) format = QStringList(items.begin(), items.end()).join(u',');
  if (type == LogColumnType::Number) format = QString::number(decimals);
  return QStringLiteral("%1:%2:%3").arg(heading).arg(static_cast<int>(type)).arg(format);
}

QString Signature(const Columns& columns) {
  QStringList parts;
  for (const Column& c : columns) parts << ColumnSignature(QString::fromLatin1(c.heading), c.type, c.characters, c.items, c.decimals);
  return parts.join(QStringLiteral(" | "));
}

// Sets the three formats whatever the kind; ColumnSignature leaves out those that do not apply.
void AddColumns(LogDesign& design, const Columns& columns) {
  for (const Column& c : columns) {
    LogColumn* column = design.AddColumn();
    column->SetType(c.type);
    (void)column->SetHeading(QString::fromLatin1(c.heading));
    column->Text().SetMaxCharacters(c.characters);
    column->Number().SetDecimalPlaces(c.decimals);
    for (const QString& item : c.items) column->List().AddItem(item);
    // Gives the column its place in the display order, which the signatures depend on.
    design.AppendOrdered(column);
  }
}

bool NewLog(LogManager& setup, const QString& name, const Columns& columns) {
  LogDesign* design = nullptr;
  if (setup.NewLog(name, design) != kLogOk) return false;
  AddColumns(*design, columns);
  return setup.SaveDesign() == kLogOk;
}

// The old Status is marked deleted and a List column of that heading added, both under one
// SaveDesign, so round 2 has no accepted layout in between.
bool RetypeAndGrow(LogManager& setup) {
  LogDesign* design = nullptr;
  if (setup.LoadDesign(kPermits, design) != kLogOk) return false;
  // Positions start at 1. The loop ends before the new "Status" is added, so only the old one can
  // match.
  for (unsigned short n = 1; n <= design->ColumnCount(LogDesign::kVisibleColumns); ++n) {
    LogColumn* column = design->OrderedColumnAt(n);
    if (column->Heading() == u"Status") column->SetDeleted(true);
  }
  AddColumns(*design, kPermitAdditions);
  return setup.SaveDesign() == kLogOk;
}

// Works on its own copy, so the constant table stays whole; qstrcmp compares the letters, not the
// pointers.
Columns Without(Columns columns, const char* heading) {
  std::erase_if(columns, [heading](const Column& c) { return qstrcmp(c.heading, heading) == 0; });
  return columns;
}

Columns Joined(Columns first, const Columns& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

}  // namespace

// Permits is made before Visits, which gives them slots 1 and 2.
bool MakeStartingLogs() {
  LogManager setup(LogManager::Setup, 1);
  return setup.Open(LogManager::kOpenExisting) == kLogFilesOpen && NewLog(setup, kPermits, kPermitColumns) &&
         NewLog(setup, kVisits, kVisitColumns);
}

bool RunRound(int round) {
  LogManager setup(LogManager::Setup, 1);
  if (setup.Open(LogManager::kOpenExisting) != kLogFilesOpen) return false;
  switch (round) {
    case 1: return NewLog(setup, kInspections, kInspectionColumns);
    case 2: return RetypeAndGrow(setup);
    // Two separate steps: a kill between them leaves Visits gone and Deliveries not yet there.
    case 3: return setup.DeleteLog(kVisits) == kLogOk && NewLog(setup, kDeliveries, kDeliveryColumns);
    default: return false;
  }
}

std::vector<Layout> AcceptedLayouts(int round) {
  const Layout start = {{kPermits, Signature(kPermitColumns)}, {kVisits, Signature(kVisitColumns)}};
  switch (round) {
    case 1: {
      Layout added = start;
      added[kInspections] = Signature(kInspectionColumns);
      return {start, added};
    }
    case 2: {
      Layout grown = start;
      // Display order after the round: Subject, Kind, Amount, Due, Note, then Status as a List.
      grown[kPermits] = Signature(Joined(Without(kPermitColumns, "Status"), kPermitAdditions));
      return {start, grown};
    }
    case 3: {
      const Layout deleted = {{kPermits, Signature(kPermitColumns)}};
      Layout replaced = deleted;
      replaced[kDeliveries] = Signature(kDeliveryColumns);
      return {start, deleted, replaced};
    }
    default: return {};
  }
}

// Walks the visible columns only, as the expected text has no place for a deleted one.
QString Signature(const LogDesign& design) {
  QStringList parts;
  for (unsigned short n = 1; n <= design.ColumnCount(LogDesign::kVisibleColumns); ++n) {
    const LogColumn* c = design.OrderedColumnAt(n);
    parts << ColumnSignature(c->Heading(), c->Type(), c->Text().MaxCharacters(), c->List().Items(),
                             c->Number().DecimalPlaces());
  }
  return parts.join(QStringLiteral(" | "));
}

Layout LayoutOf(LogManager& manager) {
  Layout layout;
  for (unsigned short n = 1; n <= manager.LogCount(); ++n) {
    QString name;
    LogDesign* design = nullptr;
    if (manager.LogName(n, name) != kLogOk) continue;
    // A design that fails to load still gets an entry, whose text matches no accepted layout, so
    // the failure shows up in the comparison.
    layout[name] = manager.LoadDesign(name, design) == kLogOk ? Signature(*design) : QStringLiteral("(unreadable)");
    // Lets go of the loaded design before the next one is asked for.
    manager.DiscardDesign();
  }
  return layout;
}

}  // namespace designrounds

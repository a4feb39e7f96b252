// The design changes of the kill test, shared by the designer that is
// killed (killpeer.cpp) and the test that checks what it left: the logs a
// data folder starts with, three rounds of changes made through the log
// manager as the set-up window makes them, and what the dictionary may hold
// after each round (the designs before it, or after it, whole).
#pragma once

#include <QString>
#include <map>
#include <vector>

class LogDesign;
class LogManager;

namespace designrounds {

// The designs of a dictionary: each log's name and its columns in display
// order ("heading:kind:format", one after another).
using Layout = std::map<QString, QString>;

constexpr int kRounds = 3;
// The logs every round starts with and the entries each holds.
inline const QString kPermits = QStringLiteral("Permits");  // slot 1
inline const QString kVisits = QStringLiteral("Visits");    // slot 2
constexpr int kPermitEntries = 40;
constexpr int kVisitEntries = 30;

// Makes the two starting logs in the process's data folder (through a log
// manager of its own); false when a step failed.
[[nodiscard]] bool MakeStartingLogs();

// Runs a round as the designer runs it; false when a step failed.
//   1: a new log, "Inspections";
//   2: "Permits" gets three new columns and its Text column "Status"
//      becomes a List column of that heading;
//   3: "Visits" is deleted, then a new log "Deliveries" takes its slot.
[[nodiscard]] bool RunRound(int round);

// What the dictionary may hold after a round, in the order the round passes
// through them.
std::vector<Layout> AcceptedLayouts(int round);

// The layout of the designs a manager's current dictionary holds.
Layout LayoutOf(LogManager& manager);
QString Signature(const LogDesign& design);

}  // namespace designrounds

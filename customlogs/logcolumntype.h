// The kinds of custom-log columns.  A kind is stored nowhere as a number:
// the fourth character of the column's field name carries it.
#pragma once

#include <QString>

enum class LogColumnType : int {
  Text = 1,
  List = 2,
  Number = 3,
  Date = 4,
  Time = 5,
  CheckBox = 6,
  Phone = 7,
  Contact = 8,
  SpecSection = 9,
  CustomList = 10,  // the suite's custom list 600
  Commitment = 11,
  Equipment = 12,
  Extra = 13,
  CostCode = 14,
  Category = 15,
  None = 16,
};

// The letter a kind puts in field names; 0 for a kind outside Text..Category.
char ColumnTypeLetter(LogColumnType type);
// The kind a field name carries; None for a name shorter than four
// characters or an unknown letter.
LogColumnType ColumnTypeOfFieldName(const QString& name);
// The name of the item field of a List column: "H" in place of the first character.
QString ItemFieldName(const QString& name);

// Results of the custom-log dictionary's operations.
enum LogResult : short {
  kLogOk = 0,
  kNoSuchLogNumber = 5,  // no n-th log
  kBadLogName = 6,       // no such log, or an empty name or one longer than 25 characters
  kLogNameTaken = 7,     // another log has the name (ignoring case)
  kNoFreeSlot = 8,       // every slot holds a log
  kHeadingTaken = 10,    // another visible column has the heading (ignoring case)
};

// Names and limits of the custom-log files.
inline constexpr char kLogFileCode[] = "QZL";
inline constexpr char kLogBaseName[] = "Log";
inline constexpr char kDictionaryFileName[] = "QZL.DCT";
inline constexpr char kDictionaryLockName[] = "QZLDCT.LCK";
inline constexpr char kDeletedLogName[] = "Deleted Log";
inline constexpr char kUnusedItemAbbreviation[] = "DEL";
inline constexpr char kUnusedItemText[] = "ETED";
constexpr int kLongestLogName = 25;
// Whether a name (a log's, a column heading, a list item) holds only
// characters a name can keep: no control character, no half of a surrogate
// pair (which would be stored as "?"), no noncharacter (U+FFFE, U+FFFF and
// the others), and no character that is not seen but changes how the name,
// and the text after it, is shown in a task list or a grid (direction
// overrides and marks, zero-width and other format characters, line and
// paragraph separators).
bool HasOnlyNameCharacters(const QString& name);
constexpr int kLongestHeading = 25;
// How many logs the custom-log file holds (its record types).
constexpr short kLogCapacity = 50;

// Declares the custom-log file's slots (once): record type n holds log n,
// with its job-id field "L<n>JID" and entry-id field "L<n>ID", its entries
// keyed by entry id (index 0) and by job and entry id (index 1), the entry
// ids in the order of their numbers.
void DeclareCustomLogFile();

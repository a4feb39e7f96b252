// The tables of the job-cost data file ("jobcost.jcm") and of the address
// book ("addressbook.vab"), each described once: its number, its name (also
// its section name in a fixture), its columns and its key.  The declaration
// of the files, the reading and writing of rows, the fixture loader and the
// suite's look-up objects all work from these descriptions.
#pragma once

#include <QString>
#include <vector>

namespace vysuite::jc {

enum class ColumnKind { Text, Integer, Real, Flag };

struct Column {
  QString id;
  ColumnKind kind = ColumnKind::Text;
  short length = 30;  // greatest length of a text
};

struct Table {
  QString fileCode;  // the data file that holds the table
  short number = 0;
  QString name;
  std::vector<Column> columns;
  QStringList key;  // the columns of the unique primary key, in key order

  const Column* Find(const QString& column) const;
};

// The file codes.
inline constexpr char kJobCostFile[] = "JCM";
inline constexpr char kAddressBookFile[] = "VAB";

// The tables by name.
inline constexpr char kJobs[] = "jobs";
inline constexpr char kProjectJobContacts[] = "jobcontacts";
inline constexpr char kExtras[] = "extras";
inline constexpr char kCostCodes[] = "costcodes";
inline constexpr char kCategories[] = "categories";
inline constexpr char kStdCostCodes[] = "stdcostcodes";
inline constexpr char kStdCategories[] = "stdcategories";
inline constexpr char kCommitments[] = "commitments";
inline constexpr char kCommitmentItems[] = "commitmentitems";
inline constexpr char kContracts[] = "contracts";
inline constexpr char kContractItems[] = "contractitems";
inline constexpr char kTaxGroups[] = "taxgroups";
inline constexpr char kVendors[] = "vendors";
inline constexpr char kPayablesSettings[] = "apsettings";
inline constexpr char kJobCostSettings[] = "jcsettings";
inline constexpr char kTransactions[] = "transactions";
inline constexpr char kContractTransactions[] = "contracttransactions";
inline constexpr char kContacts[] = "contacts";
inline constexpr char kUserProfiles[] = "userprofiles";
inline constexpr char kABSubscriptions[] = "subscriptions";

// The index of the jobs table by job number ("JobID").
inline constexpr short kJobsByNumber = 1;
// Each job's record-level security id; the rows of the other tables that
// name a job ("JobID") are secured by their job's.
inline constexpr char kJobSecurityId[] = "SecurityID";
inline constexpr char kJobColumn[] = "JobID";
// Under which a data-file manager holds the job-cost file for the job-cost
// look-ups (its number and record length).
inline constexpr short kJobCostFileNumber = 1;
inline constexpr short kJobCostFileResource = 410;

// Every table of both files.
const std::vector<Table>& Tables();
// The table of that name (compared without regard to case); null for none.
const Table* FindTable(const QString& name);
// The table of that name, which must exist.
const Table& TableNamed(const char* name);
// Declares both kinds of data file (once; true when declared).
bool DeclareFiles();

}  // namespace vysuite::jc

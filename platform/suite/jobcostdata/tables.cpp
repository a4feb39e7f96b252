/*
 * Describes the tables of the job-cost file and the address book in memory, and derives from those
 * descriptions the declarations that the data-file layer needs. The list is built on the first
 * call of Tables() and does not change afterwards, so FindTable and TableNamed hand out addresses
 * inside it. DeclareFiles builds one declaration per file code: fileDecl picks that file's tables
 * from the list, and columnDecl translates their columns. A column or key changed in makeTables
 * therefore changes both the look-ups and the declared file.
 */
#include "suite/jobcostdata/tables.h"

#include "vycommon/dictionary.h"

#include <mutex>

namespace vysuite::jc {
namespace {

// Only a text's length reaches the file declaration; the 10, 15 and 1 given by the three helpers
// below stay in the description, as columnDecl passes no length for those kinds.
Column text(const char* id, short length = 30) { return {QString::fromLatin1(id), ColumnKind::Text, length}; }
Column integer(const char* id) { return {QString::fromLatin1(id), ColumnKind::Integer, 10}; }
Column real(const char* id) { return {QString::fromLatin1(id), ColumnKind::Real, 15}; }
Column flag(const char* id) { return {QString::fromLatin1(id), ColumnKind::Flag, 1}; }

// The number identifies the table within its own file only, so it may repeat between files: 2 is
// the jobs table in one and the user profiles in the other.
Table table(const char* file, short number, const char* name, std::vector<Column> columns, QStringList key) {
  return {QString::fromLatin1(file), number, QString::fromLatin1(name), std::move(columns), std::move(key)};
}

// The job-cost transaction's fields (the transaction data object's properties).
std::vector<Column> jobCostTransactionColumns() {
  // Batch and Sequence form the key that makeTables gives this table, so both names must stay
  // among the columns. The date is held as a real number, like the amounts.
  return {integer("Batch"),        integer("Sequence"),     text("Job", 10),        text("Extra", 10),
          text("CostCode", 12),    text("Category", 10),    real("TransactionDate"), text("Description", 60),
          text("UnitDescription", 10), real("Units"),       real("UnitCost"),       real("Amount"),
          text("Reference1", 30),  text("Reference2", 30),  integer("RequestIndex"), integer("DetailID"),
          integer("AddonID"),      integer("ChangeOrderIndex"), integer("TransactionType"), real("NonCostedTax"),
          real("TaxAmount"),       text("APVendor", 10),    text("Commitment", 20), integer("CommitmentItem"),
          integer("CCODocumentID"), integer("CCODDocumentID"), text("TaxGroupID", 10)};
}

// Keyed by Batch and Sequence as the job-cost transactions are, but in a table of its own, so the
// same pair can occur in both.
std::vector<Column> contractTransactionColumns() {
  return {integer("Batch"),           integer("Sequence"),          text("Contract", 20),
          text("ContractItem", 20),   real("Amount"),               real("LaborAmount"),
          real("MaterialAmount"),     real("SubcontractAmount"),    real("EquipmentAmount"),
          real("OverheadAmount"),     real("OtherAmount"),          real("Retainage"),
          real("Quantity")};
}

// Each table states its number, which does not follow from its place in the list: 17 stands before
// 15 and 16. Names must differ across both files, because FindTable searches the whole list and
// returns the first match.
std::vector<Table> makeTables() {
  // The keys nest: a cost code's key starts with its extra's key, and a category's adds CategoryID
  // to the cost code's. In key order the rows of one job, and within it of one extra, therefore
  // stand together.
  const QStringList job{"JobID"}, extra{"JobID", "ExtraID"}, costCode{"JobID", "ExtraID", "CostCodeID"};
  return {
      table(kJobCostFile, 1, kCommitments,
            {text("CommitmentID", 20), integer("Type"), flag("Closed"), flag("Units"), text("VendorID", 10),
             integer("Number"), text("JobID", 10), text("Description", 60), text("ExtraID", 10),
             flag("CommittedToJC")},
            {"CommitmentID"}),
      table(kJobCostFile, 2, kJobs,
            {integer("JobIndex"), text("JobID", 10), text("Name", 60), integer("BillingMethod"),
             integer("BillingLevel"), flag("Dual"), flag("NewCOMethod"), text("ContactID", 20),
             text("TaxGroup1", 10), text("TaxGroup2", 10), text("TaxGroup3", 10), text("TaxGroup4", 10),
             text("TaxGroup5", 10), text("TaxGroup6", 10), real("RevisedCompletionDate"),
             text("ToContactID", 20), text("FromContactID", 20), text("SecurityID", 81)},
            {"JobIndex"}),
      table(kJobCostFile, 3, kProjectJobContacts, {integer("JobIndex"), text("ContactID", 20)},
            {"JobIndex", "ContactID"}),
      table(kJobCostFile, 4, kExtras, {text("JobID", 10), text("ExtraID", 10), text("Description", 60)}, extra),
      table(kJobCostFile, 5, kCostCodes,
            {text("JobID", 10), text("ExtraID", 10), text("CostCodeID", 12), text("Description", 60),
             text("ProductionUnits", 10), text("UnitOfMeasure", 10), integer("CostType"), integer("GroupCostCode")},
            costCode),
      table(kJobCostFile, 6, kCategories,
            {text("JobID", 10), text("ExtraID", 10), text("CostCodeID", 12), text("CategoryID", 10),
             text("Description", 60), text("UnitOfMeasure", 10), integer("CostType")},
            {"JobID", "ExtraID", "CostCodeID", "CategoryID"}),
      table(kJobCostFile, 7, kStdCostCodes,
            {text("STDCostCodeID", 12), text("Description", 60), text("ProductionUnits", 10), integer("GroupCostCode")},
            {"STDCostCodeID"}),
      table(kJobCostFile, 8, kStdCategories,
            {text("STDCategoryID", 10), text("Description", 60), text("UnitOfMeasure", 10), integer("CostType")},
            {"STDCategoryID"}),
      table(kJobCostFile, 9, kCommitmentItems,
            {text("CommitmentID", 20), integer("ItemNumber"), integer("ItemID"), text("JobID", 10),
             text("ExtraID", 10), text("CostCodeID", 12), text("CategoryID", 10), text("Description", 60),
             text("TaxGroup", 10), real("UnitCost"), text("UnitDescription", 10), integer("CCOIndex")},
            {"CommitmentID", "ItemNumber"}),
      table(kJobCostFile, 10, kContracts,
            {text("ContractID", 20), text("Description", 60), flag("NewCOMethod"), flag("InUse"),
             flag("ChangeManagement")},
            {"ContractID"}),
      table(kJobCostFile, 11, kContractItems,
            {text("ContractID", 20), text("ContractItemID", 20), text("JobID", 10), integer("JobLink"),
             integer("BillingType"), real("UnitPrice"), text("ExtraID", 10), text("Description", 60),
             integer("ApprovalStatus")},
            {"ContractID", "ContractItemID"}),
      table(kJobCostFile, 12, kTaxGroups,
            {text("TaxGroupID", 10), text("Name", 30), real("Rate"), real("NonCostedShare")}, {"TaxGroupID"}),
      table(kJobCostFile, 13, kVendors,
            {text("VendorID", 10), text("ContactID", 20), text("TaxGroup", 10), text("CostCodeID", 12),
             text("CategoryID", 10)},
            {"VendorID"}),
      table(kJobCostFile, 14, kPayablesSettings, {text("Setting", 30), text("Value", 60)}, {"Setting"}),
      table(kJobCostFile, 17, kJobCostSettings, {text("Setting", 30), text("Value", 60)}, {"Setting"}),
      table(kJobCostFile, 15, kTransactions, jobCostTransactionColumns(), {"Batch", "Sequence"}),
      table(kJobCostFile, 16, vysuite::jc::kContractTransactions, contractTransactionColumns(), {"Batch", "Sequence"}),
      table(kAddressBookFile, 1, kContacts,
            {text("ID", 20), text("Name", 60), integer("Type"), text("RelatedID", 20), text("SortAs", 60),
             text("GroupID", 20), integer("IsInactive"), text("EmailAddress", 100)},
            {"ID"}),
      table(kAddressBookFile, 2, kUserProfiles, {text("UserName", 60), text("DefaultSendingContact", 20)},
            {"UserName"}),
      table(kAddressBookFile, 3, kABSubscriptions,
            {text("PublishingApplicationID", 38), text("PublishingApplicationCategory", 60),
             text("InterfaceID", 38), text("ClassID", 38), text("Owner", 10), text("Description", 60),
             integer("Enabled")},
            {"PublishingApplicationID", "InterfaceID", "ClassID"}),
  };
}

// For example, text("JobID", 10) becomes an Alpha column of length 10, while integer("Type")
// becomes a Long column with its id alone.
vyioColumnDecl columnDecl(const Column& column) {
  switch (column.kind) {
    case ColumnKind::Integer: return vyioColumnDecl::Long(column.id);
    case ColumnKind::Real: return vyioColumnDecl::Double(column.id, 4);
    case ColumnKind::Flag: return vyioColumnDecl::Bool(column.id);
    // Text leaves the switch for the return at the end, which also gives the function a result for
    // a kind without a case of its own.
    case ColumnKind::Text: break;
  }
  return vyioColumnDecl::Alpha(column.id, column.length);
}

// Gathers the tables of one file code in list order. The code is compared exactly, unlike table
// names, so it must be spelled as in the file code constants.
vyioFileDecl fileDecl(const char* code, const char* baseName) {
  vyioFileDecl decl;
  decl.code = QString::fromLatin1(code);
  decl.baseName = QString::fromLatin1(baseName);
  for (const Table& table : Tables()) {
    if (table.fileCode != decl.code) continue;
    vyioTableDecl tableDecl;
    tableDecl.number = table.number;
    tableDecl.name = table.name;
    for (const Column& column : table.columns) tableDecl.columns.push_back(columnDecl(column));
    // Index 0 is the unique primary key, its columns in the order of the description's key. This
    // assignment sets the whole index list, so further indexes must be appended after it.
    tableDecl.indexes = {{0, table.key, true}};
    // Jobs are also found by their number (the data manager's security writes).
    if (table.name == QLatin1String(kJobs)) {
      // The jobs' primary key is JobIndex, so a look-up by JobID needs this second index. It is
      // declared as not unique, so it does not itself keep two jobs from sharing a JobID.
      tableDecl.indexes.push_back({kJobsByNumber, {QString::fromLatin1(kJobColumn)}, false});
      tableDecl.securityColumn = QString::fromLatin1(kJobSecurityId);
    }
    // The declaration is moved from here, so anything added to it has to come before this line.
    decl.tables.push_back(std::move(tableDecl));
  }
  return decl;
}

}  // namespace

// The result points into this table's own column list and is valid only as long as the table is;
// null means no such column.
const Column* Table::Find(const QString& column) const {
  // Rows name their columns as the table does: the exact name is found first.
  for (const Column& candidate : columns)
    if (candidate.id == column) return &candidate;
  // Reached only when no spelling matched exactly: "jobid" finds nothing in the first pass and
  // gets "JobID" here.
  for (const Column& candidate : columns)
    if (candidate.id.compare(column, Qt::CaseInsensitive) == 0) return &candidate;
  return nullptr;
}

const std::vector<Table>& Tables() {
  // Being local, the list is built on first use, whichever library initialiser asks first, and the
  // language makes that safe between threads. TableStore keeps a reference to its table, so the
  // list must never be rebuilt or resized.
  static const std::vector<Table> tables = makeTables();
  return tables;
}

// The pointer stays valid for the life of the list, so callers may keep it.
const Table* FindTable(const QString& name) {
  for (const Table& table : Tables())
    if (table.name.compare(name, Qt::CaseInsensitive) == 0) return &table;
  return nullptr;
}

// The name must belong to a table in the list, since the look-up's null for an unknown name would
// be dereferenced here. Pass the constants of tables.h, and use FindTable for names that come from
// input.
const Table& TableNamed(const char* name) { return *FindTable(QString::fromLatin1(name)); }

bool DeclareFiles() {
  // The first call settles the answer for the process: a failure is remembered and not tried
  // again. When the job-cost file cannot be declared, the address book is not attempted.
  static const bool declared = vyioFileKinds::Declare(fileDecl(kJobCostFile, "jobcost")) &&
                               vyioFileKinds::Declare(fileDecl(kAddressBookFile, "addressbook"));
  return declared;
}

}  // namespace vysuite::jc

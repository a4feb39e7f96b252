/*
 * Builds the declarations of the data files and registers them with vyioFileKinds. Most master
 * tables are derived: qzTableDecl walks the bound columns of a freshly made record and asks
 * qzColumnDeclOf for the column kind of each value, so changing the columns a record class binds
 * also changes its table. The program-lock table and the view file are written out by hand
 * instead. The builders only return declarations by value; registration happens in
 * qzDeclareDataFiles.
 */
#include "core/records/datafiledecls.h"

#include "core/records/jobrecords.h"
#include "core/records/qzddictionary.h"
#include "core/records/sectionrecords.h"
#include "qzcolumns.h"
#include "qzfilespecs.h"

// Tests the concrete class first and FieldType() only afterwards, because a double must bring its
// decimals and a choice its items, and because Number in the switch means Long and leaves no room
// for a short. The first match wins, so the order of the tests matters for a value that fits more
// than one.
vyioColumnDecl qzColumnDeclOf(const QString& id, const vyData& value) {
  if (dynamic_cast<const vyCurrency*>(&value)) return vyioColumnDecl::Currency(id);
  if (auto* number = dynamic_cast<const vyDouble*>(&value)) return vyioColumnDecl::Double(id, number->Decimal());
  if (dynamic_cast<const vyNum<short>*>(&value)) return vyioColumnDecl::Short(id);
  if (auto* choice = dynamic_cast<const vyChoice*>(&value)) {
    std::vector<std::pair<QString, QString>> items;
    // A choice without an item list is still declared as a choice, with no items. Item numbers are
    // turned into text: number 1 with the text Open becomes the pair ("1", "Open").
    if (choice->Items())
      for (const auto& [number, text] : choice->Items()->Items()) items.emplace_back(QString::number(number), text);
    return vyioColumnDecl::Choice(id, std::move(items));
  }
  switch (value.FieldType()) {
    case vyioFieldType::Number: return vyioColumnDecl::Long(id);
    case vyioFieldType::Bool: return vyioColumnDecl::Bool(id);
    case vyioFieldType::Date: return vyioColumnDecl::Date(id);
    case vyioFieldType::Time: return vyioColumnDecl::Time(id);
    case vyioFieldType::Phone: return vyioColumnDecl::Phone(id);
    case vyioFieldType::Text: return vyioColumnDecl::Text(id);
    case vyioFieldType::SSNum: return vyioColumnDecl::SSNum(id);
    default: return vyioColumnDecl::Alpha(id);
  }
}

namespace {

vyioTableDecl ProgramLockTable() {
  vyioTableDecl table;
  table.number = QZM_PROGRAM_LOCK;
  table.name = QStringLiteral("PROGRAMLOCK");
  table.columns = {vyioColumnDecl::Short(qzColumn::PLMAIN), vyioColumnDecl::Short(qzColumn::PLSUB)};
  // Unique over both columns together: PLMAIN 5 may occur with PLSUB 1 and with PLSUB 2, but the
  // pair 5, 1 only once.
  table.indexes = {{0, {qzColumn::PLMAIN, qzColumn::PLSUB}, true}};
  return table;
}

vyioFileDecl MasterFileDecl() {
  vyioFileDecl decl;
  decl.code = QStringLiteral("QZM");
  decl.baseName = QStringLiteral("master");
  decl.firstNumber = 1;
  decl.secondNumber = 1301;
  // The job lookups search jobs by number through index 1 and by name through index 6.
  vyioTableDecl jobs =
      qzTableDecl(JobData(), QStringLiteral("JOB"), {{1, {qzColumn::JNUM}, false}, {6, {qzColumn::JNAME}, false}});
  jobs.securityColumn = qzColumn::JSECID;
  // The value does not supply the heading or the length wanted here, so they are set on the
  // finished columns. Columns are matched by id; an id that JobData does not bind is passed over
  // without notice.
  for (auto& column : jobs.columns) {
    if (column.id == qzColumn::JNUM) column.length = 12;
    if (column.id == qzColumn::JDESC) column.Describe(QStringLiteral("Description"));
  }
  // The standard specification sections are listed under these headings.
  vyioTableDecl sections = qzTableDecl(SpecSectionData(), QStringLiteral("SPECSECTION"));
  for (auto& column : sections.columns) {
    if (column.id == qzColumn::SSVALUE) column.Describe(QStringLiteral("<602I>"));
    if (column.id == qzColumn::SSDESC) column.Describe(QStringLiteral("Description"));
  }
  // JOBCUSTOM is made from a key class, so it is declared with the key's one column, JCFID. The 0
  // handed to that key does not matter, since the type of a vyNum decides its column, not its
  // value.
  decl.tables = {jobs,
                 qzTableDecl(JobContactData(), QStringLiteral("JOBCONTACT")),
                 qzTableDecl(JobCFKeyData(vyNum<long>(0)), QStringLiteral("JOBCUSTOM")),
                 sections,
                 qzTableDecl(KeyFactoryData(), QStringLiteral("KEYFACTORY")),
                 qzTableDecl(JobSpecSectionData(), QStringLiteral("JOBSPECSECTION")),
                 ProgramLockTable()};
  return decl;
}

// The view file: the saved layouts of the change-event pricing grid (table
// 1, index 1 ordered by pricing method and view name) and the grid columns of
// each layout in order (table 2).
vyioFileDecl ViewFileDecl() {
  vyioTableDecl views;
  views.number = 1;
  views.name = QStringLiteral("PRICINGVIEW");
  views.columns = {vyioColumnDecl::Long(QStringLiteral("VID")),     vyioColumnDecl::Long(QStringLiteral("VNAME")),
                   vyioColumnDecl::Long(QStringLiteral("VMETHOD")), vyioColumnDecl::Long(QStringLiteral("VTYPE")),
                   vyioColumnDecl::Short(QStringLiteral("VFREEZE")), vyioColumnDecl::Date(QStringLiteral("VDTSTP")),
                   vyioColumnDecl::Time(QStringLiteral("VTMSTP")),  vyioColumnDecl::Alpha(QStringLiteral("VOPSTP"), 60)};
  views.indexes = {{0, {QStringLiteral("VID")}, true},
                   {1, {QStringLiteral("VMETHOD"), QStringLiteral("VNAME")}, false}};
  vyioTableDecl columns;
  columns.number = 2;
  columns.name = QStringLiteral("PRICINGVIEWCOLUMN");
  columns.columns = {vyioColumnDecl::Long(QStringLiteral("VDVID")), vyioColumnDecl::Long(QStringLiteral("VDSEQ")),
                     vyioColumnDecl::Alpha(QStringLiteral("VDNAME"), 80), vyioColumnDecl::Bool(QStringLiteral("VDVIS")),
                     vyioColumnDecl::Long(QStringLiteral("VDSORT"))};
  // One view cannot have two columns with the same VDSEQ.
  columns.indexes = {{0, {QStringLiteral("VDVID"), QStringLiteral("VDSEQ")}, true}};
  vyioFileDecl decl;
  decl.code = QStringLiteral("QZV");
  decl.baseName = QStringLiteral("views");
  decl.tables = {views, columns};
  return decl;
}

vyioFileDecl EmptyKind(const char* code, const char* baseName, short first, short second) {
  vyioFileDecl decl;
  decl.code = QString::fromUtf8(code);
  decl.baseName = QString::fromUtf8(baseName);
  decl.firstNumber = first;
  decl.secondNumber = second;
  return decl;
}

}  // namespace

vyioTableDecl qzTableDecl(const ccRecData& record, const QString& sqlName, std::vector<vyioIndexDecl> indexes) {
  vyioTableDecl table;
  table.number = record.TableID();
  table.name = sqlName;
  for (const auto& [id, value] : record.Columns()) table.columns.push_back(qzColumnDeclOf(id, *value));
  const QStringList ids = record.IdColumnList();
  // Index 0 is taken by the id columns, so callers give their own indexes other numbers, as the
  // job table does with 1 and 6. A record without id columns gets no index 0.
  if (!ids.isEmpty()) table.indexes.push_back(vyioIndexDecl{0, ids, true});
  for (auto& index : indexes) table.indexes.push_back(std::move(index));
  return table;
}

void qzDeclareDataFiles() {
  vyioFileKinds::Declare(MasterFileDecl());
  vyioFileKinds::Declare(qzdDictionary::FileDecl());
  vyioFileKinds::Declare(EmptyKind("QZL", "log", 1, 0));
  vyioFileKinds::Declare(ViewFileDecl());
}

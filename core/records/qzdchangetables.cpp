// Tables 18 to 25 of the document file: the change-management records.
// Their columns are the union of what the record classes bind and what the
// change-management data sources route their properties to; the index
// numbers are the sorts of those data sources (a sort value is the index the
// cursor opens on).  Types follow the routing policies: long and combo or
// radio values are whole numbers, doubles are amounts (2 decimals) or
// quantities and percentages (4 decimals), text and alpha policies texts.
// No part gives lengths: job-cost jobs take kJobCostJobLength, other keys of
// the job-cost, contract and payables applications and document numbers
// kCodeLength, sort forms kSortKeyLength, short free texts kPhraseLength.

#include "core/records/qzddictionary.h"
#include "core/records/qzdtablebuild.h"
#include "qzfilespecs.h"

namespace {

using namespace qzdBuild;

// Change events.  "CECC" holds the names of the Cc contacts; "CERFIID" the
// RFI that the event came from.
vyioTableDecl ChangeEventTable() {
  // The columns come first, then the key, then the numbered indexes, which name their columns by
  // id and so depend on the spelling above them. Indexes 53 and 56 both list the events of one
  // job, by CENUM and by its sort form CESORTN. CEID comes last to separate equal numbers: events
  // 3 and 9 of one job, both numbered "12", still give two different entries. The flag is true on
  // the indexes that end in CEID and false on index 54, whose columns do not include it.
  return Table(QZD_CHANGE_EVENT, "CHANGEEVENT",
               {Long("CEID"),
                Alpha("CETYPE"),
                Long("CEJOBID"),
                Alpha("CECNT"),
                Alpha("CECNI"),
                Alpha("CEJOB", kJobCostJobLength),
                Alpha("CEEXTRA"),
                Long("CECOID"),
                Alpha("CENUM"),
                Alpha("CESORTN", kSortKeyLength),
                Long("CESEQ"),
                Text("CEDESC"),
                Date("CEDATE"),
                Alpha("CESRC", kPhraseLength),
                Alpha("CESRCNM"),
                Long("CERFIID"),
                Alpha("CESCDIM", kPhraseLength),
                Text("CESCOPE"),
                Short("CESTAT"),
                Date("CESVDT"),
                Short("CEPSTAT"),
                Short("CETST"),
                Short("CEPTST"),
                Short("CEPRMET"),
                Amount("CETOTES"),
                Amount("CETOTPR"),
                Amount("CENIPR"),
                Amount("CEP1PR"),
                Amount("CEP2PR"),
                Amount("CEP3PR"),
                Amount("CEAPPR"),
                Amount("CESPR"),
                Date("CEDUEDT"),
                Alpha("CEURGEN", kPhraseLength),
                Date("CESTDT"),
                Alpha("CERFC", kPhraseLength),
                Date("CEAPDT"),
                Date("CECMPDT"),
                Bool("CEINTRN"),
                Alpha("CESS"),
                Alpha("CEREF"),
                Short("CEESTST"),
                Date("CEESTDT"),
                Date("CEPESDT"),
                Bool("CEMBOX"),
                Date("CEMDT"),
                Text("CEMTXT"),
                Alpha("CEMLST", kPhraseLength),
                Amount("CEMAMT"),
                Text("CEEPATH"),
                Text("CECC"),
                Date("CEDTSTP"),
                Time("CETMSTP"),
                Alpha("CEOPSTP", kPhraseLength)},
               {Key({"CEID"}), Index(46, {"CECOID", "CEID"}, true), Index(53, {"CEJOBID", "CENUM", "CEID"}, true),
                Index(54, {"CEJOBID", "CESEQ"}, false), Index(56, {"CEJOBID", "CESORTN", "CEID"}, true)});
}

// The seven columns of each cost type of a detail, in the order the
// change-event-detail data source routes them: category, quantity, unit of
// measure, unit price, price amount, unit cost, cost amount.  The material
// and subcontract categories and amounts are also bound by the detail
// record and stand among its columns already.
void AddCostTypeColumns(std::vector<vyioColumnDecl>& columns) {
  // Rows fill these members by position, and the position decides the column type below: swapping
  // two names in a row would, for instance, declare a unit of measure as a quantity without any
  // complaint from the language.
  struct CostType {
    const char *category, *quantity, *unitOfMeasure, *unitPrice, *priceAmount, *unitCost, *costAmount;
  };
  // The names are spelled out because they do not follow from a prefix and a suffix: the first
  // four rows end in "PAMT" and "CAMT", the last two in "PAM" and "CAM", which keeps "CDOTPAM" at
  // seven characters like "CDLPAMT".
  static const CostType kCostTypes[] = {
      {"CDLCAT", "CDLQT", "CDLUOM", "CDLPPU", "CDLPAMT", "CDLCPU", "CDLCAMT"},
      {"CDMCAT", "CDMQT", "CDMUOM", "CDMPPU", "CDMPAMT", "CDMCPU", "CDMCAMT"},
      {"CDECAT", "CDEQT", "CDEUOM", "CDEPPU", "CDEPAMT", "CDECPU", "CDECAMT"},
      {"CDSCAT", "CDSQT", "CDSUOM", "CDSPPU", "CDSPAMT", "CDSCPU", "CDSCAMT"},
      {"CDOTCAT", "CDOTQT", "CDOTUOM", "CDOTPPU", "CDOTPAM", "CDOTCPU", "CDOTCAM"},
      {"CDOVCAT", "CDOVQT", "CDOVUOM", "CDOVPPU", "CDOVPAM", "CDOVCPU", "CDOVCAM"},
  };
  // Appends a column unless its id is present; the earlier declaration then wins, with its place
  // and its type, and the new one is dropped. The vector is captured by reference, so a name is
  // compared with the columns appended by earlier calls too.
  auto add = [&columns](vyioColumnDecl column) {
    // The search ends before anything is appended, so push_back cannot invalidate the iterators of
    // this loop.
    for (const auto& present : columns)
      if (present.id == column.id) return;
    // The parameter is the lambda's own object and is not used again, so it can be moved from.
    columns.push_back(std::move(column));
  };
  // Six rows of seven names make 42 candidates. Six of them (CDMCAT, CDMCAMT, CDMPAMT, CDSCAT,
  // CDSCAMT and CDSPAMT) already stand in the detail table, so 36 are appended; the material row,
  // for example, adds only CDMQT, CDMUOM, CDMPPU and CDMCPU.
  for (const CostType& type : kCostTypes) {
    add(Alpha(type.category));
    add(Quantity(type.quantity));
    add(Alpha(type.unitOfMeasure));
    // A unit price is declared as a quantity for its four decimals. At 0.0375 a piece, 1000 pieces
    // come to 37.50; an amount column, with two decimals, could hold only 0.03 or 0.04 and lead to
    // 30.00 or 40.00. The unit cost below follows the same rule, while the extended price and cost
    // are amounts.
    add(Quantity(type.unitPrice));
    add(Amount(type.priceAmount));
    add(Quantity(type.unitCost));
    add(Amount(type.costAmount));
  }
}

// Change-event details: the cost lines of a change event.
vyioTableDecl ChangeEventDetailTable() {
  // Kept in a variable because the column list is completed after the table is built. The key and
  // the indexes use only columns written out here. CDSEQ is a real number, so a line can stand
  // between 1 and 2 as 1.5. Index 43 gives the lines of an event in that order, with CDID
  // separating equal sequences; index 55 leaves the sequence out and goes by CDID alone.
  vyioTableDecl table =
      Table(QZD_CHANGE_EVENT_DETAIL, "CHANGEEVENTDETAIL",
               {Long("CDID"),
                Long("CDCEID"),
                Real("CDSEQ"),
                Long("CDJOBID"),
                Alpha("CDJOB", kJobCostJobLength),
                Text("CDDESC"),
                Alpha("CDCMNUM"),
                Alpha("CDEXTRA"),
                Alpha("CDCTCD"),
                Alpha("CDCAT"),
                Alpha("CDMCAT"),
                Amount("CDMCAMT"),
                Amount("CDMPAMT"),
                Alpha("CDSCAT"),
                Amount("CDSCAMT"),
                Amount("CDSPAMT"),
                Alpha("CDVEND"),
                Amount("CDAMT"),
                Amount("CDCSTAM"),
                Amount("CDQAMT"),
                Long("CDCCOID"),
                Long("CDCCODI"),
                Alpha("CDCN"),
                Alpha("CDCNI"),
                Bool("CDUPCI"),
                Alpha("CDSS"),
                Alpha("CDNUM"),
                Short("CDTYPE"),
                Date("CDDT"),
                Quantity("CDQT"),
                Alpha("CDUOM"),
                Quantity("CDPU"),
                Alpha("CDPUDS", kPhraseLength),
                Amount("CDTAMT"),
                Amount("CDTCST"),
                Quantity("CDUPRC"),
                Quantity("CDUCST"),
                Date("CDQRDT"),
                Date("CDQDDT"),
                Alpha("CDQNUM"),
                Date("CDQDT"),
                Date("CDQRCDT"),
                Alpha("CDSCHIM", kPhraseLength),
                Bool("CDNOIM"),
                Text("CDCMNTS"),
                Bool("CDMBOX"),
                Date("CDMDT"),
                Text("CDMTXT"),
                Alpha("CDMLST", kPhraseLength),
                Amount("CDMAMT"),
                Bool("CDUA"),
                Bool("CDUCA"),
                Bool("CDULA"),
                Bool("CDULCA"),
                Bool("CDUMA"),
                Bool("CDUMCA"),
                Bool("CDUEA"),
                Bool("CDUECA"),
                Bool("CDUSA"),
                Bool("CDUSCA"),
                Bool("CDUOTA"),
                Bool("CDUOTCA"),
                Bool("CDUOVA"),
                Bool("CDUOVCA"),
                Alpha("CDPHITM"),
                Alpha("CDOPSTP", kPhraseLength),
                Date("CDDTSTP"),
                Time("CDTMSTP")},
               {Key({"CDID"}), Index(43, {"CDCEID", "CDSEQ", "CDID"}, true), Index(55, {"CDCEID", "CDID"}, true),
                Index(74, {"CDCMNUM"}, false)});
  // Has to follow the list above: the check for present ids works on the columns already in the
  // table, and this is what keeps the six shared columns from being declared twice.
  AddCostTypeColumns(table.columns);
  return table;
}

// Add-ons of change events.
vyioTableDecl AddonTable() {
  // AINDEX is the key, but neither index contains it, and both carry the flag false: two add-ons
  // of one event with the same ASEQ have equal entries, and the index columns do not settle their
  // order. Index 38 finds the add-ons by event alone, while index 37 needs the job first. The
  // percentages APCT and ACTPCT are quantities, so 8.125 fits without rounding.
  return Table(QZD_ADDON, "ADDON",
               {Long("AINDEX"),
                Long("AJOBID"),
                Long("ACEID"),
                Real("ASEQ"),
                Alpha("ACN"),
                Alpha("ACNI"),
                Alpha("AJOB", kJobCostJobLength),
                Alpha("AEXTRA"),
                Alpha("ACSTCOD"),
                Alpha("ACAT"),
                Text("ADESC"),
                Short("ATYPE"),
                Quantity("APCT"),
                Amount("AAMT"),
                Bool("ALABOR"),
                Bool("AMAT"),
                Bool("AEQ"),
                Bool("ASUB"),
                Bool("AOT"),
                Bool("AOV"),
                Bool("ACUMUL"),
                Quantity("ACTPCT"),
                Amount("ACTAMT"),
                Bool("AEFCN"),
                Amount("ABASE"),
                Amount("ACBASE"),
                Bool("AUB"),
                Bool("AUCB"),
                Bool("AUA"),
                Bool("AUCA"),
                Alpha("AOPSTP", kPhraseLength),
                Date("ADTSTP"),
                Time("ATMSTP")},
               {Key({"AINDEX"}), Index(37, {"AJOBID", "ACEID", "ASEQ"}, false), Index(38, {"ACEID", "ASEQ"}, false)});
}

// Report totals: one row per change event (table 21) or change order
// (table 23), one amount per kind of total.
vyioTableDecl TotalsTable(short number, const char* name, const char* id, std::initializer_list<const char*> amounts) {
  // The id goes in first as the only whole number, and the same argument names the key below, so
  // the key column is sure to exist. With the 18 amounts that each caller passes, the table gets
  // 19 columns.
  std::vector<vyioColumnDecl> columns{Long(id)};
  // Nothing checks for repeated names here, unlike in AddCostTypeColumns, so the names passed in
  // must be distinct.
  for (const char* amount : amounts) columns.push_back(Amount(amount));
  // The vector is given away by the move and must not be read after this call.
  return Table(number, name, std::move(columns), {Key({id})});
}

// Several names differ by a single letter: "CETSP" and "CETTSP" are separate columns, as are
// "CETSE" and "CETTSE". The table has its key CETID and no further index.
vyioTableDecl ChangeEventTotalsTable() {
  return TotalsTable(QZD_CHANGE_EVENT_TOTALS, "CHANGEEVENTTOTALS", "CETID",
                     {"CETTPCE", "CETTEST", "CETTLP", "CETTLE", "CETTMP", "CETTME", "CETTEP", "CETTEE", "CETTSP",
                      "CETTSE", "CETTOP", "CETTOE", "CETTOTP", "CETTOTE", "CETSP", "CETSE", "CETTAP", "CETTAC"});
}

// Matches the event totals name for name and in the same order, with "COT" in place of "CET"; a
// new kind of total belongs in both lists if they are to stay parallel.
vyioTableDecl ChangeOrderTotalsTable() {
  return TotalsTable(QZD_CHANGE_ORDER_TOTALS, "CHANGEORDERTOTALS", "COTID",
                     {"COTTPCE", "COTTEST", "COTTLP", "COTTLE", "COTTMP", "COTTME", "COTTEP", "COTTEE", "COTTSP",
                      "COTTSE", "COTTOP", "COTTOE", "COTTOTP", "COTTOTE", "COTSP", "COTSE", "COTTAP", "COTTAC"});
}

vyioTableDecl ChangeOrderTable() {
  // The three indexes start with COJOBID, so the orders of one job lie together: by COID in 39, by
  // the sort form in 44 and by CONUM in 45. COID ends each of them and separates orders that share
  // a number.
  return Table(QZD_CHANGE_ORDER, "CHANGEORDER",
               {Long("COID"),
                Long("COJOBID"),
                Alpha("COJOB", kJobCostJobLength),
                Alpha("CONUM"),
                Alpha("COSORTN", kSortKeyLength),
                Text("CODESC"),
                Date("CODATE"),
                Alpha("COSCHED", kPhraseLength),
                Date("COREVDT"),
                Date("COEDATE"),
                Alpha("COCN"),
                Alpha("COCNI"),
                Short("COSTAT"),
                Bool("COREACT"),
                Bool("COPSTAP"),
                Amount("COTPRIC"),
                Date("COPADAT"),
                Time("COPATIM"),
                Date("CODTSTP"),
                Time("COTMSTP"),
                Alpha("COOPSTP", kPhraseLength)},
               {Key({"COID"}), Index(39, {"COJOBID", "COID"}, true), Index(44, {"COJOBID", "COSORTN", "COID"}, true),
                Index(45, {"COJOBID", "CONUM", "COID"}, true)});
}

// Commitment change orders.  "CCC" is the commitment's id in the job-cost
// application, which both of the data source's sorts key first.
vyioTableDecl CommitmentChangeOrderTable() {
  // The job columns are named the other way round from the tables above: here CCJOB is the whole
  // number and CCJOBID the job-cost text, whereas CEJOBID is the number and CEJOB the text. Going
  // by the name alone binds the wrong type. Index 65 sorts the change orders of one CCC value by
  // sort form and index 75 by CCNUM, each ending in CCID for equal numbers.
  return Table(QZD_COMMITMENT_CHANGE_ORDER, "COMMITMENTCO",
               {Long("CCID"),
                Long("CCJOB"),
                Alpha("CCJOBID", kJobCostJobLength),
                Long("CCCIND"),
                Alpha("CCC"),
                Alpha("CCCVEND"),
                Text("CCDESC"),
                Alpha("CCNUM"),
                Alpha("CCSORTN", kSortKeyLength),
                Date("CCDATE"),
                Alpha("CCSCHIM", kPhraseLength),
                Date("CCRCDAT"),
                Text("CCSCOPE"),
                Date("CCSDATE"),
                Alpha("CCMTEXT", kPhraseLength),
                Short("CCSTAT"),
                Bool("CCREACT"),
                Bool("CCRCOMM"),
                Amount("CCTOTAL"),
                Date("CCRCOMD"),
                Time("CCRCOMT"),
                Amount("CCNIAMT"),
                Amount("CCPAMT"),
                Amount("CCAAMT"),
                Short("CCPSTAT"),
                Short("CCASTAT"),
                Date("CCDSTP"),
                Time("CCTSTP"),
                Alpha("CCOSTP", kPhraseLength)},
               {Key({"CCID"}), Index(65, {"CCC", "CCSORTN", "CCID"}, true), Index(75, {"CCC", "CCNUM", "CCID"}, true)});
}

// Commitment change-order details.
vyioTableDecl CommitmentChangeOrderDetailTable() {
  // Index 70 lists the lines under one CCDCCID, in the order of CCDID. Indexes 67 and 68 start
  // from other columns, do not contain CCDID and carry the flag false, so several lines may share
  // one entry there. CCDCI is a short number, although the comparable CDCNI and ACNI are texts; a
  // value passed between them needs converting.
  return Table(QZD_COMMITMENT_CHANGE_ORDER_DETAIL, "COMMITMENTCODETAIL",
               {Long("CCDID"),
                Long("CCDCCID"),
                Long("CCDJID"),
                Long("CCDCRID"),
                Long("CCDCDID"),
                Long("CCDCOID"),
                Text("CCDDESC"),
                Quantity("CCDUNIT"),
                Quantity("CCDUNCT"),
                Alpha("CCDUNTD", kPhraseLength),
                Alpha("CCDTAXG"),
                Amount("CCDPTAX"),
                Amount("CCDTAX"),
                Amount("CCDAMT"),
                Alpha("CCDJOB", kJobCostJobLength),
                Alpha("CCDEXTR"),
                Alpha("CCDCTCD"),
                Alpha("CCDCAT"),
                Long("CCDCIID"),
                Alpha("CCDC"),
                Short("CCDCI"),
                Alpha("CCDREF"),
                Date("CCDPRDT"),
                Alpha("CCDSRC", kPhraseLength),
                Alpha("CCDSRCN"),
                Alpha("CCDREAS", kPhraseLength),
                Bool("CCDMCB"),
                Text("CCDMTXT"),
                Date("CCDMDAT"),
                Alpha("CCDMLST", kPhraseLength),
                Amount("CCDMAMT"),
                Amount("CCDLNCT"),
                Bool("CCDUPTA"),
                Bool("CCDUAMT"),
                Alpha("CCDOSTP", kPhraseLength),
                Date("CCDDSTP"),
                Time("CCDTSTP")},
               {Key({"CCDID"}), Index(67, {"CCDC", "CCDCI"}, false), Index(68, {"CCDCRID", "CCDCCID"}, false),
                Index(70, {"CCDCCID", "CCDID"}, true)});
}

}  // namespace

// The table functions have internal linkage, so this list is their only way out: a table added
// above must also be named here. The entries stand in table-number order, and each call builds all
// the declarations anew.
std::vector<vyioTableDecl> qzdDictionary::ChangeManagementTables() {
  return {ChangeEventTable(),
          ChangeEventDetailTable(),
          AddonTable(),
          ChangeEventTotalsTable(),
          ChangeOrderTable(),
          ChangeOrderTotalsTable(),
          CommitmentChangeOrderTable(),
          CommitmentChangeOrderDetailTable()};
}

/*
 * Collects, by change event id, what the document file and the job-cost transaction table hold.
 * ReadSavedEvents has ReadDocumentFile scan four tables of the document file, then adds the
 * transactions to the same map. An entry comes into being the first time a scan names its id, so
 * an id known only from a detail or a transaction still shows up, with row left false.
 */
#include "savedevents.h"

#include "core/contacts/doccontactcodes.h"
#include "core/contacts/doccontacttable.h"
#include "dataaccess/reporttotals/ReportTotalKinds.h"
#include "suite/jobcostdata/store.h"
#include "suite/jobcostdata/tables.h"
#include "vycommon/cursor.h"
#include "vycommon/datafile.h"
#include "vycommon/choice.h"
#include "vycommon/textvalues.h"
#include "vycommon/values.h"

#include <gtest/gtest.h>

#include <functional>

namespace changeeventtest {
namespace {

constexpr short kChangeEvents = 18;
constexpr short kDetails = 19;
constexpr short kEventTotals = 21;

// Calls `visit` on every row of a table of the document file.
void ForEachRow(const vyioDataFile& file, short table, const std::function<void(const vyioCursor&)>& visit) {
  vyioCursor cursor(file, table, 0);
  vyioStatus::Status status = cursor.FetchFirst();
  for (; status == vyioStatus::Success; status = cursor.FetchNext()) visit(cursor);
  // The loop stops on whatever is not Success, so this check tells a scan that reached the end
  // from one cut short by a read error.
  EXPECT_EQ(vyioStatus::EndOfFile, status) << "table " << table;
}

long LongOf(const vyioCursor& cursor, const QString& column) {
  vyNum<long> value;
  (void)cursor.GetColumnData(column, value);
  return value.Value();
}

template <class TextValue>
QString TextOf(const vyioCursor& cursor, const QString& column) {
  TextValue value;
  (void)cursor.GetColumnData(column, value);
  return value.Value().trimmed();
}

long ChoiceOf(const vyioCursor& cursor, const QString& column) {
  vyChoice value;
  (void)cursor.GetColumnData(column, value);
  return value.Value();
}

double AmountOf(const vyioCursor& cursor, const QString& column) {
  vyCurrency value;
  (void)cursor.GetColumnData(column, value);
  return value.Value();
}

// The ASSERT below leaves only this function: if the file does not open, the test is marked failed
// and ReadSavedEvents still goes on to the transactions.
void ReadDocumentFile(std::map<long, SavedEvent>& events) {
  vyioDataFile file;
  ASSERT_EQ(vyioStatus::Success, file.OpenPrenamed(QStringLiteral("QZD")));
  ForEachRow(file, kChangeEvents, [&](const vyioCursor& row) {
    SavedEvent& event = events[LongOf(row, QStringLiteral("CEID"))];
    event.row = true;
    event.number = TextOf<vyAlpha>(row, QStringLiteral("CENUM"));
    event.description = TextOf<vyText>(row, QStringLiteral("CEDESC"));
    event.status = ChoiceOf(row, QStringLiteral("CESTAT"));
    event.changeOrder = LongOf(row, QStringLiteral("CECOID"));
  });
  ForEachRow(file, kDetails, [&](const vyioCursor& row) { ++events[LongOf(row, QStringLiteral("CDCEID"))].details; });
  ForEachRow(file, qzDocContact::kTable, [&](const vyioCursor& row) {
    // The DID of a contact row is a change event's id only for this type; without the filter,
    // another document with the same id would add to the event's count.
    if (LongOf(row, qzDocContact::Column::DDTYPE) != qzDocContact::ChangeEvent) return;
    ++events[LongOf(row, qzDocContact::Column::DID)].contacts;
  });
  ForEachRow(file, kEventTotals, [&](const vyioCursor& row) {
    // The totals are set only where a totals row exists, so an empty optional differs from a
    // stored 0.0.
    SavedEvent& event = events[LongOf(row, QStringLiteral("CETID"))];
    event.totalPrice = AmountOf(row, TotalColumn(CETT_CE_TOTAL_PRICE, TotalsTable::ChangeEvent));
    event.totalEstimate = AmountOf(row, TotalColumn(CETT_CE_TOTAL_ESTIMATE, TotalsTable::ChangeEvent));
  });
}

}  // namespace

std::map<long, SavedEvent> ReadSavedEvents(const QString& folder) {
  std::map<long, SavedEvent> events;
  ReadDocumentFile(events);
  HRESULT hr = S_OK;
  const auto& transactions = vysuite::jc::TableNamed(vysuite::jc::kTransactions);
  for (const vysuite::jc::Row& row : vysuite::jc::TableStore(folder, transactions).Select({}, &hr)) {
    SavedEvent& event = events[row.Integer(QStringLiteral("RequestIndex"))];
    // Two transactions of 10.0 and -4.0 for one RequestIndex give a count of 2 and an amount of
    // 6.0.
    ++event.transactions;
    event.transactionAmount += row.Real(QStringLiteral("Amount"));
  }
  EXPECT_EQ(S_OK, hr);
  return events;
}

}  // namespace changeeventtest

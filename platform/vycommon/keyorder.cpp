/*
 * Turns an index's key columns into the SQL that walks the index, and compares keys in memory by
 * the same rule. The constructor derives the terms, then builds the comparisons for each Seek from
 * them, so that a fetch only looks its arms up. Of keeps finished orders in one list for the
 * process, under a mutex, and hands them out as shared const objects. TermsOf serves both the
 * queries and NumberIndexSql: SQLite uses an index over an expression only where the query spells
 * the expression as the index does.
 */
#include "vycommon/keyorder.h"

#include "vycommon/dictionary.h"
#include "vycommon/sqlitecall.h"

#include <algorithm>
#include <limits>
#include <mutex>

namespace {

constexpr const char* kRecordColumn = "\"_vyrow\"";

bool IsBlank(QChar c) {
  // The blanks SQLite passes over before a number.
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

bool Names(const QStringList& list, const QString& column) { return list.contains(column, Qt::CaseInsensitive); }

// A key column's value as its number; null values come before any number.
struct Numbered {
  // A default Numbered is a null with number 0, so two nulls tie in Compare.
  bool null = true;
  qint64 number = 0;
};

Numbered NumberOf(const vyioValue& value) {
  switch (value.kind) {
    case vyioValue::Kind::Null: return {};
    case vyioValue::Kind::Integer: return {false, value.integer};
    case vyioValue::Kind::Real: {
      // As SQLite casts a real: towards zero, held at the ends of the range.
      if (value.real != value.real) return {false, 0};
      // This double is 2^63, one past the largest qint64, which no double holds exactly.
      // Converting it would be undefined, so the test is >= and comes before the cast.
      if (value.real >= 9.2233720368547758e18) return {false, std::numeric_limits<qint64>::max()};
      if (value.real <= -9.2233720368547758e18) return {false, std::numeric_limits<qint64>::min()};
      return {false, static_cast<qint64>(value.real)};
    }
    case vyioValue::Kind::Text: return {false, vyioLeadingInteger(value.text)};
  }
  return {};
}

}  // namespace

// Leading zeros are passed over first, so that only significant digits count towards the limit of
// 19. For example " -0042x" skips the blank, notes the sign, skips two zeros, reads 42, stops at x
// and gives -42.
qint64 vyioLeadingInteger(const QString& text) {
  qsizetype at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
  while (at < text.size() && text[at] == u'0') ++at;
  quint64 magnitude = 0;
  int digits = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at, ++digits) {
    // Nineteen digits always fit a quint64 (at most 10^19 - 1, below 2^64). Further digits are
    // only counted, and the count alone then marks the overflow.
    if (digits < 19) magnitude = magnitude * 10 + static_cast<quint64>(text[at].unicode() - u'0');
  }
  constexpr quint64 kLargest = static_cast<quint64>(std::numeric_limits<qint64>::max());
  if (digits > 19 || magnitude > kLargest + 1 || (magnitude == kLargest + 1 && !negative))
    return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
  // The magnitude 2^63 has no positive qint64 to negate, so the minimum is returned directly.
  if (magnitude == kLargest + 1) return std::numeric_limits<qint64>::min();
  return negative ? -static_cast<qint64>(magnitude) : static_cast<qint64>(magnitude);
}

// ---- the terms

std::vector<vyioKeyOrder::Term> vyioKeyOrder::TermsOf(const QStringList& columns, const QStringList& numberTexts) {
  std::vector<Term> terms;
  for (int key = 0; key < columns.size(); ++key) {
    const QByteArray column = vyiosql::Quote(columns[key]);
    // A number text gives two terms with the same key place, so its value is bound twice. Columns
    // a and b with b a number text give a, CAST(b AS INTEGER), b with keys 0, 1, 1. The text after
    // the number separates "7" from "07".
    if (Names(numberTexts, columns[key]))
      terms.push_back({"CAST(" + column + " AS INTEGER)", "CAST(? AS INTEGER)", key});
    terms.push_back({column, "?", key});
  }
  return terms;
}

namespace {

// The orders made so far, by the file's code, the index and its key
// columns, and the count of declarations they were made at.
struct CachedOrder {
  QString code;
  short table;
  short index;
  bool unique;
  QStringList columns;
  quint64 declarations;
  std::shared_ptr<const vyioKeyOrder> order;
};

std::mutex& CacheMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<CachedOrder>& Cache() {
  static std::vector<CachedOrder> cache;
  return cache;
}

}  // namespace

// The columns are part of the match, so files of one code whose tables differ there get orders of
// their own. Each position of the index must be a valid place in the table's fields.
std::shared_ptr<const vyioKeyOrder> vyioKeyOrder::Of(const QString& code, const vyioTableInfo& table,
                                                     const vyioIndexInfo& index) {
  QStringList columns;
  for (int position : index.positions) columns << table.fields[static_cast<size_t>(position)].name;
  // Read before the number texts are fetched: if a declaration is added in between, the order is
  // filed under the older count and later callers make a new one.
  const quint64 declarations = vyioFileKinds::Declarations();
  std::lock_guard lock(CacheMutex());
  for (const CachedOrder& cached : Cache()) {
    if (cached.table == table.number && cached.index == index.number && cached.unique == index.unique &&
        cached.declarations == declarations && cached.columns == columns &&
        cached.code.compare(code, Qt::CaseInsensitive) == 0)
      return cached.order;
  }
  auto order = std::make_shared<const vyioKeyOrder>(columns, index.unique,
                                                    vyioFileKinds::NumberTexts(code, table.number, index.number));
  Cache().push_back({code, table.number, index.number, index.unique, columns, declarations, order});
  return order;
}

// The steps depend on each other: plain_ must be settled first, keyTerms_ taken before the
// record's term is added, and the arms built last, since they read all of these.
vyioKeyOrder::vyioKeyOrder(const QStringList& columns, bool unique, const QStringList& numberTexts) {
  for (const QString& column : columns) {
    numberKeys_.push_back(Names(numberTexts, column));
    plain_ = plain_ && !numberKeys_.back();
  }
  terms_ = TermsOf(columns, plain_ ? QStringList() : numberTexts);
  keyTerms_ = terms_.size();
  if (!unique) terms_.push_back({kRecordColumn, "?", kRecord});
  // Arms finds its entry by the Seek's numeric value, so this loop relies on EQNext being the last
  // enumerator.
  for (int seek = 0; seek <= static_cast<int>(Seek::EQNext); ++seek)
    arms_.push_back(plain_ ? PlainArms(static_cast<Seek>(seek)) : NumberArms(static_cast<Seek>(seek)));
}

QByteArray vyioKeyOrder::OrderFrom(size_t first, bool backward) const {
  QByteArray order;
  for (size_t term = first; term < terms_.size(); ++term) {
    if (!order.isEmpty()) order += ", ";
    order += terms_[term].sql + (backward ? " DESC" : " ASC");
  }
  return order;
}

QByteArray vyioKeyOrder::OrderBy(bool backward) const { return OrderFrom(0, backward); }

QByteArray vyioKeyOrder::TermsAndRecord() const {
  QByteArray terms;
  // Stops at keyTerms_ because terms_ may already end with the record, which would then appear
  // twice.
  for (size_t term = 0; term < keyTerms_; ++term) terms += terms_[term].sql + ',';
  return terms + kRecordColumn;
}

const std::vector<vyioKeyOrder::Arm>& vyioKeyOrder::Arms(Seek seek) const { return arms_[static_cast<size_t>(seek)]; }

// ---- the seeks

// One comparison of the whole key, as a row value.
std::vector<vyioKeyOrder::Arm> vyioKeyOrder::PlainArms(Seek seek) const {
  QByteArray key;
  QByteArray parameters;
  std::vector<int> keyBinds;
  for (size_t term = 0; term < keyTerms_; ++term) {
    key += (key.isEmpty() ? "" : ",") + terms_[term].sql;
    parameters += (parameters.isEmpty() ? "?" : ",?");
    keyBinds.push_back(terms_[term].key);
  }
  // Only the record's term can follow the key's terms, so equal counts mean a unique index.
  const bool unique = terms_.size() == keyTerms_;
  const QByteArray keyOnly = '(' + key + ')';
  const QByteArray parametersOnly = '(' + parameters + ')';
  const QByteArray keyAndRecord = unique ? keyOnly : '(' + key + ',' + kRecordColumn + ')';
  const QByteArray parametersAndRecord = unique ? parametersOnly : '(' + parameters + ",?)";
  std::vector<int> withRecord = keyBinds;
  if (!unique) withRecord.push_back(kRecord);
  const bool backward = seek == Seek::Last || seek == Seek::Prev;
  Arm arm{{}, {}, OrderBy(backward)};
  switch (seek) {
    case Seek::First:
    case Seek::Last: break;
    // For a key (a,b) that is not unique this reads (a,b,"_vyrow") > (?,?,?) and binds places 0, 1
    // and kRecord.
    case Seek::Next: arm = {" AND " + keyAndRecord + " > " + parametersAndRecord, withRecord, arm.order}; break;
    case Seek::Prev: arm = {" AND " + keyAndRecord + " < " + parametersAndRecord, withRecord, arm.order}; break;
    case Seek::EQ: arm = {" AND " + keyOnly + " = " + parametersOnly, keyBinds, arm.order}; break;
    case Seek::GE: arm = {" AND " + keyOnly + " >= " + parametersOnly, keyBinds, arm.order}; break;
    case Seek::GT: arm = {" AND " + keyOnly + " > " + parametersOnly, keyBinds, arm.order}; break;
    case Seek::EQNext:
      // The key's values are bound twice, once for each comparison. In a unique index the two
      // contradict each other, so nothing is found.
      arm.where = " AND " + keyOnly + " = " + parametersOnly + " AND " + keyAndRecord + " > " + parametersAndRecord;
      arm.binds = keyBinds;
      arm.binds.insert(arm.binds.end(), withRecord.begin(), withRecord.end());
      break;
  }
  return {arm};
}

// The terms before one term equal to the start's, that term beyond it: the
// arm of the last term first, so that the arms' records follow each other
// in the index's order.
std::vector<vyioKeyOrder::Arm> vyioKeyOrder::Beyond(size_t count, bool backward, const char* last) const {
  std::vector<Arm> arms;
  for (size_t beyond = count; beyond-- > 0;) {
    Arm arm;
    for (size_t term = 0; term <= beyond; ++term) {
      // Only the arm of the last term uses `last`; the others stay strict, so that with >= the
      // start's own key is found by one arm only. Three terms going forward with " > " give t0 = ?
      // AND t1 = ? AND t2 > ?, then t0 = ? AND t1 > ?, then t0 > ?.
      const char* comparison = term < beyond ? " = " : term + 1 == count ? last : backward ? " < " : " > ";
      arm.where += " AND " + terms_[term].sql + comparison + terms_[term].parameter;
      arm.binds.push_back(terms_[term].key);
    }
    // The earlier terms are fixed by equality within this arm, so sorting starts at the term
    // beyond. It runs on through the record even when `count` leaves the record out.
    arm.order = OrderFrom(beyond, backward);
    arms.push_back(std::move(arm));
  }
  return arms;
}

std::vector<vyioKeyOrder::Arm> vyioKeyOrder::NumberArms(Seek seek) const {
  switch (seek) {
    case Seek::First: return {Arm{{}, {}, OrderBy(false)}};
    case Seek::Last: return {Arm{{}, {}, OrderBy(true)}};
    case Seek::Next: return Beyond(terms_.size(), false, " > ");
    case Seek::Prev: return Beyond(terms_.size(), true, " < ");
    // GE and GT start from a key alone, so they count only the key's terms; Next and Prev start
    // from a record and count them all.
    case Seek::GE: return Beyond(keyTerms_, false, " >= ");
    case Seek::GT: return Beyond(keyTerms_, false, " > ");
    case Seek::EQ: {
      Arm arm;
      for (size_t term = 0; term < keyTerms_; ++term) {
        arm.where += " AND " + terms_[term].sql + " = " + terms_[term].parameter;
        arm.binds.push_back(terms_[term].key);
      }
      // With the whole key fixed only the record is left to sort by. A unique index has no such
      // term, and the full order keeps the ORDER BY from being empty.
      arm.order = keyTerms_ < terms_.size() ? OrderFrom(keyTerms_, false) : OrderBy(false);
      return {arm};
    }
    case Seek::EQNext:
      // Among the records of one key: those after the record.  A unique
      // index has one record a key.
      if (keyTerms_ == terms_.size()) return {};
      // The first arm holds every key term equal and the record beyond; the later arms would leave
      // the key.
      return {Beyond(terms_.size(), false, " > ").front()};
  }
  return {};
}

// ---- comparing keys

int vyioKeyOrder::Compare(const std::vector<vyioValue>& a, const std::vector<vyioValue>& b) const {
  // A shorter key is compared over the columns both have, and comes first if those tie.
  const size_t count = std::min(a.size(), b.size());
  for (size_t key = 0; key < count; ++key) {
    if (key < numberKeys_.size() && numberKeys_[key]) {
      const Numbered x = NumberOf(a[key]);
      const Numbered y = NumberOf(b[key]);
      if (x.null != y.null) return x.null ? -1 : 1;
      if (x.number != y.number) return x.number < y.number ? -1 : 1;
    }
    // Equal numbers fall through to the stored values, as the text term follows the cast in the
    // SQL: "9" precedes "10" by number, while "07" and "7" are told apart here.
    if (const int order = vyioCompare(a[key], b[key])) return order;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// ---- the SQL index of the number order

QString vyioKeyOrder::NumberIndexName(const QString& table, short index) {
  return table + QStringLiteral("_k%1_bynumber").arg(index);
}

// `schema` must carry its own dot. It goes before the index's name only, since SQLite looks for
// the table in the index's schema and takes no schema after ON.
QByteArray vyioKeyOrder::NumberIndexSql(const QByteArray& schema, const QString& table, short index,
                                        const QStringList& columns, const QStringList& numberTexts) {
  QByteArray terms;
  for (const Term& term : TermsOf(columns, numberTexts)) terms += (terms.isEmpty() ? "" : ",") + term.sql;
  return "CREATE INDEX IF NOT EXISTS " + schema + vyiosql::Quote(NumberIndexName(table, index)) + " ON " +
         vyiosql::Quote(table) + '(' + terms + ')';
}

/*
 * Tests records against condition lists and keeps the process-wide map of condition sets, reached
 * by short handles. A set is created for an open file, given a list, tested record by record and
 * then ended. One mutex guards the map, and a version counter rises when a set is created, given a
 * list or ended. Chosen conditions are kept beside the list and take no part in the tests.
 */
#include "vycommon/conditions.h"

#include "vycommon/openfile.h"

#include <atomic>
#include <map>
#include <mutex>

// ---- lists

vyioConditionList::vyioConditionList(short table, const QString& column, short compare, const vyioValue& value) {
  // The connector stays XC_FIRST, which makes Passes start from this term.
  Item item;
  item.term.table = table;
  item.term.column = column;
  item.term.compare = compare;
  item.term.value = value;
  items_.push_back(std::move(item));
}

vyioConditionList& vyioConditionList::Add(const vyioConditionList& other, short connector) {
  // An empty list passes every record, so joining it as a group with "or" would make the whole
  // result true.
  if (other.items_.empty()) return *this;
  Item item;
  item.connector = items_.empty() ? XC_FIRST : connector == XC_OR ? XC_OR : XC_AND;
  // A single plain term needs no group. Anything longer is copied and tested as if in parentheses,
  // a and (b or c), and later changes to the other list do not reach the copy.
  if (other.items_.size() == 1 && !other.items_.front().group)
    item.term = other.items_.front().term;
  else
    item.group = std::make_shared<const vyioConditionList>(other);
  items_.push_back(std::move(item));
  return *this;
}

vyioConditionList& vyioConditionList::Add(const xc_cond_def& def) {
  Item item;
  item.connector = items_.empty() ? XC_FIRST : XC_AND;
  // The raw flag makes TermPasses read def alone; the column and compare set below are not used
  // for the test.
  item.term.raw = true;
  item.term.def = def;
  item.term.column = def.column;
  item.term.compare = def.compare;
  items_.push_back(std::move(item));
  return *this;
}

namespace {

// The text with its ASCII letters in lower case, as SQLite's lower() gives it.
QString AsciiLower(QString text) {
  for (QChar& c : text)
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
  return text;
}

bool Compare(const vyioValue& left, short op, const vyioValue& right) {
  // An empty right side is contained in every text, so the test then passes.
  if (op == XC_CONTAINS) return AsciiLower(left.AsText()).contains(AsciiLower(right.AsText()), Qt::CaseSensitive);
  int order;
  // The right side's kind decides how both are compared: a left value of 10 sorts before the text
  // "9" but is greater than the number 9.
  if (right.kind == vyioValue::Kind::Text || right.kind == vyioValue::Kind::Null)
    order = left.AsText().compare(right.AsText(), Qt::CaseSensitive);
  else {
    const double a = left.AsReal();
    const double b = right.AsReal();
    order = a < b ? -1 : a > b ? 1 : 0;
  }
  switch (op) {
    case XC_EQ: return order == 0;
    case XC_NE: return order != 0;
    case XC_LT: return order < 0;
    case XC_LE: return order <= 0;
    case XC_GT: return order > 0;
    case XC_GE: return order >= 0;
    default: return false;
  }
}

// A call-back condition with nothing to test passes, while a column that cannot be read fails.
bool RawPasses(const xc_cond_def& def, const vyioConditionList::Row& row,
               const vyioConditionList::Callback& callback) {
  vyioValue left;
  if (def.source == XC_SOURCE_CALLBACK) {
    if (!callback) return true;
    QString text;
    if (callback(row.Cursor(), text) == 0) return true;  // the call-back has nothing to test
    left = vyioValue::FromText(text);
  } else if (!row.Value(def.column, left)) {
    return false;
  }
  const bool numeric = def.fieldType == static_cast<short>(vyioFieldType::Number) ||
                       def.fieldType == static_cast<short>(vyioFieldType::Bool) ||
                       def.fieldType == static_cast<short>(vyioFieldType::Choice);
  return Compare(left, def.compare, numeric ? vyioValue::FromReal(def.number) : vyioValue::FromText(def.text));
}

bool TermPasses(const vyioConditionTerm& term, const vyioConditionList::Row& row,
                const vyioConditionList::Callback& callback) {
  if (term.raw) return RawPasses(term.def, row, callback);
  vyioValue left;
  // Fails whatever the operator, XC_NE included.
  if (!row.Value(term.column, left)) return false;
  return Compare(left, term.compare, term.value);
}

bool Join(bool sofar, short connector, bool next) { return connector == XC_OR ? sofar || next : sofar && next; }

}  // namespace

// Works through the items in order with no precedence: true or true and false gives (true or true)
// and false, which is false. Each item is tested even when the result is already settled, so a
// call-back runs once for each of its terms. An empty list passes.
bool vyioConditionList::Passes(const Row& row, const Callback& callback) const {
  bool result = true;
  for (const auto& item : items_) {
    const bool passes = item.group ? item.group->Passes(row, callback) : TermPasses(item.term, row, callback);
    result = item.connector == XC_FIRST ? passes : Join(result, item.connector, passes);
  }
  return result;
}

// ---- condition sets

namespace {

// Records are tested against list; chosen is only stored and handed out, with nextChosen as the
// reading position of xc_get_condition.
struct ConditionSet {
  xc_init_def setup;
  vyioConditionList list;
  std::vector<xc_cond_def> chosen;
  size_t nextChosen = 0;
};

std::mutex& SetsMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<short, ConditionSet>& Sets() {
  static std::map<short, ConditionSet> sets;
  return sets;
}

// Atomic so that vyioConditionSetsVersion can read it without taking SetsMutex.
std::atomic<quint64>& SetsVersion() {
  static std::atomic<quint64> version{1};
  return version;
}

// Call with SetsMutex held, as last is shared. The search goes on from the last handle given, so a
// freed handle is not reused at once; after 32767 it returns to 1. The answer is 0 when all 32767
// handles are taken.
short NextHandle(const std::map<short, ConditionSet>& sets) {
  static short last = 0;
  for (int tries = 0; tries < 32767; ++tries) {
    last = static_cast<short>(last >= 32767 ? 1 : last + 1);
    if (!sets.count(last)) return last;
  }
  return 0;
}

}  // namespace

short xc_init_conditions(const xc_init_def& setup, bool) {
  if (!vyioFileTable::Find(setup.fileNum)) return 0;
  std::lock_guard lock(SetsMutex());
  const short handle = NextHandle(Sets());
  // Handle 0 is not stored, so looking it up later finds an unknown set.
  if (handle != 0) Sets()[handle] = ConditionSet{setup, {}, {}, 0};
  ++SetsVersion();
  return handle;
}

short xc_put_conditions(short handle, const vyioConditionList& conditions) {
  std::lock_guard lock(SetsMutex());
  auto it = Sets().find(handle);
  if (it == Sets().end()) return 1;
  it->second.list = conditions;
  ++SetsVersion();
  return 0;
}

short xc_term_conditions(short handle, bool) {
  std::lock_guard lock(SetsMutex());
  ++SetsVersion();
  return Sets().erase(handle) ? 0 : 1;
}

bool vyioConditionSetOf(short handle, vyioConditionList& list, bool& hasCallback) {
  std::lock_guard lock(SetsMutex());
  auto it = Sets().find(handle);
  if (it == Sets().end()) return false;
  list = it->second.list;
  hasCallback = static_cast<bool>(it->second.setup.callback);
  return true;
}

quint64 vyioConditionSetsVersion() { return SetsVersion().load(); }

// Tests a copy of the set, so the lock is free while the call-back runs. The mutex is not
// recursive: a call-back that itself used a condition set would otherwise deadlock. Another thread
// may end the set meanwhile without disturbing this test.
bool vyioConditionSetPasses(short handle, const vyioConditionList::Row& row) {
  ConditionSet set;
  {
    std::lock_guard lock(SetsMutex());
    auto it = Sets().find(handle);
    if (it == Sets().end()) return true;
    set = it->second;
  }
  return set.list.Passes(row, set.setup.callback);
}

short xc_item_type_of(vyioFieldType type) {
  switch (type) {
    case vyioFieldType::Number: return XC_ITEM_NUMBER;
    case vyioFieldType::Bool:
    case vyioFieldType::Choice: return XC_ITEM_SHORT;
    case vyioFieldType::Date: return XC_ITEM_DATE;
    case vyioFieldType::Time: return XC_ITEM_TIME;
    case vyioFieldType::Text: return XC_ITEM_TEXT;
    default: return XC_ITEM_ALPHA;
  }
}

namespace {

// Runs `body` on a set under the lock; `unknown` when there is no such set.
template <class Result, class Body>
Result WithSet(short handle, Result unknown, Body&& body) {
  // The body runs with the mutex held and must not call a function here that locks it again.
  std::lock_guard lock(SetsMutex());
  auto it = Sets().find(handle);
  return it == Sets().end() ? unknown : body(it->second);
}

}  // namespace

short xc_get_cond_file_rec(short handle, short& file, short& record) {
  return WithSet(handle, short{1}, [&](ConditionSet& set) {
    file = set.setup.fileNum;
    record = set.setup.table;
    return short{0};
  });
}

short xc_conditions_exist(short handle, short file, short) {
  return WithSet(handle, short{0}, [&](ConditionSet& set) {
    return static_cast<short>(set.setup.fileNum == file && !set.chosen.empty() ? 1 : 0);
  });
}

short xc_reset_conditions(short handle) {
  return WithSet(handle, short{1}, [](ConditionSet& set) {
    set.nextChosen = 0;
    return short{0};
  });
}

short xc_get_condition(short handle, xc_cond_def& definition) {
  return WithSet(handle, short{0}, [&](ConditionSet& set) {
    // At the end the definition is left untouched, and further calls keep answering 0 until the
    // position is reset or new conditions are stored.
    if (set.nextChosen >= set.chosen.size()) return short{0};
    definition = set.chosen[set.nextChosen++];
    return short{1};
  });
}

short xc_set_chosen_conditions(short handle, const std::vector<xc_cond_def>& conditions) {
  return WithSet(handle, short{1}, [&](ConditionSet& set) {
    // The version is not raised, as neither vyioConditionSetOf nor vyioConditionSetPasses looks at
    // chosen conditions.
    set.chosen = conditions;
    // An old position could skip the first entries of the new list.
    set.nextChosen = 0;
    return short{0};
  });
}

std::vector<xc_cond_def> xc_chosen_conditions(short handle) {
  // The lambda returns by value, so the copy is made while the lock is still held.
  return WithSet(handle, std::vector<xc_cond_def>{}, [](ConditionSet& set) { return set.chosen; });
}

/*
 * Recognises the log window's search filter and turns it into conditions on the cursor. A search
 * is a job, then optionally one searched property, then optionally a block of conditions XML.
 * IsSearchFilter checks that shape, and Translate relies on it when it reads the values by
 * position. ValueCondition handles the searched property; XmlConditions reads, checks and nests
 * the XML conditions. The parts are joined with "and", while the job becomes a key range when the
 * sort's index allows it.
 */
#include "dataaccess/corrlog/CorrLogEntrySearchFilter.h"

#include "com/ptr.h"
#include "dataaccess/corrlog/CorrLogEntryDataSource.h"
#include "dataaccess/framework/FilterValues.h"
#include "vycommon/cursor.h"
#include "vycommon/datetime.h"
#include "vycommon/xio.h"
#include "vyComErrorImpl.h"

#include <QXmlStreamReader>
#include <vector>

namespace vyCorrLogSearch {

namespace {

// Decides in ValueCondition how the caller's value is converted and which comparison is built.
enum class Kind { Text, Date, Time };

struct SearchColumn {
  const char* property;
  const char* column;
  Kind kind;
};

// The properties the log window searches, with their columns.
constexpr SearchColumn kSearchColumns[] = {
    {"Comments", "CLCOMM", Kind::Text},    {"Subject", "CLSUBJ", Kind::Text},   {"Resolution", "CLRESOL", Kind::Text},
    {"FileName", "CLFILE", Kind::Text},    {"Date", "CLDATE", Kind::Date},      {"DueBy", "CLDUEDT", Kind::Date},
    {"CompletedOn", "CLCMPDT", Kind::Date}, {"Time", "CLTIME", Kind::Time},      {"From", "CLFROM", Kind::Text},
    {"To", "CLTO", Kind::Text},            {"Cc", "CLCC", Kind::Text},          {"SpecSection", "CLSPEC", Kind::Text},
    {"Status", "CLSTAT", Kind::Text},      {"Urgency", "CLURGEN", Kind::Text},  {"SentVia", "CLVIA", Kind::Text},
    {"Type", "CLTYPE", Kind::Text},
};

// Gives null for a property that cannot be searched. The pointer leads into the constant table, so
// it stays valid and nobody frees it.
const SearchColumn* FindSearchColumn(const QString& property) {
  for (const SearchColumn& column : kSearchColumns)
    if (property == QLatin1String(column.property)) return &column;
  return nullptr;
}

// The -1 defaults match neither a join nor an operation that IsSearchFilter accepts.
struct ItemShape {
  QString property;
  long join = -1;
  long operation = -1;
};

// Reads only name, join and operation, never the value, so a filter can be recognised before its
// values are converted.
bool ReadShape(vyMiddleLayer::IFilterItemCollection* filter, long position, ItemShape* shape) {
  CComPtr<vyMiddleLayer::IFilterItem> item;
  CComBSTR name;
  if (FAILED(filter->Item(position, &item)) || !item || FAILED(item->get_PropertyName(&name)) ||
      FAILED(item->get_JoinType(&shape->join)) || FAILED(item->get_Operation(&shape->operation))) {
    return false;
  }
  shape->property = name.ToQString();
  return true;
}

vyioValue StoredDay(int year, int month, int day) {
  // vyDate takes month, day, year, unlike this function's own order.
  vyioValue stored;
  vyDate(month, day, year).Store(stored);
  return stored;
}

vyioValue StoredTime(int hour, int minute, int second) {
  vyioValue stored;
  vyTime(hour, minute, second).Store(stored);
  return stored;
}

// A search text: "%text%" holds the text, any other text equals it.
vyioConditionList TextCondition(short table, const QString& column, const QString& text) {
  // The length test keeps a lone "%" from counting as both opening and closing mark; it is
  // compared as plain text.
  if (text.size() >= 2 && text.startsWith(u'%') && text.endsWith(u'%')) {
    QString held = text.mid(1, text.size() - 2);
    // A percent sign inside the text arrives as "%#ESC#": "%50%#ESC#%" loses its outer marks,
    // becomes "50%#ESC#" and then searches for "50%".
    held.replace(QStringLiteral("%#ESC#"), QStringLiteral("%"));
    return vyioConditionList(table, column, XC_CONTAINS, vyioValue::FromText(held));
  }
  return vyioConditionList(table, column, XC_EQ, vyioValue::FromText(text));
}

// The whole second of a time of day: [that second, the next).
vyioConditionList SecondCondition(short table, const QString& column, int hour, int minute, int second) {
  const vyioValue from = StoredTime(hour, minute, second);
  vyioConditionList within(table, column, XC_GE, from);
  // One second is 100 stored units. The bound is plain addition, so for 23:59:59 it lies past the
  // day's last second and does not wrap to midnight.
  within.Add(vyioConditionList(table, column, XC_LT, vyioValue::FromReal(from.AsReal() + 100)), XC_AND);
  return within;
}

}  // namespace

// Accepts one to three items: the job, then at most one searched property, then at most one
// conditions item. A lone job also passes. The output arguments may be null and are written only
// on success.
bool IsSearchFilter(vyMiddleLayer::IFilterItemCollection* filter, QString* property, bool* hasConditions) {
  long count = 0;
  if (!filter || FAILED(filter->get_Count(&count)) || count < 1 || count > 3) return false;
  std::vector<ItemShape> shapes(static_cast<size_t>(count));
  for (long i = 0; i < count; ++i)
    if (!ReadShape(filter, i, &shapes[static_cast<size_t>(i)])) return false;
  if (shapes[0].property != QLatin1String(kJobItem) || shapes[0].join != 0 || shapes[0].operation != 0) return false;
  QString searched;
  bool conditions = false;
  for (size_t i = 1; i < shapes.size(); ++i) {
    // Items after the job must be joined with 1 and have operation 0, where the job itself has
    // join 0.
    if (shapes[i].join != 1 || shapes[i].operation != 0) return false;
    const bool isConditions = shapes[i].property == QLatin1String(kConditionsItem);
    if (isConditions) {
      if (conditions) return false;
      conditions = true;
    } else if (conditions || !searched.isEmpty() || !FindSearchColumn(shapes[i].property)) {
      return false;  // one searched property, before the conditions
    } else {
      searched = shapes[i].property;
    }
  }
  if (property) *property = searched;
  if (hasConditions) *hasConditions = conditions;
  return true;
}

// Builds the condition for the single searched property. An unknown property gives E_INVALIDARG
// and a value of the wrong type DISP_E_TYPEMISMATCH; in both cases the output is left alone.
HRESULT ValueCondition(const QString& property, const VARIANT& value, short table, vyioConditionList* condition) {
  const SearchColumn* searched = FindSearchColumn(property);
  if (!searched) return E_INVALIDARG;
  const QString column = QString::fromLatin1(searched->column);
  if (searched->kind == Kind::Text) {
    CComVariant text;
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return DISP_E_TYPEMISMATCH;
    *condition = TextCondition(table, column, QStringFromBSTR(text.bstrVal));
    return S_OK;
  }
  CComVariant date;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // One conversion serves both kinds: a date column then uses only the day parts and a time column
  // only the clock parts. 3 May 14:20:05 searches a date column for 3 May and a time column for
  // 14:20:05.
  if (FAILED(VariantChangeType(&date, &value, 0, VT_DATE)) ||
      !VyPartsFromDate(date.date, &year, &month, &day, &hour, &minute, &second)) {
    return DISP_E_TYPEMISMATCH;
  }
  *condition = searched->kind == Kind::Date
                   ? vyioConditionList(table, column, XC_EQ, StoredDay(year, month, day))
                   : SecondCondition(table, column, hour, minute, second);
  return S_OK;
}

namespace {

// One "ConditionItem" as the conditions XML gives it.
struct XmlCondition {
  QString column;
  short type = 0;
  short operation = 0;
  short connector = 0;
  QString value;
  // Parentheses opened before this condition and closed after it.
  int open = 0;
  int close = 0;
};

// Collects the conditions in document order. A missing attribute reads as empty text or 0, and the
// later checks decide whether that is acceptable.
bool ReadXml(const QString& xml, std::vector<XmlCondition>* conditions) {
  QXmlStreamReader reader(xml);
  XmlCondition* current = nullptr;
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes attributes = reader.attributes();
    const QStringView name = reader.name();
    if (name == u"ConditionItem") {
      // Growing the vector may move its elements, so the pointer is taken afresh for each
      // condition and used only until the next one.
      current = &conditions->emplace_back();
      current->value = attributes.value(QLatin1String("Value")).toString();
      current->operation = attributes.value(QLatin1String("Operation")).toShort();
      current->connector = attributes.value(QLatin1String("Connector")).toShort();
    } else if (name == u"CompareItem" && current) {
      current->column = attributes.value(QLatin1String("ItemName")).toString();
      current->type = attributes.value(QLatin1String("Type")).toShort();
    } else if (name == u"Parens" && current) {
      current->open = attributes.value(QLatin1String("Open")).toInt();
      current->close = attributes.value(QLatin1String("Close")).toInt();
    }
  }
  // A syntax error also ends the loop, so it has to be told apart from the normal end here.
  return !reader.hasError();
}

// The value of a condition as its column stores it; false when it does not read.
bool StoredValue(const XmlCondition& condition, vyioValue* stored) {
  // The type comes from the XML, not from the column.
  if (condition.type == XC_ITEM_ALPHA || condition.type == XC_ITEM_TEXT) {
    *stored = vyioValue::FromText(condition.value);
    return true;
  }
  if (condition.type == XC_ITEM_DATE || condition.type == XC_ITEM_TIME) {
    DATE date = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const CComBSTR text(condition.value);
    if (FAILED(VarDateFromStr(text, 0, 0, &date)) ||
        !VyPartsFromDate(date, &year, &month, &day, &hour, &minute, &second)) {
      return false;
    }
    *stored = condition.type == XC_ITEM_DATE ? StoredDay(year, month, day) : StoredTime(hour, minute, second);
    return true;
  }
  // Other types are read as numbers; empty or non-numeric text fails.
  bool read = false;
  const double number = condition.value.toDouble(&read);
  *stored = vyioValue::FromReal(number);
  return read;
}

// Why the parentheses of the conditions do not fit (empty when they do):
// they must balance, each condition opening and closing no more than there
// are conditions, and never more open at a time than there are conditions
// or than kMostNestedGroups: the groups they make then number no more than
// the conditions and nest no deeper than that, whatever counts the text
// asks for.
QString ParenthesesMisfit(const std::vector<XmlCondition>& conditions) {
  const auto most = static_cast<qint64>(conditions.size());
  qint64 open = 0;
  for (size_t at = 0; at < conditions.size(); ++at) {
    const XmlCondition& condition = conditions[at];
    const auto number = static_cast<qint64>(at + 1);
    if (condition.open < 0 || condition.close < 0)
      return QStringLiteral("condition %1 opens or closes a negative number of parentheses").arg(number);
    // This comes before the addition below, so the running total stays small even when the text
    // asks for a huge count.
    if (condition.open > most || condition.close > most) {
      const bool opens = condition.open > most;
      return QStringLiteral("condition %1 %2 %3 parentheses, and a condition may open or close no more than there are "
                            "conditions (%4). Take out the parentheses it does not need")
          .arg(number)
          .arg(opens ? QStringLiteral("opens") : QStringLiteral("closes"))
          .arg(opens ? condition.open : condition.close)
          .arg(most);
    }
    // Opening is counted before closing, as in "(A)", which goes to 1 and back to 0. With three
    // conditions, opening 2 and then 2 more makes 4, which exceeds 3 and is refused.
    open += condition.open;
    if (open > most || open > kMostNestedGroups) {
      return QStringLiteral("at condition %1, %2 parentheses are open at once, more than %3. Take out the parentheses "
                            "that are not needed")
          .arg(number)
          .arg(open)
          .arg(std::min<qint64>(most, kMostNestedGroups));
    }
    open -= condition.close;
    // Checked at each condition, not just at the end: closing first and opening later would
    // balance in total, yet would make XmlConditions pop its base group.
    if (open < 0) return QStringLiteral("condition %1 closes a parenthesis that no condition opened").arg(number);
  }
  if (open != 0) return QStringLiteral("%1 of their parentheses %2 never closed").arg(open).arg(open == 1 ? QStringLiteral("is") : QStringLiteral("are"));
  return {};
}

// Refuses the conditions XML, saying why.
HRESULT Refused(const QString& why) {
  return ErrorNoClass(E_INVALIDARG, QStringLiteral("The search cannot use these conditions: %1.").arg(why));
}

// Why a condition cannot be put on the table's columns (empty when it can);
// its value as its column stores it.
QString ConditionMisfit(const XmlCondition& condition, qint64 number, short fileNum, short table, vyioValue* value) {
  // The column is looked up by name in the table, and 0 means it is not there. The value is
  // converted last, once column and operation are known to fit.
  if (xio_num(fileNum, 2, table, condition.column) == 0)
    return QStringLiteral("condition %1 is on \"%2\", which the log does not hold").arg(number).arg(condition.column);
  if (condition.operation < XC_EQ || condition.operation > XC_GE)
    return QStringLiteral("condition %1 compares in no way the log knows").arg(number);
  if (!StoredValue(condition, value))
    return QStringLiteral("the value \"%1\" of condition %2 does not read as its field's").arg(condition.value).arg(number);
  return {};
}

}  // namespace

// Builds one nested condition list from the XML. The output is assigned only after every condition
// has been accepted; a refusal returns an error with its reason. XML without conditions gives an
// empty list.
HRESULT XmlConditions(const QString& xml, short fileNum, short table, vyioConditionList* conditions) {
  std::vector<XmlCondition> read;
  if (!ReadXml(xml, &read)) return Refused(QStringLiteral("they could not be read"));
  if (const QString misfit = ParenthesesMisfit(read); !misfit.isEmpty()) return Refused(misfit);
  // Each open parenthesis starts a group that joins the one around it, as
  // one operand, when it closes.
  struct Group {
    vyioConditionList list;
    // How the whole group joins its parent, fixed when the group opens but used when it closes.
    short connector = XC_FIRST;
  };
  // The first element is the base group, which is never closed. ParenthesesMisfit allows no more
  // open groups than conditions, so the reserved size is enough and the vector does not
  // reallocate.
  std::vector<Group> open(1);
  open.reserve(read.size() + 1);
  qint64 number = 0;
  for (const XmlCondition& condition : read) {
    vyioValue value;
    if (const QString misfit = ConditionMisfit(condition, ++number, fileNum, table, &value); !misfit.isEmpty())
      return Refused(misfit);
    // Anything other than XC_OR counts as XC_AND.
    short connector = condition.connector == XC_OR ? XC_OR : XC_AND;
    for (int i = 0; i < condition.open; ++i) {
      // The outermost new group takes the condition's connector, and the condition then comes
      // first inside. For A or (B and C), B opens a group marked XC_OR and enters it as XC_FIRST;
      // C joins it with XC_AND, and closing adds the group to A with XC_OR.
      open.push_back({{}, open.back().list.IsEmpty() ? short{XC_FIRST} : connector});
      connector = XC_FIRST;
    }
    vyioConditionList& into = open.back().list;
    into.Add(vyioConditionList(table, condition.column, condition.operation, value),
             into.IsEmpty() ? short{XC_FIRST} : connector);
    for (int i = 0; i < condition.close; ++i) {
      // The group is moved out before the pop, which would destroy it, and then becomes one
      // operand of the group now on top.
      Group closed = std::move(open.back());
      open.pop_back();
      open.back().list.Add(closed.list, closed.connector);
    }
  }
  *conditions = open.front().list;
  return S_OK;
}

}  // namespace vyCorrLogSearch

// Turns a recognised search filter into a key range, row conditions or both. The job is always
// applied; the other parts only narrow it further.
HRESULT CCorrLogEntrySearchFilterTranslator::Translate(vyMiddleLayer::IFilterItemCollection* filter, long sort,
                                                       vyioCursor* cursor, CCursorFilter* cursorFilter) {
  using namespace vyCorrLogSearch;
  QString property;
  bool hasConditions = false;
  if (!cursor || !IsSearchFilter(filter, &property, &hasConditions)) return E_INVALIDARG;
  long job = 0;
  HRESULT hr = vyFilterValues::Number(filter, 0, &job);
  if (FAILED(hr)) return hr;
  const short table = cursor->TableID();
  vyioConditionList conditions;
  const bool leadsWithJob = CCorrLogEntryDataSource::LeadsWithJob(sort);
  // With a range on the job no row condition is needed for it, so the list may still be empty when
  // the next part arrives. That is why each join below tests for XC_FIRST.
  if (leadsWithJob) {
    vyFilterValues::PutKeyRange(cursorFilter, cursor, {{"CLJOBID", CComVariant(job)}});
  } else {
    conditions = vyFilterValues::Equals(*cursor, "CLJOBID", job);
  }
  long position = 1;
  if (!property.isEmpty()) {
    CComVariant value;
    vyioConditionList searched;
    // Moves past the property's value, so the conditions XML is read at position 2 after a
    // searched property and at 1 without one.
    hr = GetFilterItemValue(filter, position++, &value);
    if (SUCCEEDED(hr)) hr = ValueCondition(property, value, table, &searched);
    if (FAILED(hr)) return hr;
    conditions.Add(searched, conditions.IsEmpty() ? short{XC_FIRST} : short{XC_AND});
  }
  if (hasConditions) {
    QString xml;
    vyioConditionList advanced;
    hr = vyFilterValues::Text(filter, position, &xml);
    // Empty conditions text is no error; it just adds nothing.
    if (SUCCEEDED(hr) && !xml.isEmpty()) hr = XmlConditions(xml, cursor->File().FileNum(), table, &advanced);
    if (FAILED(hr)) return hr;
    if (!advanced.IsEmpty()) conditions.Add(advanced, conditions.IsEmpty() ? short{XC_FIRST} : short{XC_AND});
  }
  // Set in one go at the end, because the job, the property and the XML conditions have to hold
  // together.
  if (!conditions.IsEmpty()) {
    cursorFilter->ResetConditions(cursor);
    cursorFilter->PutConditions(conditions);
  }
  return S_OK;
}

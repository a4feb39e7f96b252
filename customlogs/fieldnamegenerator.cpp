/*
 * Reads the field names a log's record already has into a set, then makes new names that are not
 * in it. A made name joins the set at once, so a later call on the same object cannot repeat it.
 */
#include "customlogs/fieldnamegenerator.h"

#include "vycommon/xio.h"

#include <chrono>

namespace {

constexpr int kNumbersPerKind = 1000;
// Random tries before the numbers are searched in order (a record that has
// most names of a kind would otherwise be tried for ever).
constexpr int kRandomTries = 200;

}  // namespace

FieldNameGenerator::FieldNameGenerator(short file, unsigned short logNumber)
    : m_sPrefix(QStringLiteral("C%1").arg(logNumber, 2, 10, QLatin1Char('0'))),
      m_Random(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())) {
  xio_rec_def record;
  if (xio_get_rec_def(file, static_cast<short>(logNumber), record, 1) != 0) return;
  for (short f = record.firstField; f < record.firstField + record.fieldCount; ++f) {
    xio_fld_def field;
    // Seven characters are the length of a made name: for log 5 and number 42 it is C05, the
    // letter and 042.
    if (xio_get_fld_def(file, f, field, 0, true) == 0) m_Names.insert(field.name.left(7).toUpper());
  }
}

bool FieldNameGenerator::Taken(const QString& name) const {
  return m_Names.contains(name);
}

QString FieldNameGenerator::MakeName(LogColumnType type) {
  const QChar letter = QLatin1Char(ColumnTypeLetter(type));
  auto nameOf = [&](int number) { return m_sPrefix + letter + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0')); };
  std::uniform_int_distribution<int> numbers(0, kNumbersPerKind - 1);
  QString name;
  for (int attempt = 0; attempt < kRandomTries && (name.isEmpty() || Taken(name)); ++attempt) name = nameOf(numbers(m_Random));
  // Runs when the last random draw was taken too, and finds a free number if one is left. With 999
  // of the 1000 taken, 200 draws would hit the free one in only about 18 cases of 100.
  for (int number = 0; Taken(name) && number < kNumbersPerKind; ++number) name = nameOf(number);
  if (Taken(name)) return QString();
  m_Names.insert(name);
  return name;
}

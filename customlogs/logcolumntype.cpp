#include "customlogs/logcolumntype.h"

#include "vycommon/dictionary.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr char kLetters[] = "ALNDTBPCSUMQEOG";  // Text .. Category

}  // namespace

char ColumnTypeLetter(LogColumnType type) {
  const int value = static_cast<int>(type);
  return value >= 1 && value <= 15 ? kLetters[value - 1] : '\0';
}

LogColumnType ColumnTypeOfFieldName(const QString& name) {
  if (name.size() < 4) return LogColumnType::None;
  for (int value = 1; value <= 15; ++value)
    if (name[3] == QLatin1Char(kLetters[value - 1])) return static_cast<LogColumnType>(value);
  return LogColumnType::None;
}

QString ItemFieldName(const QString& name) { return name.isEmpty() ? name : u'H' + name.mid(1); }

bool HasOnlyNameCharacters(const QString& name) {
  if (!name.isValidUtf16()) return false;
  // By whole characters: a format character beyond the first plane (a tag)
  // is a pair of surrogates.
  const QList<uint> characters = name.toUcs4();
  return std::none_of(characters.begin(), characters.end(), [](uint c) {
    // A noncharacter (U+FFFE, U+FFFF, U+FDD0..U+FDEF, the last two of every
    // plane) is no text; U+FFFE at the start reads as a byte-swapped
    // byte-order mark to any reader that looks for one.
    if (QChar::isNonCharacter(static_cast<char32_t>(c))) return true;
    switch (QChar::category(static_cast<char32_t>(c))) {
      case QChar::Other_Control:        // a tab, a line break
      case QChar::Other_Format:         // direction marks and overrides, zero-width characters
      case QChar::Separator_Line:       // breaks the line as a line feed does
      case QChar::Separator_Paragraph:
        return true;
      default:
        return false;
    }
  });
}

void DeclareCustomLogFile() {
  static std::once_flag declared;
  std::call_once(declared, [] {
    vyioFileDecl decl;
    decl.code = QString::fromLatin1(kLogFileCode);
    decl.baseName = QStringLiteral("log");
    decl.firstNumber = 1;
    for (short log = 1; log <= kLogCapacity; ++log) {
      vyioTableDecl table;
      table.number = log;
      table.name = QStringLiteral("LOG%1").arg(log);
      const QString job = QStringLiteral("L%1JID").arg(log);
      const QString id = QStringLiteral("L%1ID").arg(log);
      table.columns = {vyioColumnDecl::Alpha(id, 12), vyioColumnDecl::Alpha(job, 12)};
      // The entry id is the key factory's number written as text: the
      // entries of a job go in the order of their numbers, 9 before 10.
      table.indexes = {{0, {id}, false, {id}}, {1, {job, id}, false, {id}}};
      table.startsFree = true;
      decl.tables.push_back(table);
    }
    vyioFileKinds::Declare(decl);
  });
}

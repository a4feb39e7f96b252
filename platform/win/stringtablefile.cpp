/*
 * Turns a strings file into a map from id to UTF-16 text, or stops at the first malformed line.
 * The file is split into lines and decoded, then a reader takes each line that is not ignored
 * apart into id and quoted text and resolves the escapes. Errors are thrown from wherever they are
 * found, with the file and line number. One entry point lets that exception through, the other
 * turns it into an empty result and a message.
 */
#include "win/stringtablefile.h"

#include <QFile>
#include <QStringDecoder>

namespace {
constexpr unsigned kMaxStringId = 65535;
}  // namespace

void FailResourceFile(const QString& file, int line, const QString& message) {
  throw ResourceFileError(QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message).toStdString());
}

QStringList ReadResourceFileLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw ResourceFileError(QStringLiteral("%1: cannot read: %2").arg(path, file.errorString()).toStdString());
  QByteArray bytes = file.readAll();
  // A byte order mark left in place would become part of the first line and spoil its id.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  QStringList lines;
  for (const QByteArray& raw : bytes.split('\n')) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString line = decoder(raw);
    // Each earlier line has added one element, so size + 1 is the number of the line being
    // decoded.
    if (decoder.hasError()) FailResourceFile(path, lines.size() + 1, QStringLiteral("the line is not valid UTF-8"));
    if (line.endsWith('\r')) line.chop(1);
    lines << line;
  }
  return lines;
}

bool IsIgnoredResourceLine(const QString& line) {
  const QString trimmed = line.trimmed();
  return trimmed.isEmpty() || trimmed.startsWith(QLatin1String("//"));
}

namespace {

class StringTableReader {
 public:
  explicit StringTableReader(QString path) : path_(std::move(path)) {}

  std::map<unsigned, std::u16string> read() {
    std::map<unsigned, std::u16string> strings;
    std::map<unsigned, int> lineOfId;
    const QStringList lines = ReadResourceFileLines(path_);
    for (int index = 0; index < lines.size(); ++index) {
      // Set before parsing, as parseEntry, unescape and escaped take the line number of their
      // errors from here.
      line_ = index + 1;
      if (IsIgnoredResourceLine(lines[index])) continue;
      auto [id, text] = parseEntry(lines[index]);
      // On a duplicate, emplace keeps the first entry, which supplies the line number for the
      // message.
      if (const auto first = lineOfId.emplace(id, line_); !first.second)
        FailResourceFile(path_, line_, QStringLiteral("duplicate id %1 (first on line %2)").arg(id).arg(first.first->second));
      strings.emplace(id, std::move(text));
    }
    return strings;
  }

 private:
  std::pair<unsigned, std::u16string> parseEntry(const QString& line) {
    // The first colon ends the id; later ones belong to the text.
    const int colon = line.indexOf(':');
    if (colon < 0) FailResourceFile(path_, line_, QStringLiteral("expected <id>: \"<text>\""));
    bool ok = false;
    const QString idText = line.left(colon).trimmed();
    const unsigned id = idText.toUInt(&ok, 10);
    if (!ok || id > kMaxStringId) FailResourceFile(path_, line_, QStringLiteral("bad string id \"%1\" (0..65535)").arg(idText));
    const QString rest = line.mid(colon + 1).trimmed();
    // The size check refuses a single quote mark, which would pass as both the opening and the
    // closing one.
    if (rest.size() < 2 || !rest.startsWith('"') || !rest.endsWith('"'))
      FailResourceFile(path_, line_, QStringLiteral("the text must be in double quotes"));
    std::u16string text = unescape(rest.mid(1, rest.size() - 2));
    if (text.size() > 0xFFFF) FailResourceFile(path_, line_, QStringLiteral("the text is longer than 65535 units"));
    return {id, std::move(text)};
  }

  std::u16string unescape(const QString& quoted) {
    std::u16string text;
    for (int at = 0; at < quoted.size(); ++at) {
      const QChar c = quoted[at];
      // An escaped quote is consumed together with its backslash below, so a quote met here has
      // none.
      if (c == '"') FailResourceFile(path_, line_, QStringLiteral("unescaped quote inside the text"));
      if (c != '\\') {
        text += char16_t(c.unicode());
        continue;
      }
      // The text "abc\" ends up here: its last quote was cut off as the closing one, leaving the
      // backslash alone.
      if (++at == quoted.size()) FailResourceFile(path_, line_, QStringLiteral("the text ends with a lone backslash"));
      text += escaped(quoted[at]);
    }
    return text;
  }

  char16_t escaped(QChar code) {
    switch (code.unicode()) {
      case 'n': return u'\n';
      case 'r': return u'\r';
      case 't': return u'\t';
      case '"': return u'"';
      case '\\': return u'\\';
      default: FailResourceFile(path_, line_, QStringLiteral("unknown escape \\%1").arg(code));
    }
  }

  QString path_;
  int line_ = 0;
};

}  // namespace

StringTableFile ParseStringTableFile(const QString& path) { return StringTableReader(path).read(); }

std::optional<StringTableFile> ReadStringTableFile(const QString& path, QString* error) {
  try {
    return ParseStringTableFile(path);
  } catch (const ResourceFileError& failure) {
    if (error) *error = QString::fromStdString(failure.what());
    return std::nullopt;
  }
}

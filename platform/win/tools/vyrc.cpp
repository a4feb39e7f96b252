// vyrc: compiles a module's string table and version resource into a C++
// source that defines the module's exported vyModuleResources().
//
//   vyrc [--strings <file>] [--version <file>] --output <file.cpp>
//
// Strings file (UTF-8), one entry a line:   <id>: "<text>"
//   ids 0..65535, each once; inside the quotes \n, \r, \t, \" and \\ are
//   escapes, every other character stands for itself.  Blank lines and lines
//   starting with // are ignored.
// Version file:   Key = value   with the keys FileVersion and ProductVersion
//   (a.b.c.d), Language (hexadecimal, 0x0409), ProductName, FileDescription,
//   InternalName, OriginalFilename, CompanyName and LegalCopyright.
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QTextStream>

#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

constexpr unsigned kEntriesPerBlock = 16;
constexpr unsigned kMaxStringId = 65535;

// An input error, reported as "file:line: message".
struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const QString& file, int line, const QString& message) {
  throw InputError(QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message).toStdString());
}

// The lines of a UTF-8 text file, without line ends.
QStringList readLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw InputError(QStringLiteral("%1: cannot read: %2").arg(path, file.errorString()).toStdString());
  QByteArray bytes = file.readAll();
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  QStringList lines;
  for (const QByteArray& raw : bytes.split('\n')) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString line = decoder(raw);
    if (decoder.hasError()) fail(path, lines.size() + 1, QStringLiteral("the line is not valid UTF-8"));
    if (line.endsWith('\r')) line.chop(1);
    lines << line;
  }
  return lines;
}

bool isIgnored(const QString& line) {
  const QString trimmed = line.trimmed();
  return trimmed.isEmpty() || trimmed.startsWith(QLatin1String("//"));
}

class StringTableReader {
 public:
  explicit StringTableReader(QString path) : path_(std::move(path)) {}

  std::map<unsigned, std::u16string> read() {
    std::map<unsigned, std::u16string> strings;
    std::map<unsigned, int> lineOfId;
    const QStringList lines = readLines(path_);
    for (int index = 0; index < lines.size(); ++index) {
      line_ = index + 1;
      if (isIgnored(lines[index])) continue;
      auto [id, text] = parseEntry(lines[index]);
      if (const auto first = lineOfId.emplace(id, line_); !first.second)
        fail(path_, line_, QStringLiteral("duplicate id %1 (first on line %2)").arg(id).arg(first.first->second));
      strings.emplace(id, std::move(text));
    }
    return strings;
  }

 private:
  std::pair<unsigned, std::u16string> parseEntry(const QString& line) {
    const int colon = line.indexOf(':');
    if (colon < 0) fail(path_, line_, QStringLiteral("expected <id>: \"<text>\""));
    bool ok = false;
    const QString idText = line.left(colon).trimmed();
    const unsigned id = idText.toUInt(&ok, 10);
    if (!ok || id > kMaxStringId) fail(path_, line_, QStringLiteral("bad string id \"%1\" (0..65535)").arg(idText));
    const QString rest = line.mid(colon + 1).trimmed();
    if (rest.size() < 2 || !rest.startsWith('"') || !rest.endsWith('"'))
      fail(path_, line_, QStringLiteral("the text must be in double quotes"));
    std::u16string text = unescape(rest.mid(1, rest.size() - 2));
    if (text.size() > 0xFFFF) fail(path_, line_, QStringLiteral("the text is longer than 65535 units"));
    return {id, std::move(text)};
  }

  std::u16string unescape(const QString& quoted) {
    std::u16string text;
    for (int at = 0; at < quoted.size(); ++at) {
      const QChar c = quoted[at];
      if (c == '"') fail(path_, line_, QStringLiteral("unescaped quote inside the text"));
      if (c != '\\') {
        text += char16_t(c.unicode());
        continue;
      }
      if (++at == quoted.size()) fail(path_, line_, QStringLiteral("the text ends with a lone backslash"));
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
      default: fail(path_, line_, QStringLiteral("unknown escape \\%1").arg(code));
    }
  }

  QString path_;
  int line_ = 0;
};

struct VersionResource {
  std::array<unsigned, 4> fileVersion{};
  std::array<unsigned, 4> productVersion{};
  unsigned language = 0x0409;
  std::map<QString, QString> texts;  // by field name of VyVersionResource
};

const std::map<QString, QString>& versionTextFields() {
  static const std::map<QString, QString> fields{
      {QStringLiteral("ProductName"), QStringLiteral("productName")},
      {QStringLiteral("FileDescription"), QStringLiteral("fileDescription")},
      {QStringLiteral("InternalName"), QStringLiteral("internalName")},
      {QStringLiteral("OriginalFilename"), QStringLiteral("originalFilename")},
      {QStringLiteral("CompanyName"), QStringLiteral("companyName")},
      {QStringLiteral("LegalCopyright"), QStringLiteral("legalCopyright")}};
  return fields;
}

class VersionReader {
 public:
  explicit VersionReader(QString path) : path_(std::move(path)) {}

  VersionResource read() {
    VersionResource version;
    const QStringList lines = readLines(path_);
    QStringList seen;
    for (int index = 0; index < lines.size(); ++index) {
      line_ = index + 1;
      if (isIgnored(lines[index])) continue;
      const int equals = lines[index].indexOf('=');
      if (equals < 0) fail(path_, line_, QStringLiteral("expected Key = value"));
      const QString key = lines[index].left(equals).trimmed();
      const QString value = lines[index].mid(equals + 1).trimmed();
      if (seen.contains(key)) fail(path_, line_, QStringLiteral("duplicate key %1").arg(key));
      seen << key;
      assign(version, key, value);
    }
    return version;
  }

 private:
  void assign(VersionResource& version, const QString& key, const QString& value) {
    if (key == QLatin1String("FileVersion")) {
      version.fileVersion = parseVersion(value);
    } else if (key == QLatin1String("ProductVersion")) {
      version.productVersion = parseVersion(value);
    } else if (key == QLatin1String("Language")) {
      bool ok = false;
      version.language = value.toUInt(&ok, 16);
      if (!ok || version.language > 0xFFFF) fail(path_, line_, QStringLiteral("bad language \"%1\"").arg(value));
    } else if (auto field = versionTextFields().find(key); field != versionTextFields().end()) {
      version.texts[field->second] = value;
    } else {
      fail(path_, line_, QStringLiteral("unknown key %1").arg(key));
    }
  }

  std::array<unsigned, 4> parseVersion(const QString& value) {
    const QStringList parts = value.split('.');
    if (parts.size() != 4) fail(path_, line_, QStringLiteral("version \"%1\" is not a.b.c.d").arg(value));
    std::array<unsigned, 4> version{};
    for (int i = 0; i < 4; ++i) {
      bool ok = false;
      version[i] = parts[i].trimmed().toUInt(&ok, 10);
      if (!ok || version[i] > 0xFFFF) fail(path_, line_, QStringLiteral("bad version part \"%1\"").arg(parts[i]));
    }
    return version;
  }

  QString path_;
  int line_ = 0;
};

// Writes the generated source.
class SourceWriter {
 public:
  QString write(const std::map<unsigned, std::u16string>& strings, const std::optional<VersionResource>& version) {
    out_ << "// Generated by vyrc from the module's resource files.  Do not edit.\n"
            "#include \"win/resource_table.h\"\n\nnamespace {\n\n";
    const std::vector<unsigned> blockIds = writeBlocks(strings);
    out_ << "const VyStringBlock vyrcBlocks[] = {\n";
    for (unsigned id : blockIds)
      out_ << "    {" << id << ", vyrcBlock" << id << ", sizeof(vyrcBlock" << id << ") / sizeof(char16_t)},\n";
    if (blockIds.empty()) out_ << "    {0, nullptr, 0},\n";
    out_ << "};\n\n";
    if (version) writeVersion(*version);
    out_ << "const VyModuleResources vyrcResources = {vyrcBlocks, " << blockIds.size() << ", "
         << (version ? "&vyrcVersion" : "nullptr") << "};\n\n}  // namespace\n\n"
         << "extern \"C\" const VyModuleResources* vyModuleResources() { return &vyrcResources; }\n";
    return text_;
  }

 private:
  std::vector<unsigned> writeBlocks(const std::map<unsigned, std::u16string>& strings) {
    std::vector<unsigned> blockIds;
    for (auto entry = strings.begin(); entry != strings.end();) {
      const unsigned blockId = entry->first / kEntriesPerBlock + 1;
      std::u16string data;
      for (unsigned slot = 0; slot < kEntriesPerBlock; ++slot) {
        const unsigned id = (blockId - 1) * kEntriesPerBlock + slot;
        if (entry != strings.end() && entry->first == id) {
          data += char16_t(entry->second.size());
          data += entry->second;
          ++entry;
        } else {
          data += char16_t(0);
        }
      }
      writeUnits(QStringLiteral("vyrcBlock%1").arg(blockId), data);
      blockIds.push_back(blockId);
    }
    return blockIds;
  }

  void writeVersion(const VersionResource& version) {
    for (const auto& [key, field] : versionTextFields()) {
      const auto text = version.texts.find(field);
      const QString value = text == version.texts.end() ? QString() : text->second;
      writeUnits(QStringLiteral("vyrc_") + field, std::u16string(reinterpret_cast<const char16_t*>(value.utf16()), value.size()) + u'\0');
    }
    out_ << "const VyVersionResource vyrcVersion = {\n    {" << joined(version.fileVersion) << "},\n    {"
         << joined(version.productVersion) << "},\n    0x" << QString::number(version.language, 16) << ",\n";
    for (const char* field : {"productName", "fileDescription", "internalName", "originalFilename", "companyName",
                              "legalCopyright"})
      out_ << "    vyrc_" << field << ",\n";
    out_ << "};\n\n";
  }

  static QString joined(const std::array<unsigned, 4>& parts) {
    return QStringLiteral("%1, %2, %3, %4").arg(parts[0]).arg(parts[1]).arg(parts[2]).arg(parts[3]);
  }

  // A char16_t array of exact code units.
  void writeUnits(const QString& name, const std::u16string& units) {
    out_ << "const char16_t " << name << "[] = {";
    for (std::size_t i = 0; i < units.size(); ++i) {
      out_ << (i % 12 == 0 ? "\n    " : " ") << "0x" << QString::number(units[i], 16).rightJustified(4, '0') << ',';
    }
    out_ << "\n};\n\n";
  }

  QString text_;
  QTextStream out_{&text_};
};

void writeFile(const QString& path, const QString& text) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
    throw InputError(QStringLiteral("%1: cannot write: %2").arg(path, file.errorString()).toStdString());
}

int usage() {
  std::fputs("usage: vyrc [--strings <file>] [--version <file>] --output <file.cpp>\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QString stringsPath, versionPath, outputPath;
  for (int i = 1; i < argc; ++i) {
    const QString option = QString::fromLocal8Bit(argv[i]);
    if (i + 1 == argc) return usage();
    const QString value = QString::fromLocal8Bit(argv[++i]);
    if (option == QLatin1String("--strings")) stringsPath = value;
    else if (option == QLatin1String("--version")) versionPath = value;
    else if (option == QLatin1String("--output")) outputPath = value;
    else return usage();
  }
  if (outputPath.isEmpty()) return usage();
  try {
    const auto strings = stringsPath.isEmpty() ? std::map<unsigned, std::u16string>{}
                                               : StringTableReader(stringsPath).read();
    std::optional<VersionResource> version;
    if (!versionPath.isEmpty()) version = VersionReader(versionPath).read();
    writeFile(outputPath, SourceWriter().write(strings, version));
  } catch (const InputError& error) {
    std::fprintf(stderr, "vyrc: error: %s\n", error.what());
    return 1;
  }
  return 0;
}

#include "vycommon/settingsinitext.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QStringEncoder>
#include <QStringList>
#include <QVariant>

#include <map>
#include <vector>

namespace vyioSettingsFiles {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsHexDigit(char16_t ch) {
  return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
}

// A key or a section's name: letters, digits, '_', '-' and '.' as they are,
// a group's '/' as '\', any other character as %XX, or %UXXXX beyond Latin-1.
void AppendEscapedKey(const QString& key, QByteArray& text) {
  for (const QChar character : key) {
    const char16_t ch = character.unicode();
    if (ch == u'/') {
      text += '\\';
    } else if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') || ch == u'_' ||
               ch == u'-' || ch == u'.') {
      text += static_cast<char>(ch);
    } else if (ch <= 0xFF) {
      text += '%';
      text += kHexDigits[ch / 16];
      text += kHexDigits[ch % 16];
    } else {
      text += "%U";
      for (int shift = 12; shift >= 0; shift -= 4) text += kHexDigits[(ch >> shift) & 0xF];
    }
  }
}

// A value's text: control characters, quotes and backslashes escaped, in
// quotes where a ';', ',' or '=' would end it or a blank at either end be
// lost.  The text of a byte array or a streamed value holds bytes, each a
// character of its own; any other text goes as UTF-8.
void AppendEscapedString(const QString& value, QByteArray& text) {
  const bool bytes = value.startsWith(QLatin1String("@ByteArray(")) || value.startsWith(QLatin1String("@Variant(")) ||
                     value.startsWith(QLatin1String("@DateTime("));
  QStringEncoder toUtf8(QStringEncoder::Utf8);
  const qsizetype start = text.size();
  bool needsQuotes = false;
  bool escapeNextHexDigit = false;  // after \0 or \xNN, a hex digit would be read as part of it
  for (const QChar character : value) {
    const char16_t ch = character.unicode();
    if (ch == u';' || ch == u',' || ch == u'=') needsQuotes = true;
    if (escapeNextHexDigit && IsHexDigit(ch)) {
      text += "\\x" + QByteArray::number(ch, 16);
      continue;
    }
    escapeNextHexDigit = false;
    switch (ch) {
      case u'\0':
        text += "\\0";
        escapeNextHexDigit = true;
        break;
      case u'\a': text += "\\a"; break;
      case u'\b': text += "\\b"; break;
      case u'\f': text += "\\f"; break;
      case u'\n': text += "\\n"; break;
      case u'\r': text += "\\r"; break;
      case u'\t': text += "\\t"; break;
      case u'\v': text += "\\v"; break;
      case u'"':
      case u'\\':
        text += '\\';
        text += static_cast<char>(ch);
        break;
      default:
        if (ch <= 0x1F || (ch >= 0x7F && bytes)) {
          text += "\\x" + QByteArray::number(ch, 16);
          escapeNextHexDigit = true;
        } else if (bytes) {
          text += static_cast<char>(ch);
        } else {
          text += QByteArray(toUtf8(QStringView(&character, 1)));
        }
    }
  }
  if (needsQuotes || (start < text.size() && (text.at(start) == ' ' || text.back() == ' '))) {
    text.insert(start, '"');
    text += '"';
  }
}

QString Streamed(const char* kind, const QVariant& value, QDataStream::Version version) {
  QByteArray bytes;
  {
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(version);
    stream << value;
  }
  return QLatin1String(kind) + QLatin1String(bytes.constData(), bytes.size()) + u')';
}

// A value as the text QSettings reads back as that value: numbers, truth
// values and texts as they read, other kinds marked with '@'.
QString ValueText(const QVariant& value) {
  switch (value.metaType().id()) {
    case QMetaType::UnknownType:
      return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray: {
      const QByteArray bytes = value.toByteArray();
      return QStringLiteral("@ByteArray(") + QLatin1String(bytes.constData(), bytes.size()) + u')';
    }
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
      const QString text = value.toString();
      if (text.contains(QChar::Null)) return QStringLiteral("@String(") + text + u')';
      return text.startsWith(u'@') ? u'@' + text : text;
    }
    case QMetaType::QRect: {
      const QRect rect = value.toRect();
      return QStringLiteral("@Rect(%1 %2 %3 %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    }
    case QMetaType::QSize: {
      const QSize size = value.toSize();
      return QStringLiteral("@Size(%1 %2)").arg(size.width()).arg(size.height());
    }
    case QMetaType::QPoint: {
      const QPoint point = value.toPoint();
      return QStringLiteral("@Point(%1 %2)").arg(point.x()).arg(point.y());
    }
    case QMetaType::QDateTime:
      return Streamed("@DateTime(", value, QDataStream::Qt_5_6);
    default:
      return Streamed("@Variant(", value, QDataStream::Qt_4_0);
  }
}

// A list of values, each escaped, between ", "; an empty list as a value
// that reads back as none.
void AppendList(const QVariantList& values, QByteArray& text) {
  if (values.isEmpty()) {
    text += "@Invalid()";
    return;
  }
  for (qsizetype at = 0; at < values.size(); ++at) {
    if (at != 0) text += ", ";
    AppendEscapedString(ValueText(values.at(at)), text);
  }
}

void AppendValue(const QVariant& value, QByteArray& text) {
  const int type = value.metaType().id();
  // A list of one value other than a text list is a value of its own, so
  // that it does not read back as that one value.
  if (type == QMetaType::QStringList || (type == QMetaType::QVariantList && value.toList().size() != 1))
    AppendList(value.toList(), text);
  else
    AppendEscapedString(ValueText(value), text);
}

// A section's line: the keys outside any group go under "[General]", and a
// group named "General" (in any case) is written so that it is not read as
// them.
QByteArray SectionLine(const QString& section) {
  QByteArray name;
  AppendEscapedKey(section, name);
  if (name.isEmpty()) return "[General]\n";
  if (name.compare("general", Qt::CaseInsensitive) == 0) return "[%General]\n";
  return '[' + name + "]\n";
}

// Leaves every group that `settings` is in for as long as it lives, and
// enters them again when it goes.
class AtTheTop {
 public:
  explicit AtTheTop(QSettings& settings) : settings_(settings) {
    while (!settings_.group().isEmpty()) {
      entered_.push_back(settings_.group());
      settings_.endGroup();
    }
  }
  ~AtTheTop() {
    QString outer;
    for (auto group = entered_.rbegin(); group != entered_.rend(); ++group) {
      settings_.beginGroup(outer.isEmpty() ? *group : group->mid(outer.size() + 1));
      outer = *group;
    }
  }
  AtTheTop(const AtTheTop&) = delete;
  AtTheTop& operator=(const AtTheTop&) = delete;

 private:
  QSettings& settings_;
  std::vector<QString> entered_;  // the innermost first
};

}  // namespace

QByteArray IniText(QSettings& settings) {
  const AtTheTop top(settings);
  std::vector<QString> sections;  // in the order of their first key
  std::map<QString, std::vector<QString>> keysOf;
  for (const QString& key : settings.allKeys()) {
    const qsizetype slash = key.indexOf(u'/');
    const QString section = slash < 0 ? QString() : key.left(slash);
    auto& keys = keysOf[section];
    if (keys.empty()) sections.push_back(section);
    keys.push_back(key);
  }
  QByteArray text;
  for (const QString& section : sections) {
    if (!text.isEmpty()) text += '\n';
    text += SectionLine(section);
    for (const QString& key : keysOf[section]) {
      AppendEscapedKey(section.isEmpty() ? key : key.mid(section.size() + 1), text);
      text += '=';
      AppendValue(settings.value(key), text);
      text += '\n';
    }
  }
  return text;
}

}  // namespace vyioSettingsFiles

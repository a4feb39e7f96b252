// The text a settings write puts in place, made from the values a QSettings
// holds: for each kind of value (texts that need escapes or quotes, numbers,
// lists, byte arrays, values QSettings marks with '@') and of key (outside
// any group, in a group named "General", characters to escape, nested
// groups), the text is the one QSettings itself writes, and reads back as
// the values it was made of.

#include "testsupport/testenv.h"
#include "vycommon/settingsinitext.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QStringList>
#include <QTime>
#include <gtest/gtest.h>

#include <vector>

// Named, as the files of a unity build share their anonymous namespace.
namespace settingsinitexttest {

struct Value {
  const char* what;
  QString key;
  QVariant value;
};

const std::vector<Value>& Values() {
  static const std::vector<Value> values = {
      {"a text", QStringLiteral("texts/plain"), QStringLiteral("a text")},
      {"an empty text", QStringLiteral("texts/empty"), QString(QLatin1String(""))},
      {"separators, in quotes", QStringLiteral("texts/separators"), QStringLiteral("a, b; c = d")},
      {"blanks at the ends", QStringLiteral("texts/blanks"), QStringLiteral(" a ")},
      {"quotes and backslashes", QStringLiteral("texts/quotes"), QStringLiteral("\"q\" a\\b")},
      {"control characters, a hex digit after one", QStringLiteral("texts/control"),
       QStringLiteral("a\x01" "f\n\t\r\a\b\f\v")},
      {"a nul", QStringLiteral("texts/nul"), QString(QChar(0)) + QStringLiteral("a")},
      {"a leading @", QStringLiteral("texts/at"), QStringLiteral("@Variant(x)")},
      {"characters beyond ASCII", QStringLiteral("texts/unicode"), QString::fromUtf8("\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \x7f")},
      {"a number", QStringLiteral("numbers/int"), 42},
      {"a short", QStringLiteral("numbers/short"), QVariant::fromValue(short(-3))},
      {"a truth value", QStringLiteral("numbers/bool"), true},
      {"a fraction", QStringLiteral("numbers/double"), 0.1},
      {"a long number", QStringLiteral("numbers/long"), qlonglong(1) << 40},
      {"a list of texts", QStringLiteral("lists/texts"),
       QStringList{QStringLiteral("a"), QStringLiteral("b,c"), QStringLiteral(" d "), QStringLiteral("@e")}},
      {"an empty list", QStringLiteral("lists/empty"), QStringList{}},
      {"a list of one text", QStringLiteral("lists/one"), QStringList{QStringLiteral("solo")}},
      {"a list of one value", QStringLiteral("lists/onevalue"), QVariantList{1}},
      {"a list of values", QStringLiteral("lists/values"), QVariantList{1, QStringLiteral("x")}},
      {"bytes", QStringLiteral("marked/bytes"), QByteArray("\0\x01 \xff\x80z", 6)},
      {"a date and time", QStringLiteral("marked/datetime"), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5))},
      {"a date", QStringLiteral("marked/date"), QDate(2020, 1, 2)},
      {"a rectangle", QStringLiteral("marked/rect"), QRect(1, 2, 3, 4)},
      {"a size", QStringLiteral("marked/size"), QSize(1, 2)},
      {"a point", QStringLiteral("marked/point"), QPoint(1, 2)},
      {"no value", QStringLiteral("marked/none"), QVariant()},
      {"a key outside any group", QStringLiteral("top"), QStringLiteral("t")},
      {"a group named General", QStringLiteral("General/x"), QStringLiteral("g")},
      {"a key and a group to escape", QString::fromUtf8("\xc3\xbc ~\xe2\x82\xac/x y"), QStringLiteral("v")},
      {"a nested group", QStringLiteral("outer/inner/key"), 2.5},
  };
  return values;
}

QString NewFile() { return QDir(vytest::MakeTestFolder(QStringLiteral("ini"))).filePath(QStringLiteral("settings.ini")); }

QByteArray ContentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text QSettings itself writes of `values`.
QByteArray WrittenByQSettings(const std::vector<Value>& values) {
  const QString path = NewFile();
  {
    QSettings written(path, QSettings::IniFormat);
    for (const Value& value : values) written.setValue(value.key, value.value);
  }
  return ContentOf(path);
}

// The text made of the values of a QSettings that holds `values` unwritten.
QByteArray MadeOf(const std::vector<Value>& values) {
  QSettings held(NewFile(), QSettings::IniFormat);
  for (const Value& value : values) held.setValue(value.key, value.value);
  return vyioSettingsFiles::IniText(held);
}

// The values QSettings reads from `text`, by key.
std::map<QString, QVariant> ReadBack(const QByteArray& text) {
  const QString path = NewFile();
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return {};
  file.close();
  QSettings read(path, QSettings::IniFormat);
  std::map<QString, QVariant> values;
  for (const QString& key : read.allKeys()) values[key] = read.value(key);
  return values;
}

TEST(SettingsIniText, EachValueIsWrittenAsQSettingsWritesIt) {
  for (const Value& value : Values()) {
    SCOPED_TRACE(value.what);
    EXPECT_EQ(MadeOf({value}), WrittenByQSettings({value}));
  }
}

// All of them in one text, made while groups are entered: read back, they
// are the values QSettings reads of its own text, and the groups are
// entered again.
TEST(SettingsIniText, ATextOfEveryKindOfValueReadsBackAsThoseValues) {
  const std::map<QString, QVariant> expected = ReadBack(WrittenByQSettings(Values()));
  ASSERT_EQ(expected.size(), Values().size());
  QSettings held(NewFile(), QSettings::IniFormat);
  for (const Value& value : Values()) held.setValue(value.key, value.value);
  held.beginGroup(QStringLiteral("outer"));
  held.beginGroup(QStringLiteral("a/b"));
  const std::map<QString, QVariant> read = ReadBack(vyioSettingsFiles::IniText(held));
  EXPECT_EQ(held.group(), QStringLiteral("outer/a/b"));
  held.endGroup();
  EXPECT_EQ(held.group(), QStringLiteral("outer"));
  for (const auto& [key, value] : expected) {
    const auto found = read.find(key);
    ASSERT_NE(found, read.end()) << key.toStdString() << " lost";
    EXPECT_EQ(found->second, value) << key.toStdString();
  }
  EXPECT_EQ(read.size(), expected.size());
}

}  // namespace settingsinitexttest

// A settings file's settings are read out of the bytes read, in memory:
// every kind of text (what QSettings writes, comments, quotes, lists, lines
// that go on, sections named General, a byte-order mark, keys twice, lines
// that are not settings) reads as QSettings reads it from a file, the same
// values and the same format error; texts of one size read one after
// another each find their own; and a read (and a write) makes nothing in
// any folder, the temporary folder included.

#include "testsupport/ordinaryusers.h"
#include "testsupport/testenv.h"
#include "vycommon/settingsfiles.h"

#include <QDir>
#include <QFile>
#include <QRect>
#include <QSettings>
#include <QStringList>
#include <gtest/gtest.h>

#include <map>

using vytest::OrdinaryUser;

// Named, as the files of a unity build share their anonymous namespace.
namespace settingsinireadtest {

QString FileHolding(const QByteArray& text) {
  const QString path = QDir(vytest::MakeTestFolder(QStringLiteral("ini"))).filePath(QStringLiteral("vysuite.ini"));
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(text);
  return path;
}

// The text QSettings writes of values of every kind.
QByteArray WrittenByQSettings() {
  const QString path = FileHolding({});
  {
    QSettings written(path, QSettings::IniFormat);
    written.setValue(QStringLiteral("top"), QStringLiteral("t"));
    written.setValue(QStringLiteral("General/x"), QStringLiteral("g"));
    written.setValue(QStringLiteral("texts/quoted"), QStringLiteral(" a, b; c = \"d\"\\ \t\x01" "f "));
    written.setValue(QStringLiteral("texts/unicode"), QString::fromUtf8("\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"));
    written.setValue(QStringLiteral("lists/texts"), QStringList{QStringLiteral("a"), QStringLiteral("b,c")});
    written.setValue(QStringLiteral("lists/values"), QVariantList{1, QStringLiteral("x")});
    written.setValue(QStringLiteral("marked/bytes"), QByteArray("\0\x01 \xff", 4));
    written.setValue(QStringLiteral("marked/rect"), QRect(1, 2, 3, 4));
    written.setValue(QString::fromUtf8("\xc3\xbc ~/x y"), 2.5);
  }
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Read {
  std::map<QString, QVariant> values;
  QSettings::Status status = QSettings::NoError;
};

Read AsQSettingsReadsIt(const QString& path) {
  const QSettings settings(path, QSettings::IniFormat);
  Read read;
  for (const QString& key : settings.allKeys()) read.values[key] = settings.value(key);
  read.status = settings.status();
  return read;
}

Read AsTheLayerReadsIt(const QString& path) {
  QString why;
  const auto file = vyioSettingsFiles::Open(path, vyioSettingsFiles::Use::Read, &why);
  EXPECT_TRUE(file) << why.toStdString();
  Read read;
  if (!file) return read;
  for (const QString& key : file->allKeys()) read.values[key] = file->value(key);
  read.status = file->status();
  return read;
}

TEST(SettingsIniRead, EachTextReadsAsQSettingsReadsItFromAFile) {
  const struct {
    const char* what;
    QByteArray text;
  } kTexts[] = {
      {"what QSettings writes", WrittenByQSettings()},
      {"blanks and a comment after a value", "[a]\n k = spaced value ; comment\nq=\" kept \"\n"},
      {"comment lines, General and %General", "; a comment\n[General]\ntop=1\n[%General]\nx=2\n[general]\ny=3\n"},
      {"lists", "[s]\nlist=a, \"b,c\" , d\nempty=,\n"},
      {"a line that goes on", "[s]\nlong=first\\\nsecond\nnext=1\n"},
      {"escapes", "[s]\ne=\\x41\\101\\n\\t\\q\\\"\n"},
      {"a byte-order mark", "\xef\xbb\xbf[bom]\nk=v\n"},
      {"a key twice, a section twice", "[s]\nk=1\n[t]\nj=0\n[s]\nk=2\n"},
      {"keys escaped", "[s%20t]\n%U00E9=x\nsub\\key=y\nCase=1\ncase=2\n"},
      {"lines ended with CR LF", "[s]\r\nk=crlf\r\n\r\nj=2\r\n"},
      {"a line that is not a setting", "[s]\nnot a setting\nk=v\n"},
      {"a section never closed", "[unclosed\nk=v\n"},
      {"no text", ""},
  };
  for (const auto& text : kTexts) {
    SCOPED_TRACE(text.what);
    const QString path = FileHolding(text.text);
    const Read expected = AsQSettingsReadsIt(path);
    const Read read = AsTheLayerReadsIt(path);
    EXPECT_EQ(read.status, expected.status);
    EXPECT_EQ(read.values.size(), expected.values.size());
    for (const auto& [key, value] : expected.values) {
      const auto found = read.values.find(key);
      ASSERT_NE(found, read.values.end()) << key.toStdString() << " lost";
      EXPECT_EQ(found->second, value) << key.toStdString();
    }
  }
}

// Texts of the same size read one after another, as fast as they can be:
// each read finds its own text's settings, never what an earlier read found.
TEST(SettingsIniRead, TextsOfOneSizeReadOneAfterAnotherEachFindTheirOwn) {
  const QString first = FileHolding("[s]\nk=first\n");
  const QString other = FileHolding("[s]\nk=other\n");
  for (int round = 0; round < 20; ++round) {
    EXPECT_EQ(AsTheLayerReadsIt(first).values[QStringLiteral("s/k")].toString(), QStringLiteral("first"));
    EXPECT_EQ(AsTheLayerReadsIt(other).values[QStringLiteral("s/k")].toString(), QStringLiteral("other"));
  }
}

QStringList NamesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The member reads the settings file the test names, and writes it, with
// the temporary folder the test names: nothing is made there, and the read
// makes nothing beside the settings file.
VYTEST_ACT(ReadsAndWritesMakingNothingInAnyFolder) {
  ::umask(002);
  const QString temp = vytest::ActValue("temp");
  qputenv("TMPDIR", QFile::encodeName(temp));
  const QString path = vytest::ActValue("path");
  const QString folder = QFileInfo(path).path();
  const QStringList before = NamesIn(folder);
  for (int read = 0; read < 3; ++read) {
    const auto file = vyioSettingsFiles::Open(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->value(QStringLiteral("s/k")), QStringLiteral("v"));
  }
  EXPECT_EQ(NamesIn(folder), before);
  {
    const auto file = vyioSettingsFiles::Open(path, vyioSettingsFiles::Use::Write);
    ASSERT_TRUE(file);
    file->setValue(QStringLiteral("s/j"), QStringLiteral("w"));
    EXPECT_TRUE(file->Save()) << file->Failure().toStdString();
  }
  EXPECT_EQ(NamesIn(temp), QStringList());
}

TEST(SettingsIniRead, AReadMakesNothingInAnyFolder) {
  if (!vytest::CanActAs(OrdinaryUser::First)) GTEST_SKIP() << "an ordinary user is needed: run as the superuser";
  const QString temp = vytest::MakeSharedTestFolder(QStringLiteral("temp"));
  ASSERT_EQ(::chmod(QFile::encodeName(temp).constData(), 01777), 0);
  const QString company = vytest::MakeSharedTestFolder(QStringLiteral("company"));
  const QString path = QDir(company).filePath(QStringLiteral("vysuite.ini"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("[s]\nk=v\n") > 0);
  file.close();
  ASSERT_TRUE(vytest::GiveTo(OrdinaryUser::First, path));
  EXPECT_TRUE(vytest::PassesAs(OrdinaryUser::First, "ReadsAndWritesMakingNothingInAnyFolder",
                               {{"temp", temp}, {"path", path}}));
}

}  // namespace settingsinireadtest

// A settings file's settings are read out of the bytes read, in memory:
// every kind of text (what QSettings writes, comments, quotes, lists, lines
// that go on, sections named General, a byte-order mark, keys twice, lines
// that are not settings) reads as QSettings reads it from a file, the same
// values and the same format error; texts of one size read one after
// another each find their own; a read (and a write) makes nothing in any
// folder, the temporary folder included; and a read, a write and a save
// look at no name of any file system but the settings file's own and those
// of its folder that a write uses.

#include "testsupport/ordinaryusers.h"
#include "testsupport/testenv.h"
#include "vycommon/settingsfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <unistd.h>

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

// The member reads the settings file the test names, and writes a key to
// it, between two looks at the marks the test names (which bound the part
// of the run's trace that the test looks at).
VYTEST_ACT(ReadsAndWritesBetweenTheMarks) {
  ::umask(002);
  const QString path = vytest::ActValue("path");
  (void)::access(QFile::encodeName(vytest::ActValue("begin")).constData(), F_OK);
  {
    const auto read = vyioSettingsFiles::Open(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->value(QStringLiteral("s/k")), QStringLiteral("v"));
    const auto file = vyioSettingsFiles::Open(path, vyioSettingsFiles::Use::Write);
    ASSERT_TRUE(file);
    file->setValue(QStringLiteral("s/j"), QStringLiteral("w"));
    EXPECT_TRUE(file->Save()) << file->Failure().toStdString();
  }
  (void)::access(QFile::encodeName(vytest::ActValue("end")).constData(), F_OK);
}

// Each call on a name that a read, a write and a save make names the
// company's folder (the settings file, its lock file, the new file renamed
// over it), or the file in the program's memory that the text read is
// worked on in (whose time the C library tells by the system's time zone):
// nothing else, no name that no file has included.
TEST(SettingsIniRead, AReadAndAWriteLookAtNoNameButTheSettingsFilesOwn) {
  const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
  if (strace.isEmpty()) GTEST_SKIP() << "strace is not installed: the calls cannot be seen";
  if (QProcess::execute(strace, {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("true")}) != 0)
    GTEST_SKIP() << "strace cannot trace here (no ptrace): the calls cannot be seen";
  const QString company = vytest::MakeTestFolder(QStringLiteral("company"));
  const QString path = QDir(company).filePath(QStringLiteral("vysuite.ini"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("[s]\nk=v\n") > 0);
  file.close();
  const QDir aside(vytest::MakeTestFolder(QStringLiteral("trace")));
  const vytest::ActValues values = {
      {"path", path}, {"begin", aside.filePath(QStringLiteral("begin"))}, {"end", aside.filePath(QStringLiteral("end"))}};
  const vytest::TracedRun run =
      vytest::RunTraced(std::nullopt, "ReadsAndWritesBetweenTheMarks", values,
                        {strace, QStringLiteral("-f"), QStringLiteral("-y"), QStringLiteral("-o"),
                         aside.filePath(QStringLiteral("calls")), QStringLiteral("-e"), QStringLiteral("trace=file")});
  ASSERT_TRUE(run.ended && !run.killed && run.exitCode == 0) << run.output.toStdString();
  QFile calls(aside.filePath(QStringLiteral("calls")));
  ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromLocal8Bit(calls.readAll()).split(u'\n', Qt::SkipEmptyParts);
  const auto marked = [&](const char* mark) {
    return std::find_if(lines.begin(), lines.end(),
                        [&](const QString& line) { return line.contains(values.at(mark)); });
  };
  const auto begin = marked("begin");
  const auto end = marked("end");
  ASSERT_TRUE(begin != lines.end() && end != lines.end());
  const char* const kInMemory[] = {"/proc/self/fd/", "memfd:vysettings", "/etc/localtime", "/zoneinfo/"};
  bool onTheFile = false;
  for (auto line = begin + 1; line != end; ++line) {
    // A call that another thread's cut in two goes on with no name.
    if (line->contains(QLatin1String(" resumed>"))) continue;
    onTheFile = onTheFile || line->contains(path);
    const bool inMemory = std::any_of(std::begin(kInMemory), std::end(kInMemory),
                                      [&](const char* name) { return line->contains(QLatin1String(name)); });
    EXPECT_TRUE(line->contains(company) || inMemory) << line->toStdString();
  }
  EXPECT_TRUE(onTheFile) << "no call on the settings file was seen";
}

}  // namespace settingsinireadtest

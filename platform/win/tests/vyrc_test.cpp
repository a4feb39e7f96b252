/*
 * Runs the built vyrc as a separate process and judges it by its exit code, its error text and the
 * source it generates. Each test passes input texts to runVyrc, which writes them to files, builds
 * the command line, waits for the program to end and collects the results. Rejected input must
 * name the file and line and leave no output, while accepted input must give exact, repeatable
 * code units.
 */
#include "builtprogram.h"
#include "testsupport/testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

namespace {

// The exit code is -1 when the process crashed, and the output is empty when no file could be
// opened.
struct RunResult {
  int exitCode = -1;
  QString errors;
  QByteArray output;
};

// Runs the built vyrc on a strings file and a version file written from the given texts.
RunResult runVyrc(const QByteArray& strings, const QByteArray& version = {}) {
  const QDir folder(vytest::MakeTestFolder(QStringLiteral("vyrc")));
  QStringList arguments;
  const auto write = [&](const QString& name, const QByteArray& text, const QString& option) {
    // A null text leaves out both the file and its option, whereas an empty but non-null text
    // would still be passed.
    if (text.isNull()) return;
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    arguments << option << file.fileName();
  };
  write(QStringLiteral("module.strings"), strings, QStringLiteral("--strings"));
  write(QStringLiteral("module.version"), version, QStringLiteral("--version"));
  const QString output = folder.filePath(QStringLiteral("module_resources.cpp"));
  // A file left by an earlier run would otherwise be taken for the output of a failed one.
  QFile::remove(output);
  arguments << QStringLiteral("--output") << output;

  QProcess process;
  process.start(BuiltProgram(QStringLiteral("vyrc")), arguments);
  EXPECT_TRUE(process.waitForFinished(30000));
  RunResult result{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                   QString::fromUtf8(process.readAllStandardError()), {}};
  QFile generated(output);
  if (generated.open(QIODevice::ReadOnly)) result.output = generated.readAll();
  return result;
}

TEST(Vyrc, RejectsBadInputWithFileAndLine) {
  // Comment and blank lines count towards the reported line number. An empty message matches any
  // wording, so the entry ending in an escaped quote checks only the location.
  const struct {
    QByteArray strings;
    QByteArray version;
    QString where;
    QString message;
  } cases[] = {
      {"1: \"one\"\n// note\n1: \"again\"\n", {}, "module.strings:3:", "duplicate id 1 (first on line 1)"},
      {"1: \"bad \\q escape\"\n", {}, "module.strings:1:", "unknown escape"},
      {"\n1: \"stray \" quote\"\n", {}, "module.strings:2:", "quote"},
      {"1: unquoted\n", {}, "module.strings:1:", "double quotes"},
      {"65536: \"too far\"\n", {}, "module.strings:1:", "bad string id"},
      {"x: \"no id\"\n", {}, "module.strings:1:", "bad string id"},
      {"1: \"ends in \\\"\n", {}, "module.strings:1:", ""},
      {"1: \"fine\"\n2: \"caf\xE9\"\n", {}, "module.strings:2:", "UTF-8"},
      {{}, "FileVersion = 20.3.1\n", "module.version:1:", "a.b.c.d"},
      {{}, "ProductName = A\nColour = blue\n", "module.version:2:", "unknown key"},
      {{}, "Language = english\n", "module.version:1:", "bad language"},
  };
  for (const auto& c : cases) {
    const RunResult result = runVyrc(c.strings, c.version);
    EXPECT_NE(result.exitCode, 0) << c.strings.toStdString() << c.version.toStdString();
    EXPECT_TRUE(result.errors.contains(c.where)) << result.errors.toStdString();
    EXPECT_TRUE(result.errors.contains(c.message)) << result.errors.toStdString();
    EXPECT_TRUE(result.output.isEmpty()) << "no output is written on an error";
  }
}

TEST(Vyrc, WritesExactUnitsDeterministically) {
  // The ids are out of order and one line ends in CRLF. Neither may show in the result, because
  // the reader strips the CR and keeps the ids sorted.
  const QByteArray strings = "// comment\n\n17: \"a\\\\b\"\r\n16: \"\"\n2: \"\xE2\x80\x99\"\n";
  const RunResult first = runVyrc(strings, "FileVersion = 1.2.3.4\n");
  ASSERT_EQ(first.exitCode, 0) << first.errors.toStdString();
  EXPECT_EQ(runVyrc(strings, "FileVersion = 1.2.3.4\n").output, first.output);
  // Block 1: id 2 is U+2019; block 2: id 16 empty, id 17 is a\b.
  EXPECT_TRUE(first.output.contains("0x0000, 0x0000, 0x0001, 0x2019, 0x0000,"));
  // The units are length 0 for id 16, length 3 and the text for id 17, then length 0 for id 18.
  // The run starts the block, so the line break after 12 units does not split it.
  EXPECT_TRUE(first.output.contains("0x0000, 0x0003, 0x0061, 0x005c, 0x0062, 0x0000,"));
  EXPECT_TRUE(first.output.contains("{1, 2, 3, 4}"));
}

TEST(Vyrc, AcceptsEitherInputAlone) {
  EXPECT_EQ(runVyrc("0: \"only strings\"\n").exitCode, 0);
  const RunResult versionOnly = runVyrc({}, "ProductName = Corvell (QZ)\n");
  EXPECT_EQ(versionOnly.exitCode, 0) << versionOnly.errors.toStdString();
  // With no strings the block array still gets one placeholder row, so the count of 0 is what
  // tells readers that it is empty.
  EXPECT_TRUE(versionOnly.output.contains("vyrcBlocks, 0, &vyrcVersion"));
}

}  // namespace

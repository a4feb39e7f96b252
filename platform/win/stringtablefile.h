// Resource files as the build and the tests read them.
//
// A strings file is UTF-8 text, one entry a line:   <id>: "<text>"
// ids 0..65535, each once; inside the quotes \n, \r, \t, \" and \\ are
// escapes, every other character stands for itself.  Blank lines and lines
// starting with // are ignored.
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

using StringTableFile = std::map<unsigned, std::u16string>;

// A malformed resource file, reported as "file:line: message".
struct ResourceFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads a strings file; throws ResourceFileError.
StringTableFile ParseStringTableFile(const QString& path);
// Reads a strings file; nothing (and the reason in *error) when it is malformed.
std::optional<StringTableFile> ReadStringTableFile(const QString& path, QString* error = nullptr);

// The pieces that every resource file reader shares.
[[noreturn]] void FailResourceFile(const QString& file, int line, const QString& message);
// The lines of a UTF-8 text file without line ends; throws ResourceFileError.
QStringList ReadResourceFileLines(const QString& path);
// Blank lines and // comments.
bool IsIgnoredResourceLine(const QString& line);

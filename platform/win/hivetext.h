// Reading the JSON text of a hive file that may be damaged: cut short, with a
// syntax error, with bytes that are not UTF-8 or nested deeper than a hive
// holds.  The reader keeps every member it can read and steps over what it
// cannot, so that a damaged hive loses only the keys and values that were
// really damaged.
#pragma once

#include <QByteArray>
#include <QJsonValue>

// The document of a hive's text; an empty object when nothing can be read.
// Objects and arrays nested deeper than `deepest` levels are read as empty
// ones; a string or member cut short is left out.
QJsonValue ReadTolerantJson(const QByteArray& text, int deepest);

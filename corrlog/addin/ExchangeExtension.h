// Set-up and removal of the suite's mail-client extension for Outlook: its
// client-extension values and its configuration file in Office's add-ins
// folder.  Paths join with "/" here where Windows joins with a backslash.
#pragma once

#include "com/types.h"

#include <QString>

// Office's add-ins folder, ending in "/": the program folder of Word,
// Outlook or Excel (App Paths, the first that opens) followed by the name of
// the add-ins folder of the newest Office version found.  E_FAIL when a key
// or value is missing or empty.
HRESULT OfficeAddinsFolder(QString* folder);

// Writes the extension's values, copies its configuration file from the
// suite's system directory into Office's add-ins folder and points the file
// at the extension beside `addinPath` (the add-in library).  S_OK when the
// extensions key or Office cannot be found (nothing to set up); E_FAIL when
// the suite's system directory is not known.
HRESULT SetupExchangeExtension(const QString& addinPath);

// The configuration file's text pointed at `extensionPath`: the path after
// the first "Path=" (and a quote that opens it) up to the first ".dll" after
// it is replaced; a text without both is returned as it is.
QByteArray PointConfigAt(const QByteArray& config, const QString& extensionPath);

// Takes the extension's value away and writes Outlook's set-up value.
void RemoveExchangeExtensionValues();
// Deletes the configuration file from Office's add-ins folder; E_FAIL when
// the folder cannot be found.
HRESULT RemoveExchangeExtensionConfig();

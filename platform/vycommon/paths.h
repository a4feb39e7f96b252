// Paths of the data folder and its files.
#pragma once

#include <QString>

namespace vyPath {

// The data folder that data files are opened in by code: the one set with
// SetDataFolder, else the folder named by the environment variable
// VY_DATA_ROOT, else "data" in the suite's per-user data folder
// ($XDG_DATA_HOME/Brackwater, see win/userfolders.h).  The
// argument (a company name) is accepted for the suite's callers and unused.
QString DataFolder(const QString& company = QString());
void SetDataFolder(const QString& folder);

// Whether the folder name that VY_DATA_ROOT holds can be used: bytes that
// are not UTF-8 would silently name another folder.  False, with a text
// that says so, when they are not.
bool DataRootIsText(QString* error);
// The same for any name given as bytes (a program argument).
bool IsUtf8Text(const QByteArray& bytes);

// The suite's default data (what a new company starts with): the folder
// set with SetDefaultDataFolder, else the one VY_DEFAULT_DATA names, else
// "defaultdata" in the suite's per-user data folder; or a folder or file in
// it.
QString DefaultData(const QString& name = QString());
void SetDefaultDataFolder(const QString& folder);

// The folder of the company's dictionaries (the data folder), or a file in it.
QString Dictionaries(const QString& name = QString());

// Joins a folder and a name with one separator ("\" and "/" both separate).
QString Join(const QString& folder, const QString& name);

// The path as it exists on disk when only the case of its file name differs
// (data-file names are compared without regard to case, as the suite does);
// the path unchanged when no such file exists.
QString ResolveExisting(const QString& path);

}  // namespace vyPath

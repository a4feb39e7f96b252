// Where the view file is made when the data folder has none: the data
// folder (the data connection's connection string), the name that the name
// file gives the code "qzv", and ".qzv".  Both parts come from outside, so
// the path is made only when it names a file directly inside the data folder
// the view file is opened from: a name with a separator or a "." or ".."
// name, or a connection folder other than the data folder, gives no path.
#pragma once

#include <QString>
#include <optional>

std::optional<QString> MakeViewFilePath(const QString& connectionFolder, const QString& name,
                                        const QString& dataFolder);

// Report design names: the forms that documents print with.  A form is a
// report file in the report folder, named there without its folder.
#pragma once

#include <QString>

class CWnd;

namespace vyPath {
// The report folder: the folder of the file-control definition of "RPT",
// else "reports" in the data folder.
QString Reports();
}  // namespace vyPath

// The file name with the report folder taken off its front (compared
// without regard to case or the kind of separator), cut to `maxLength`
// characters; a name outside the report folder is kept whole.
QString hqmStripReportPathFromFilename(const QString& fileName, int maxLength);
// The design name of a form name: blanks trimmed, separators made the
// platform's own.
QString hqmValidateDesignName(const QString& name);

// Replaces the terminology codes ("<16>", "<616I>") in the texts of a
// dialog's controls (and its title) with the user's terms.
void ccReplaceCustomDescriptions(CWnd* dialog);

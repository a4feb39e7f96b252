// Report design names: the forms that documents print with.  A form is a
// report file in the company's report folder, named there without its
// folder.
#pragma once

#include <QString>

class CWnd;

namespace vyPath {
// The suite's report folder: "reports" in the data folder.
QString Reports();
}  // namespace vyPath

// The company's report folder, where its forms are found: the folder of the
// file-control definition of "RPT" when that folder exists, else the
// suite's report folder.  A definition that names the data folder itself
// (as a code without a folder of its own does) is no report folder.
QString hqmReportPath();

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

// The suite's global files, opened with vyioDataFile::OpenGlobalPrenamed:
// "SDM" ("global.sdm"), the global design file.  Its table 2 "LOGORDER"
// holds the display order of custom-log columns: LCID (log number), LCSEQ
// (place, from 1) and LCNAME (the column's field name); index 0 walks a
// log's rows in order (LCID, LCSEQ, LCNAME), index 2 finds one row by log
// and field name.
#pragma once

// Declares the global files' kinds (once; later calls do nothing).
void vyioDeclareGlobalFiles();

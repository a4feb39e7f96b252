// The dictionary of the document file "QZD": every table that any part of
// the module reads or writes, each with every column that any part names for
// it, and the indexes by the numbers the data sources sort on.  It is
// declared once, here; the record classes bind subsets of these tables and
// never declare a table themselves.
//
// A new document file is made with every table.  A file made by an earlier
// build gains the missing tables, columns and indexes when it is opened,
// keeping its rows, and records the schema version it has reached in its
// header (vyioDictionary::kSchemaHeader), where the data-file upgrade picks
// it up.
#pragma once

#include "vycommon/dictionary.h"

namespace qzdDictionary {

// 1: the earlier build, whose document file held the document contacts
// (table 11) only.  2: the tables up to 25.  3: every table below.
inline constexpr short kEarlierSchemaVersion = 1;
inline constexpr short kSchemaVersion = 3;

// The declaration of the document file with all its tables.
vyioFileDecl FileDecl();
// The tables, in table order.
std::vector<vyioTableDecl> Tables();

// Tables 1 to 17: transmittals, requests for information, submittals,
// document contacts, meeting minutes and drawings.
std::vector<vyioTableDecl> DocumentTables();
// Tables 18 to 25: change events, their details, add-ons and report totals,
// change orders and commitment change orders with their details.
std::vector<vyioTableDecl> ChangeManagementTables();
// Table 26: the correspondence log.
vyioTableDecl CorrespondenceLogTable();

}  // namespace qzdDictionary

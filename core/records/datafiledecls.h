// The declarations of the module's data files: the master file "QZM", whose
// tables are made from its record classes, the document file "QZD", whose
// tables are its dictionary (qzddictionary.h), and the custom-log file
// "QZL", so that a new file is created with them and an older one gets the
// tables declared since.
#pragma once

#include "ccledger/recdata.h"
#include "vycommon/dictionary.h"

// Declares the three kinds (done once when the general library loads).
void qzDeclareDataFiles();

// The column that fits a value: its kind of field, the digits and decimals
// of a number.
vyioColumnDecl qzColumnDeclOf(const QString& id, const vyData& value);

// The declaration of a record class's table: one column per bound value, in
// order, of the kind of field that fits the value; index 0 is the record's
// id columns (unique); further indexes as given.
vyioTableDecl qzTableDecl(const ccRecData& record, const QString& sqlName, std::vector<vyioIndexDecl> indexes = {});

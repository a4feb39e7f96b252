// The declarations of the module's data files: the tables of the master
// file "QZM", the document file "QZD" and the custom-log file "QZL", made
// from the record classes, so that a new file is created with them and an
// older one gets the tables declared since.
#pragma once

#include "ccledger/recdata.h"
#include "vycommon/dictionary.h"

// Declares the three kinds (done once when the general library loads).
void qzDeclareDataFiles();

// The declaration of a record class's table: one column per bound value, in
// order, of the kind of field that fits the value; index 0 is the record's
// id columns (unique); further indexes as given.
vyioTableDecl qzTableDecl(const ccRecData& record, const QString& sqlName, std::vector<vyioIndexDecl> indexes = {});

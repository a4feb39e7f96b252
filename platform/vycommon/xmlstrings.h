// The XML texts that the suite's document manager reads: the indexes a
// document sent to it is filed under, and a named query with its values.
//
//   vyCreateXMLString::WriteXMLForDMSendToDVIndexes({{"CP_DM_TYPE", "Letter"}, {"VY_QZ_DocID", "17"}});
//     <DMSendTo><DVIndex Name="CP_DM_TYPE">Letter</DVIndex><DVIndex Name="VY_QZ_DocID">17</DVIndex></DMSendTo>
//   vyCreateXMLString::WriteXMLForDMQuery("Documents By Job", {{"VY_JC_Job", "101234"}});
//     <DMQuery Name="Documents By Job"><Parameter Name="VY_JC_Job">101234</Parameter></DMQuery>
//
// Names and values are written as data (escaped), never as markup, in the
// order given.
#pragma once

#include <QString>
#include <utility>
#include <vector>

class vyCreateXMLString {
 public:
  using NameValuePairs = std::vector<std::pair<QString, QString>>;

  static QString WriteXMLForDMSendToDVIndexes(const NameValuePairs& indexes);
  static QString WriteXMLForDMQuery(const QString& queryName, const NameValuePairs& parameters);
};

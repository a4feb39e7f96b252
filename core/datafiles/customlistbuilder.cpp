/*
 * Binds the drop-down to the column's index in the data source, or to -1 without a source, and
 * fills its choices only when the node has that column.
 */
#include "core/datafiles/customlistbuilder.h"

#include "vydm/query.h"

CustomListBuilder::CustomListBuilder(CWnd* parent, unsigned int id, const CString& column, vydmDataSource* source,
                                     const vydmQueryNode* node, vydmControlAttribs attribs)
    : vydmCustomListDropdownCtrl(parent, id, attribs, source, source ? source->IndexForColumn(column) : -1),
      m_pParent(parent) {
  if (const vydmQueryColumn* queryColumn = node ? node->Column(column) : nullptr) {
    SetChoices(queryColumn->CustomList());
  }
}

// A drop-down of a document dialog filled from a column's custom list and
// bound to that column of the dialog's data source.
#pragma once

#include "mfc/afxstr.h"
#include "vydm/customlist.h"

class vydmQueryNode;

class CustomListBuilder : public vydmCustomListDropdownCtrl {
 public:
  CustomListBuilder(CWnd* parent, unsigned int id, const CString& column, vydmDataSource* source,
                    const vydmQueryNode* node, vydmControlAttribs attribs);
  CWnd* Parent() const { return m_pParent; }

 private:
  CWnd* m_pParent;
};

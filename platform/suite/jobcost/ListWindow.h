// The job-cost list window: a modal picker over the job-cost data behind
// the lookups' find buttons.  It lists the codes a form may use there (two
// columns: code and description), starts on the code the field holds, and
// answers the code picked (OK or a double click) or nothing (Cancel).
#pragma once

#include "com/atlbase.h"
#include "suite/CostrailLookups.h"
#include "suite/jobcostdata/store.h"
#include "suite/registration.h"
#include "suite/requireconnection.h"

class CJCListWindow : public CComObjectRootEx<CComSingleThreadModel>,
                      public CComCoClass<CJCListWindow, &Costrail::CLSID_JCListWindow>,
                      public IDispatchImpl<Costrail::IJCListWindow>,
                      public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(Costrail::CLSID_JCListWindow, Costrail::kJCListWindowProgId, "Job Cost List Window")
  VY_COM_INTERFACES(CJCListWindow, VY_COM_ENTRY(Costrail::IJCListWindow),
                    VY_COM_ENTRY2(IDispatch, Costrail::IJCListWindow),
                    VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  HRESULT ExtraList(BSTR job, BSTR* selection) override;
  HRESULT CostCodeList(BSTR job, BSTR extra, long reserved, BSTR* selection) override;
  HRESULT CategoryList(BSTR job, BSTR extra, BSTR costCode, BSTR* selection) override;
  HRESULT CommitmentList(long reserved, BSTR vendor, long openOnly, long reserved2, long committedOnly,
                         BSTR* selection) override;

 private:
  // Shows the rows of a table that hold the criteria and answers the pick.
  HRESULT Pick(const char* table, const vysuite::jc::Criteria& criteria, const QString& codeColumn,
               const QString& title, BSTR* selection);
};

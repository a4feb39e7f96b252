// The record id and the job of a change event: a new job proposes the
// job's next number and is handed on to the details and add-ons.
#include "business/changeevents/ChangeEvent.h"

#include "business/changeevents/PlainAccessors.h"
#include "business/shared/SuppressTotaller.h"
#include "core/suite/qztiming.h"
#include "suite/CostrailLookups.h"

// The id is the key factory's; the totaller, once made, learns it through
// the event's own accessors.
HRESULT CChangeEvent::put_ID(LONG id) {
  StoreDirect("ID", CComVariant(static_cast<LONG>(id)));
  return S_OK;
}

HRESULT CChangeEvent::put_QZJobID(LONG job) {
  qzTiming timing("CChangeEvent::put_QZJobID", __FILE__);
  return RunReported<CChangeEvent, IChangeEvent>("CChangeEvent::put_QZJobID()", [&] {
    const CComVariant value(static_cast<LONG>(job));
    ThrowIfFailed(BeforePropertyPut(CComBSTR(QStringLiteral("QZJobID")), value));
    LONG old = 0;
    ThrowIfFailed(changeevents::StoredValue<changeevents::policies::Long>(*this, "QZJobID", &old));
    StoreDirect("QZJobID", value);
    ThrowIfFailed(PrefillJCJobID());
    {
      // The sets are made now if they were not yet, so that the job reaches
      // every detail and add-on added from here on.
      CSuppressTotaller suspended(Totaller());
      ThrowIfFailed(_LoadChildContainersForNewCE());
    }
    ThrowIfFailed(PrefillNumber(job != old));
    PrefillChildSets("QZJobID", value);
    CComBSTR jcJob;
    ThrowIfFailed(changeevents::StoredValue<changeevents::policies::Text>(*this, "JCJobID", &jcJob));
    PrefillChildSets("JCJobID", CComVariant(jcJob));
    return S_OK;
  });
}

HRESULT CChangeEvent::PrefillJCJobID() {
  LONG job = 0;
  ThrowIfFailed(changeevents::StoredValue<changeevents::policies::Long>(*this, "QZJobID", &job));
  if (job < 1) return S_OK;
  CComPtr<IUnknown> found;
  HRESULT hr = GetJobObject(&found);
  if (FAILED(hr)) return hr;
  CComQIPtr<Costrail::IJCJob> jcJob(found.p);
  if (!jcJob) return S_OK;
  CComBSTR number;
  if (FAILED(hr = jcJob->get_JobID(&number))) return hr;
  StoreDirect("JCJobID", CComVariant(number));
  return Totaller()->SetJCJobID(number);
}

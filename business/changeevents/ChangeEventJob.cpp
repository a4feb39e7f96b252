// The record id and the job of a change event: a new job brings its
// job-cost job, its default add-ons, its next number and its contact, and
// is handed on to the details and add-ons.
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
    const bool changed = job != old;
    ThrowIfFailed(PrefillJCJobID());
    // The same job put again (a grid commits every cell) keeps the details
    // and add-ons entered so far; only another job starts them again.
    if (changed) {
      CSuppressTotaller suspended(Totaller());
      ThrowIfFailed(_LoadChildContainersForNewCE());
      ThrowIfFailed(PrefillAddonsFromJob());
    }
    ThrowIfFailed(PrefillNumber(changed));
    ThrowIfFailed(PrefillToField(changed));
    PrefillChildSets("QZJobID", value);
    CComBSTR jcJob;
    ThrowIfFailed(changeevents::StoredValue<changeevents::policies::Text>(*this, "JCJobID", &jcJob));
    PrefillChildSets("JCJobID", CComVariant(jcJob));
    return UpdateTotals();
  });
}

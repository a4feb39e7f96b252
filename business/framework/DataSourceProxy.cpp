/*
 * Raises the owner's count when a data source is held and lowers it on release, so replacing one
 * source with another leaves the count unchanged.
 */
#include "business/framework/DataSourceProxy.h"

CDataSourceProxy::~CDataSourceProxy() { (void)Release(); }

void CDataSourceProxy::Hold(vyMiddleLayerDataAccess::IDataSource* source) {
  (void)Release();
  if (!source) return;
  source_ = source;
  ++owner_.heldDataSources_;
}

HRESULT CDataSourceProxy::Release() {
  // An empty proxy is not counted, so a second Release, such as the destructor's, must not lower
  // the count again.
  if (!source_) return S_OK;
  VARIANT_BOOL opened = VARIANT_FALSE;
  HRESULT hr = source_->IsOpened(&opened);
  if (SUCCEEDED(hr) && opened == VARIANT_TRUE) hr = source_->Close();
  source_.Release();
  --owner_.heldDataSources_;
  return hr;
}

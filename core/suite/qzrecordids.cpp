#include "core/suite/qzrecordids.h"

#include "com/bstr.h"
#include "com/errorinfo.h"
#include "com/runtime.h"
#include "core/suite/qzsuitekept.h"

namespace {
qzSuiteKept<CComPtr<IKeyFactory>> keptKeyFactory;
}  // namespace

CComPtr<IKeyFactory>& qzRecordIds::m_KeyFactory = keptKeyFactory.Get();

long qzRecordIds::CreateKeyFactory() {
  if (m_KeyFactory) return S_OK;
  return CoCreateInstance(vyKeyFactory::CLSID_KeyFactory, nullptr, CLSCTX_ALL, &m_KeyFactory);
}

void qzRecordIds::DeleteKeyFactory() { m_KeyFactory.Release(); }

long qzRecordIds::GenerateRecordID(short table, vyNum<long>& id, CString name) {
  // A failure's error info is the key factory's own, never one left over.
  SetErrorInfo(0, nullptr);
  HRESULT hr = CreateKeyFactory();
  if (FAILED(hr)) return hr;
  // Both answers count: a key factory left on another table would hand out
  // an id of that table.
  hr = m_KeyFactory->put_TableID(table);
  if (SUCCEEDED(hr)) hr = m_KeyFactory->put_Name(CComBSTR(name));
  long generated = 0;
  if (SUCCEEDED(hr)) hr = m_KeyFactory->GenerateKey(&generated);
  if (FAILED(hr)) return hr;
  id = generated;
  return S_OK;
}

long qzRecordIds::GenerateRecordIDWithoutUI(vyNum<long>& id, CString name, short table) {
  SetErrorInfo(0, nullptr);
  HRESULT hr = CreateKeyFactory();
  if (SUCCEEDED(hr)) hr = m_KeyFactory->DisableUI();
  if (FAILED(hr)) return hr;
  return GenerateRecordID(table, id, name);
}

/*
 * Supplies the real dialogs and object factory behind EntryDetailsHost. ShowEntryDetails calls
 * ChooseOption and CreateEntry as needed and then RunEntryForm, which remembers the job left by OK
 * for the next form run through the same object.
 */
#include "corrlog/view/EntryDetailsWindows.h"

#include "core/suite/qzsuitemanager.h"
#include "corrlog/view/CorrLogEntryDetailsDlg.h"
#include "corrlog/view/DetailOptionDlg.h"
#include "vyDataAccess.h"

EntryDetailsWindows::EntryDetailsWindows(vyTask& task, std::function<void(CCorrLogEntryDetailsDlg*)> formOpen)
    : task_(task), formOpen_(std::move(formOpen)) {}

LoggedEntryOption EntryDetailsWindows::ChooseOption(ICorrLogEntry* entry,
                                                    vyCorrLog::ICorrLogPermissions* permissions, CWnd* parent) {
  CDetailOptionDlg options(entry, permissions, parent);
  // The dialog presets a choice when it opens, so only its result can tell a cancel.
  if (options.DoModal() != IDOK) return LoggedEntryOption::kNone;
  return options.Option();
}

HRESULT EntryDetailsWindows::CreateEntry(CComPtr<ICorrLogEntry>& entry) {
  const CComPtr<IObjectFactory> factory = qzVYOrmoSuiteManager::GetFactory();
  if (!factory) return E_FAIL;
  HRESULT hr = factory->CreateObject(CLSID_CorrLogEntry, IIDOf<ICorrLogEntry>, reinterpret_cast<void**>(&entry));
  if (FAILED(hr)) return hr;
  // The entry makes its data source through the factory manager it is given.
  CComQIPtr<IFactoryManager> manager(factory.p);
  CComQIPtr<vyFactoryManager::IRequireFactoryManager> needs(entry.p);
  if (manager && needs) hr = needs->SetFactoryManager(manager);
  // A caller gets either an entry that has been offered its factory manager or none at all. An
  // entry or factory without the needed interface is no failure.
  if (FAILED(hr)) entry.Release();
  return hr;
}

int EntryDetailsWindows::RunEntryForm(ICorrLogEntry* entry, CWnd* parent, bool viewOnly) {
  CCorrLogEntryDetailsDlg form(entry, parent, task_, viewOnly);
  form.KeepJobShown(jobShown_, jobText_);
  // The form lives on this stack frame, so the listener may use the pointer only until it is told
  // null.
  if (formOpen_) formOpen_(&form);
  const int result = static_cast<int>(form.DoModal());
  if (formOpen_) formOpen_(nullptr);
  // Left with OK, the form wrote the job it shows to the entry.
  LONG job = 0;
  // Zero stands for no remembered job: a cancel or a failed read forgets both the job and its
  // text.
  jobShown_ = result == IDOK && entry && SUCCEEDED(entry->get_JobID(&job)) ? job : 0;
  jobText_ = jobShown_ != 0 ? form.JobTextLeft() : QString();
  return result;
}

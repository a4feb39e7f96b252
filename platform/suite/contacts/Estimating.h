// The Estimating application's stand-in: its estimates are files in the
// "Estimates" folder of the data folder, one per estimate.
#pragma once

#include "com/atlbase.h"
#include "suite/contacts/vyEstimating.h"
#include "suite/registration.h"

#include <QString>
#include <QStringList>

// The estimates of a data folder.
class EstimateStore {
 public:
  explicit EstimateStore(QString dataFolder);

  // Whether Estimating is installed for the data folder.
  bool Installed() const;
  // A name that can name an estimate: not empty, at most 60 characters, no
  // character a file name cannot hold, not starting with a full stop.
  static bool IsValidName(const QString& name);
  bool Exists(const QString& name) const;
  QStringList Names() const;
  // False when the name is taken or the file cannot be written.
  bool Create(const QString& name, const QString& job, const QString& description) const;
  // Copies an estimate file in under a name; false when it cannot be read
  // or written, or the name is taken.
  bool Import(const QString& sourceFile, const QString& name) const;

 private:
  QString FileOf(const QString& name) const;
  bool Write(const QString& name, const QByteArray& content) const;

  QString dataFolder_;
  QString folder_;
};

class CEstimatingInterface
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CEstimatingInterface, &vyEstimating::CLSID_EstimatingInterface>,
      public IDispatchImpl<vyEstimating::IEstimatingInterface, &IIDOf<vyEstimating::IEstimatingInterface>,
                           &vyEstimating::LIBID_vyEstimating> {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyEstimating::CLSID_EstimatingInterface, vyEstimating::kEstimatingInterfaceProgId,
                              "Estimating Interface")
  VY_COM_INTERFACES(CEstimatingInterface,
                    VY_COM_ENTRY(vyEstimating::IEstimatingInterface),
                    VY_COM_ENTRY2(IDispatch, vyEstimating::IEstimatingInterface))

  HRESULT SelectEstimate(BSTR* name, VARIANT_BOOL* selected) override;
  HRESULT CreateEstimate(BSTR name, BSTR job, BSTR description, BSTR* estimate) override;
  HRESULT EstimateExists(BSTR name, VARIANT_BOOL* exists) override;
  HRESULT StartEstimating(BSTR estimate) override;
  HRESULT IsInstalled(VARIANT_BOOL* installed) override;
};

class CEstimateImport
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CEstimateImport, &vyEstimating::CLSID_EstimateImport>,
      public vyEstimating::IEstimateImport {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyEstimating::CLSID_EstimateImport, vyEstimating::kEstimateImportProgId,
                              "Estimate Import")
  VY_COM_INTERFACES(CEstimateImport, VY_COM_ENTRY(vyEstimating::IEstimateImport))

  HRESULT ImportEstimate(BSTR sourceFile, BSTR name, long flags, BSTR* estimate, VARIANT_BOOL* imported) override;
};

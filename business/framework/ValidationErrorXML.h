// The validation-error XML: how a business object that holds other objects
// reports the failures of its parts as one failure of code 105, whose
// description lists every part's failure with the kind and identity of the
// object it came from:
//
//   <ValidationError><FailureList>
//     <Failure CEInstance=".." Entity=".." Instance=".." Code=".." PropertyName=".."
//              PropertyValue=".." Description=".."/> ...
//   </FailureList></ValidationError>
//
// One document gathers the failures of every part it is given, in the order
// given; a part whose own failure is such a document brings its listed
// failures along, so the list stays flat.
#pragma once

#include "com/ptr.h"
#include "core/contacts/xmldocuments.h"
#include "suite/dataaccess/vyValidationFailure.h"

class CValidationErrorXML : public CBaseDoc {
 public:
  CValidationErrorXML();

  // Appends one "Failure" element with the seven attributes in the order of
  // the signature.
  void SetFailureFields(const QString& ceInstance, const QString& entity, const QString& instance, quint32 code,
                        const QString& propertyName, const QString& propertyValue, const QString& description);
  // Appends a failure: the failures a code-105 failure lists (their change
  // event replaced by `ceInstance` unless it is empty), or the failure itself
  // under `ceInstance`.  A null failure adds nothing.
  void AddFailure(const QString& ceInstance, IValidationFailure* failure);
  // Puts the document into `failure` as a code-105 failure: the object held
  // there is reused (its property name and value stay), or a new one is made.
  [[nodiscard]] HRESULT AddValidationFailure(IValidationFailure** failure);
  // Adds the part's failure held in `failure` to the document and replaces it
  // by a new code-105 failure that carries the document.  On failure
  // `failure` stays as it was.
  [[nodiscard]] HRESULT UpdateValidationFailure(const QString& ceInstance, const QString& entity,
                                                const QString& instance, IValidationFailure** failure);
  // The same for a failure held by a smart pointer, whose address operator
  // would let the failure go before it is read.
  [[nodiscard]] HRESULT UpdateValidationFailure(const QString& ceInstance, const QString& entity,
                                                const QString& instance, CComPtr<IValidationFailure>& failure);

  // The failures listed, in order, as (attribute, value) texts.
  struct Failure {
    QString ceInstance, entity, instance, code, propertyName, propertyValue, description;
  };
  Failure FailureAt(int index) const;

 private:
  // Appends the failures that a document text lists, under `ceInstance`
  // when it is not empty.
  void AppendListed(const QString& xml, const QString& ceInstance = QString());
};

// The middle layer's message ids that the business-object framework reports
// with, and the failure code of a contained object's failures.
#pragma once

namespace vyMiddleLayerMessage {

constexpr long kUnexpectedException = 151;     // with E_ABORT: an exception escaped a method body
constexpr long kNullSetOutPointer = 153;       // with E_POINTER: set and container accessors
constexpr long kInvalidArgument = 154;         // with E_INVALIDARG
constexpr long kNullObjectOutPointer = 158;    // with E_POINTER: object, iterator and validity methods
constexpr long kConnectionChangeRefused = 207;  // with E_FAIL
constexpr long kNoRowForKey = 462;             // with E_FAIL: a load found no row
constexpr long kNoFactoryManager = 401;        // with E_INVALIDARG
constexpr long kNoSecurityManager = 403;       // with E_INVALIDARG

// The property rules' messages.
constexpr long kNotText = 602;
constexpr long kTextTooLong = 603;
constexpr long kNotNumeric = 606;
constexpr long kZero = 609;
constexpr long kOutOfRange = 611;

}  // namespace vyMiddleLayerMessage

// The failure codes that the generic property rules write into a failure.
namespace vyValidationCode {

constexpr long kNotText = 2;
constexpr long kTextTooLong = 3;
constexpr long kNotNumeric = 6;
constexpr long kAboveMaximum = 7;
constexpr long kBelowMinimum = 8;
constexpr long kZero = 9;
constexpr long kOutOfRange = 11;  // the range validators' minimum and maximum
// A contained object failed; the description is validation-error XML.
constexpr long kContainedObjectFailure = 105;

}  // namespace vyValidationCode

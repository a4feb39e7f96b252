// The middle layer's message ids that the business-object framework reports
// with, and the failure code of a contained object's failures.
#pragma once

#include "com/types.h"

namespace vyMiddleLayerMessage {

constexpr long kUnexpectedException = 151;     // with E_ABORT: an exception escaped a method body
constexpr long kNullSetOutPointer = 153;       // with E_POINTER: set and container accessors
constexpr long kInvalidArgument = 154;         // with E_INVALIDARG
constexpr long kSinkAlreadyAdvised = 155;      // with E_INVALIDARG
constexpr long kSinkMapFull = 156;             // with E_FAIL
constexpr long kUnknownCookie = 157;           // with E_INVALIDARG
constexpr long kNullObjectOutPointer = 158;    // with E_POINTER: object, iterator and validity methods
constexpr long kMissingDataSourceInterface = 159;  // with E_FAIL
constexpr long kUnsupportedCustomFieldType = 160;  // with E_FAIL
constexpr long kNoPropertyTypeInfo = 208;      // with E_FAIL: the data source gives no type information
constexpr long kDataSourceNotCreated = 209;    // with E_FAIL
constexpr long kEmptyPropertyName = 301;       // with E_INVALIDARG
constexpr long kEmptyPropertyValue = 302;      // with E_INVALIDARG: VT_EMPTY or VT_ERROR
constexpr long kUnknownProperty = 303;         // with E_INVALIDARG
constexpr long kObjectReadOnly = 304;          // with E_FAIL
constexpr long kPropertyNotAccessible = 305;   // with E_FAIL: the access masks share no bit
constexpr long kPropertyReadOnly = 306;        // with E_FAIL
constexpr long kCloneNotCreated = 453;         // with the failure's HRESULT; also an unreadable custom field
constexpr long kNoObjectInitialisation = 454;  // with E_FAIL
constexpr long kCloneNotInitialised = 455;     // with E_FAIL
constexpr long kNeitherNewNorLoaded = 463;
// Sets, containers and iterators.
constexpr long kObjectNotCreated = kCloneNotCreated;         // a member, iterator or object could not be made
constexpr long kObjectNotInitialised = kCloneNotInitialised;  // the factory manager's InitObject failed
constexpr long kNullBookmark = 450;            // with E_INVALIDARG: a null bookmark handed in
constexpr long kNoBookmark = 451;              // with E_FAIL: the iterator holds no bookmark
constexpr long kNoRowNavigation = 452;         // with E_FAIL: no data source (or it cannot navigate)
constexpr long kNotOnBookmarkedRow = 456;      // the cursor did not come to the bookmarked row
constexpr long kRowNotLoaded = 457;            // loading the current row into an object failed
constexpr long kNoResultInterface = 458;       // the new object lacks the interface asked for
constexpr long kIteratorOfAnotherClass = 459;  // with E_FAIL
constexpr long kSetNotInitialized = 624;       // with E_FAIL
constexpr long kBadMemorySetArgument = kUnsupportedCustomFieldType;  // 160: a null argument or a locking mode not 0 or 1
constexpr long kSetHoldsMembersReadOnly = 625;   // with E_FAIL: read-only flag changed on a set with members
constexpr long kSetHoldsMembersCategory = 626;   // with E_FAIL: category changed on a set with members
constexpr long kIteratorOnNoMember = 627;      // with E_FAIL
constexpr long kNoMemberAtPosition = 629;      // with E_FAIL     // with E_FAIL: a save before New or Load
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

// HRESULTs of the persistent objects that carry no message id.
constexpr HRESULT kObjectRowNotFound = static_cast<HRESULT>(0x8044033C);  // the object's row is gone
constexpr HRESULT kConcurrencyConflict = static_cast<HRESULT>(0x80440343);  // the row changed since it was read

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

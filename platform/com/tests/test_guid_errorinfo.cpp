/*
 * Exercises GUID parsing, formatting and creation, the per-thread error object, and the reference
 * counts kept by the smart pointers. The error tests build an object through its writing
 * interface, query it for the reading one, park it on the thread with SetErrorInfo and take it
 * back with GetErrorInfo. Taking it empties the thread's slot, so the order of set and get calls
 * decides each expected result. Error objects also serve as the counted objects in the pointer
 * test.
 */
#include "com/bstr.h"
#include "com/errorinfo.h"
#include "com/ptr.h"
#include "com/types.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

constexpr GUID kSample = MakeGuid("1CF2B120-547D-101B-8E65-08002B2BD119");

TEST(Guid, ParsesTheRegistryFormAndNothingElse) {
  // Braces come as a pair or not at all, and hex digits may be of either case. Several bad entries
  // have the right length: one moves a hyphen (8E6508-002B2BD119), others put '+', 'G' or a blank
  // where a digit belongs, so checking the length alone would let them through.
  const std::pair<const char*, bool> cases[] = {
      {"{1CF2B120-547D-101B-8E65-08002B2BD119}", true},
      {"1CF2B120-547D-101B-8E65-08002B2BD119", true},
      {"{1cf2b120-547d-101b-8e65-08002b2bd119}", true},
      {"{1Cf2B120-547d-101B-8e65-08002B2bD119}", true},
      {"", false},
      {"{}", false},
      {"{1CF2B120-547D-101B-8E65-08002B2BD119", false},
      {"1CF2B120-547D-101B-8E65-08002B2BD119}", false},
      {"(1CF2B120-547D-101B-8E65-08002B2BD119)", false},
      {"{1CF2B120-547D-101B-8E65-08002B2BD11}", false},
      {"{1CF2B120-547D-101B-8E65-08002B2BD1199}", false},
      {"{1CF2B120-547D-101B-8E6508-002B2BD119}", false},
      {"{1CF2B120+547D-101B-8E65-08002B2BD119}", false},
      {"{1CF2B12G-547D-101B-8E65-08002B2BD119}", false},
      {"{1CF2B120-547D-101B-8E65-08002B2BD11 }", false},
      {" {1CF2B120-547D-101B-8E65-08002B2BD119}", false},
      {"{+CF2B120-547D-101B-8E65-08002B2BD119}", false},
  };
  for (const auto& [text, valid] : cases) {
    const auto guid = ParseGuid(QString::fromLatin1(text));
    EXPECT_EQ(guid.has_value(), valid) << text;
    if (guid) {
      EXPECT_EQ(*guid, kSample) << text;
    }
  }
}

TEST(Guid, WritesUpperCaseRegistryForm) {
  EXPECT_EQ(GuidToString(kSample), QStringLiteral("{1CF2B120-547D-101B-8E65-08002B2BD119}"));
  EXPECT_EQ(GuidToString(GUID_NULL), QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
  // Fields with leading zeros show the padding: 0x0e0f must come out as 0E0F, not E0F.
  const GUID mixed = MakeGuid("00ab00cd-0e0f-a0b0-0001-fedcba987654");
  EXPECT_EQ(GuidToString(mixed), QStringLiteral("{00AB00CD-0E0F-A0B0-0001-FEDCBA987654}"));
  EXPECT_EQ(ParseGuid(GuidToString(mixed)), mixed);

  OLECHAR buffer[39];
  // The count includes the terminator: 36 digits and hyphens, two braces and the null make 39.
  // With room for 38 the call writes no shortened text but returns 0.
  ASSERT_EQ(StringFromGUID2(kSample, buffer, 39), 39);
  EXPECT_EQ(QString::fromUtf16(buffer), GuidToString(kSample));
  EXPECT_EQ(StringFromGUID2(kSample, buffer, 38), 0);
  EXPECT_EQ(StringFromGUID2(kSample, nullptr, 39), 0);
}

TEST(Guid, CreatesRandomVersionFourGuids) {
  GUID first, second;
  ASSERT_EQ(CoCreateGuid(&first), S_OK);
  ASSERT_EQ(CoCreateGuid(&second), S_OK);
  EXPECT_NE(first, second);
  for (const GUID& guid : {first, second}) {
    // The top four bits of Data3 hold the version, and the top two bits of Data4[0] are the
    // variant, binary 10. For example, 0x4A06 >> 12 is 4 and 0x8D & 0xC0 is 0x80.
    EXPECT_EQ(guid.Data3 >> 12, 4);
    EXPECT_EQ(guid.Data4[0] & 0xC0, 0x80);
  }
  EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
}

// The help file stays unset, which the round trip below relies on. The checks are EXPECT because
// ASSERT returns without a value and cannot be used in a function that returns one.
CComPtr<IErrorInfo> MakeErrorInfo(const char16_t* description) {
  CComPtr<ICreateErrorInfo> create;
  EXPECT_EQ(CreateErrorInfo(&create), S_OK);
  create->SetGUID(kSample);
  create->SetSource(u"Vy.Source");
  create->SetDescription(description);
  create->SetHelpContext(7);
  CComQIPtr<IErrorInfo> info(create);
  EXPECT_TRUE(info);
  return CComPtr<IErrorInfo>(info.p);
}

TEST(ErrorInfo, OneObjectServesBothInterfaces) {
  CComPtr<ICreateErrorInfo> create;
  ASSERT_EQ(CreateErrorInfo(&create), S_OK);
  CComPtr<IErrorInfo> info;
  ASSERT_EQ(create.QueryInterface(&info), S_OK);
  CComPtr<ICreateErrorInfo> back;
  ASSERT_EQ(info.QueryInterface(&back), S_OK);
  EXPECT_EQ(back.p, create.p);
  EXPECT_TRUE(info.IsEqualObject(create));
  CComPtr<ISupportErrorInfo> other;
  EXPECT_EQ(info.QueryInterface(&other), E_NOINTERFACE);
  EXPECT_EQ(other.p, nullptr);
  EXPECT_EQ(CreateErrorInfo(nullptr), E_POINTER);

  CComBSTR description;
  ASSERT_EQ(info->GetDescription(&description), S_OK);
  EXPECT_EQ(description.m_str, nullptr);  // never set
  // An empty description differs from one never set: it comes back as an allocated BSTR of length
  // zero, not as null.
  ASSERT_EQ(create->SetDescription(u""), S_OK);
  ASSERT_EQ(info->GetDescription(&description), S_OK);
  EXPECT_NE(description.m_str, nullptr);
}

TEST(ErrorInfo, RoundTripsThroughTheThreadAndIsHandedOverOnce) {
  {
    CComPtr<IErrorInfo> info = MakeErrorInfo(u"Something failed");
    ASSERT_EQ(SetErrorInfo(0, info), S_OK);
  }  // the thread keeps the only reference
  CComPtr<IErrorInfo> got;
  ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
  ASSERT_TRUE(got);
  GUID guid;
  ASSERT_EQ(got->GetGUID(&guid), S_OK);
  EXPECT_EQ(guid, kSample);
  CComBSTR source, description, helpFile;
  ASSERT_EQ(got->GetSource(&source), S_OK);
  ASSERT_EQ(got->GetDescription(&description), S_OK);
  ASSERT_EQ(got->GetHelpFile(&helpFile), S_OK);
  EXPECT_EQ(source.ToQString(), QStringLiteral("Vy.Source"));
  EXPECT_EQ(description.ToQString(), QStringLiteral("Something failed"));
  EXPECT_EQ(helpFile.m_str, nullptr);
  DWORD context = 0;
  ASSERT_EQ(got->GetHelpContext(&context), S_OK);
  EXPECT_EQ(context, 7u);

  CComPtr<IErrorInfo> again;
  // The first GetErrorInfo moved the object out of the thread, so a second finds nothing: S_FALSE,
  // and a null pointer.
  EXPECT_EQ(GetErrorInfo(0, &again), S_FALSE);
  EXPECT_EQ(again.p, nullptr);

  ASSERT_EQ(SetErrorInfo(0, got), S_OK);
  ASSERT_EQ(SetErrorInfo(0, nullptr), S_OK);  // clears and releases
  EXPECT_EQ(GetErrorInfo(0, &again), S_FALSE);
  EXPECT_EQ(SetErrorInfo(1, got), E_INVALIDARG);
  EXPECT_EQ(GetErrorInfo(0, nullptr), E_POINTER);
}

TEST(ErrorInfo, EachThreadHasItsOwn) {
  ASSERT_EQ(SetErrorInfo(0, MakeErrorInfo(u"main")), S_OK);
  // Starts as a value the test does not expect, so the check fails if the thread never stores its
  // result.
  HRESULT otherSaw = E_FAIL;
  std::thread other([&] {
    CComPtr<IErrorInfo> none;
    otherSaw = GetErrorInfo(0, &none);
    // Left behind when the thread ends: released then, not leaked.
    SetErrorInfo(0, MakeErrorInfo(u"other"));
  });
  // The join must come before otherSaw is read, as the thread writes it through a reference.
  other.join();
  EXPECT_EQ(otherSaw, S_FALSE);
  CComPtr<IErrorInfo> mine;
  ASSERT_EQ(GetErrorInfo(0, &mine), S_OK);
  CComBSTR description;
  mine->GetDescription(&description);
  EXPECT_EQ(description.ToQString(), QStringLiteral("main"));
}

TEST(ComPtr, CountsReferences) {
  CComPtr<ICreateErrorInfo> create;
  ASSERT_EQ(CreateErrorInfo(&create), S_OK);
  ICreateErrorInfo* raw = create;
  {
    CComPtr<ICreateErrorInfo> copy(create);
    CComPtr<ICreateErrorInfo> moved(std::move(copy));
    EXPECT_EQ(copy.p, nullptr);
    // AddRef returns the new count. The move handed over copy's reference without adding one, so
    // the count was 2 before this call.
    EXPECT_EQ(raw->AddRef(), 3u);  // create, moved, and this call
    raw->Release();
    ICreateErrorInfo* out = nullptr;
    ASSERT_EQ(moved.CopyTo(&out), S_OK);
    CComPtr<ICreateErrorInfo> attached;
    // Attach takes over the reference that CopyTo added, so the count stays at 3. Clearing moved
    // gives 2, and assigning attached to it gives 3 again.
    attached.Attach(out);
    moved = nullptr;
    moved = attached;
    const CComPtr<ICreateErrorInfo>& itself = moved;
    moved = itself;  // assigned to itself, it keeps its one reference
  }
  // Both pointers left in the block have released theirs, so only create's reference remains and
  // this call makes 2.
  EXPECT_EQ(raw->AddRef(), 2u);
  raw->Release();
  CComQIPtr<IErrorInfo> queried(static_cast<IUnknown*>(raw));
  EXPECT_TRUE(queried);
  CComQIPtr<ISupportErrorInfo> missing(static_cast<IUnknown*>(raw));
  EXPECT_FALSE(missing);
  // create and queried hold one each, and this call adds the third; the failed query for missing
  // added none.
  EXPECT_EQ(raw->AddRef(), 3u);
  raw->Release();
}

}  // namespace

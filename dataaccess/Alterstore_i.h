// The change-management data access's COM identities: its type library, its
// application id, and the names its classes are registered under.
#pragma once

#include "com/types.h"

inline constexpr GUID LIBID_Alterstore = MakeGuid("2B363A45-FC1C-4F41-9B77-E665425CF566");
inline constexpr GUID APPID_Alterstore = MakeGuid("5E0F7D21-3C8B-4A96-B1E4-92D6A7C3F058");

// The ProgIDs of the classes: this prefix, the coclass name, and ".1" for the
// versioned form; also the event-log source of the class.
inline constexpr char kChangeManagementPrefix[] = "Brackwater.ChangeManagement.";

// The add-on data source and its bookmark.
inline constexpr CLSID CLSID_AddonDataSource = MakeGuid("B3137C9F-F461-4059-8219-D0131B3F67D4");
inline constexpr CLSID CLSID_AddonBookmark = MakeGuid("693FD7DB-7319-44B8-81F9-056CD65EAA63");

// The change-event data source and its bookmark.
inline constexpr CLSID CLSID_ChangeEventDataSource = MakeGuid("DB18AE7A-CE2E-4E15-B401-DF14D13F32E0");
inline constexpr CLSID CLSID_ChangeEventBookmark = MakeGuid("9A442AD5-282E-4309-954C-1D5CCE9F2F5E");

// The change-event-detail data source and its bookmark.
inline constexpr CLSID CLSID_ChangeEventDetailDataSource = MakeGuid("97AA361C-BBF7-4AAA-8944-4E649B53D95B");
inline constexpr CLSID CLSID_ChangeEventDetailBookmark = MakeGuid("52FFED81-FADF-48F5-8415-49C0E979A1B4");

// The change-order data source and its bookmark.
inline constexpr CLSID CLSID_ChangeOrderDataSource = MakeGuid("8951C281-1C06-4F58-96B1-849EBB8C40CA");
inline constexpr CLSID CLSID_ChangeOrderBookmark = MakeGuid("50B61A63-92E9-4DD1-810D-856CA16E2580");

// The commitment change-order data source and its bookmark.
inline constexpr CLSID CLSID_CommitmentCODataSource = MakeGuid("EE04A2C9-D07E-4637-9F0B-BED247BE607C");
inline constexpr CLSID CLSID_CommitmentCOBookmark = MakeGuid("388A0FF6-8A32-481D-A9D9-6BB2F1D0006C");

// The commitment change-order detail data source and its bookmark.
inline constexpr CLSID CLSID_CommitmentCODetailDataSource = MakeGuid("B6F66E0B-03F5-4066-B022-760E75B8DFDD");
inline constexpr CLSID CLSID_CommitmentCODetailBookmark = MakeGuid("E8C5A573-C0E2-4FC3-92F2-A29BC61A8515");

// The batch data source and the report-totals data source.
inline constexpr CLSID CLSID_BatchDataSource = MakeGuid("70C5ED4D-0800-49B1-B5B5-8FD816B913D1");
inline constexpr CLSID CLSID_ReportTotalsDataSource = MakeGuid("F9C7D3CB-3019-47C0-9E5C-29043E2662D2");

// The pricing-view data source and its bookmark.
inline constexpr CLSID CLSID_CEPricingViewDataSource = MakeGuid("12E88B2A-EFB6-4CCC-A509-66FBFBD9AE75");
inline constexpr CLSID CLSID_CEPricingViewBookmark = MakeGuid("E1F05BCF-1DF2-4911-97FA-9F8C3B47A8A1");

// The correspondence-log entry data source and its bookmark.
inline constexpr CLSID CLSID_CorrLogEntryDataSource = MakeGuid("A1508A62-60AB-4A84-A6E2-FA68AC8FEDE6");
inline constexpr CLSID CLSID_CorrLogEntryBookmark = MakeGuid("986E496F-FB0A-46B7-A19D-B3F16CF1B457");

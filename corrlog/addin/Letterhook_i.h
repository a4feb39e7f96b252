// Letterhook's COM identities: its type library, AppID and classes.
#pragma once

#include "com/types.h"

// The type library id and the AppID are written out again as text in LetterhookScripts.cpp, so a
// change has to be made in both places or the registry will name another id than the code.
inline constexpr GUID LIBID_LetterhookLib = MakeGuid("0CD92997-7E6A-4E0D-B44A-DDB39083915B");
inline constexpr GUID APPID_Letterhook = MakeGuid("7533419B-70B8-4FFA-BE9A-6ED2C760A486");

// The class ids stand again as text in the class table of LetterhookModule.cpp and must match it.
inline constexpr CLSID CLSID_qzAddin = MakeGuid("815EBB88-2A65-4541-A143-CCB41BC5B96C");
inline constexpr CLSID CLSID_qzWordAddin = MakeGuid("64D7FA56-EDC1-4A79-AC37-753F5147A86C");
inline constexpr CLSID CLSID_qzOutlookAddin = MakeGuid("D8B39AE8-2B45-4B86-9693-528FF9CD702C");
inline constexpr CLSID CLSID_qzExcelAddin = MakeGuid("4A5B4736-50BA-437D-9991-25700A13F8B7");
inline constexpr CLSID CLSID_qzCorrLog = MakeGuid("6203773D-CD07-4976-972E-27FB7AD3E783");
inline constexpr CLSID CLSID_qzOutlookExplorer = MakeGuid("55E351A8-1BE1-41B1-B76A-1C29C5EFC37D");
inline constexpr CLSID CLSID_qzOutlookItemSink = MakeGuid("41D8C4F2-EA33-42CB-A8A8-B4A0A6C314CD");
inline constexpr CLSID CLSID_qzOutlookInspectorSink = MakeGuid("77FC8DB6-3CA5-4ADB-8B47-4CD40207DA7C");

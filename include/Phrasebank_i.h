// The string library's COM identities: its type library, its class and the
// class's own interface.
#pragma once

#include "com/unknwn.h"

inline constexpr GUID LIBID_PHRASEBANKLib = MakeGuid("7406A2FC-6993-4A4C-B04F-50E414DDB4F2");
inline constexpr CLSID CLSID_PhrasebankLoader = MakeGuid("7BB007AE-4E3C-48E6-B345-205DEA45E2E3");

// The class's identity; it has no methods of its own, all work goes through
// vyComUtils::ILoadString.
struct IPhrasebankLoader : IUnknown {};
template <> inline constexpr IID IIDOf<IPhrasebankLoader> = MakeGuid("2C03B231-B3C2-42AD-A234-C6544BC6D95F");

inline constexpr char kPhrasebankProgId[] = "Brackwater.Phrasebank.PhrasebankLoader.1";
inline constexpr char kPhrasebankVersionIndependentProgId[] = "Brackwater.Phrasebank.PhrasebankLoader";

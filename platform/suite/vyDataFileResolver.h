// The data-file resolver: where a data file of a given code lives for the
// data connection it was given ("QZM" -> "<data folder>/master.qzm").  Its
// initializer hands the resolver to new objects that ask for it.
#pragma once

#include "suite/vyDataConnection.h"
#include "suite/vyFactoryManager.h"

namespace vyDataFileResolver {

struct IDataFileResolver : IDispatch {
  // The full path of the data file of `code` in the connection's folder
  // (the process's data folder without a connection).  E_INVALIDARG for a
  // code that names no kind of data file.
  virtual HRESULT ResolvePath(BSTR code, BSTR* path) = 0;
  // VARIANT_TRUE when that file exists.
  virtual HRESULT FileExists(BSTR code, VARIANT_BOOL* exists) = 0;
};

struct IDataFileResolverInitializer : IUnknown {
  virtual HRESULT put_Resolver(IDataFileResolver* resolver) = 0;
};

struct IRequireDataFileResolver : IUnknown {
  virtual HRESULT SetDataFileResolver(IDataFileResolver* resolver) = 0;
};

}  // namespace vyDataFileResolver

template <> inline constexpr IID IIDOf<vyDataFileResolver::IDataFileResolver> = MakeGuid("2C30A8EB-8BF6-4488-81D4-B6404CDBC24A");
template <> inline constexpr IID IIDOf<vyDataFileResolver::IDataFileResolverInitializer> = MakeGuid("7F4E7F16-AAA7-4544-800B-72633652A5A6");
template <> inline constexpr IID IIDOf<vyDataFileResolver::IRequireDataFileResolver> = MakeGuid("2491A911-77AA-4C32-A42E-7463409D6C4A");

namespace vyDataFileResolver {
inline constexpr CLSID CLSID_DataFileResolver = MakeGuid("C45AA402-A8D2-4E6F-A96E-BF477611C60D");
inline constexpr CLSID CLSID_DataFileResolverInitializer = MakeGuid("0CF5FC7F-4114-4691-8A26-CB50B4361309");
inline constexpr char kResolverProgId[] = "Brackwater.vyDataFileResolver.DataFileResolver";
inline constexpr char kResolverInitializerProgId[] = "Brackwater.vyDataFileResolver.DataFileResolverInitializer";
}  // namespace vyDataFileResolver

using vyDataFileResolver::IDataFileResolver;

VY_DISPATCH_TABLE(vyDataFileResolver::IDataFileResolver,
                  DispMethod<&vyDataFileResolver::IDataFileResolver::ResolvePath>("ResolvePath", 1),
                  DispMethod<&vyDataFileResolver::IDataFileResolver::FileExists>("FileExists", 2).ResultAs(VT_BOOL))

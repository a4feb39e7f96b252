// The add-ins' per-user settings and the registry places their set-up uses.
#pragma once

// HKCU: the add-ins' own settings (DWORD values).
inline constexpr char kToolbarSettingsKey[] = "Software\\Brackwater\\Corvell\\Correspondence Log\\CLOfficeToolbar";
inline constexpr char kDisableAddinValue[] = "DisableAddin";

// HKLM: Outlook's client extensions.
inline constexpr char kExchangeExtensionsKey[] = "SOFTWARE\\Microsoft\\Exchange\\Client\\Extensions";
inline constexpr char kPostkeelValue[] = "Postkeel";
inline constexpr char kOutlookSetupExtensionValue[] = "Outlook Setup Extension";
inline constexpr char kOutlookSetupExtension[] = "4.0;Outxxx.dll;7;000000000000000;0000000000;OutXXX";

// HKLM: the suite's general settings.
inline constexpr char kSuiteGeneralKey[] = "SOFTWARE\\Brackwater\\General";
inline constexpr char kSystemDirectoryValue[] = "System Directory";

// The mail-client extension's files.
inline constexpr char kPostkeelLibrary[] = "Postkeel.dll";
inline constexpr char kPostkeelConfig[] = "Postkeel.ecf";
inline constexpr char kPostkeelOldConfig[] = "Postkeel_d.ecf";

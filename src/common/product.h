#pragma once
// What every part of the installer agrees on: names, version, registry key.

namespace vornel {

inline constexpr const char* PRODUCT_NAME = "Vornel";
inline constexpr const char* APP_VERSION = "0.1.0";
inline constexpr const char* APP_TAGLINE = "L'atelier pour créer ton metroidvania, sans code.";

inline constexpr const wchar_t* PRODUCT_FOLDER = L"Vornel";
inline constexpr const wchar_t* APP_EXE_NAME = L"Vornel.exe";
inline constexpr const wchar_t* APP_ICO_NAME = L"Vornel.ico";
inline constexpr const wchar_t* UNINSTALLER_NAME = L"D\u00e9sinstaller Vornel.exe";
inline constexpr const wchar_t* SHORTCUT_NAME = L"Vornel.lnk";

inline constexpr const wchar_t* UNINSTALL_KEY = LR"(Software\Microsoft\Windows\CurrentVersion\Uninstall\Vornel)";

}  // namespace vornel

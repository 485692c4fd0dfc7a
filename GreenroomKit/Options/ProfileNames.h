// Every profile value and registry value of the management program, with its
// default: the one list of these names that the program's parts read and
// write. Profile values live under the key
// "HKEY_CURRENT_USER\Software\Morvantis\PuppetVoice GreenroomKit" and are all integers.
#pragma once

inline constexpr const char* kProfileRegistryKey = "Morvantis";

struct ProfileValue {
    const char* section;
    const char* entry;
    int defaultValue;
};

inline constexpr const char* kSectionSettings = "Settings";
inline constexpr const char* kSectionOptions = "Options";
inline constexpr const char* kSectionNumber = "NUMBER";

// Main frame placement; their defaults are the frame's own.
inline constexpr const char* kEntryShowCmd = "Main Frame ShowCmd";
inline constexpr const char* kEntryFrameWidth = "Main Frame Position.Width";
inline constexpr const char* kEntryFrameHeight = "Main Frame Position.Height";
inline constexpr const char* kEntryFrameLeft = "Main Frame Position.Left";
inline constexpr const char* kEntryFrameTop = "Main Frame Position.Top";
// The gallery page (GalleryPageIndex) shown when the frame last closed.
inline constexpr const char* kEntryGalleryPage = "Main Frame Gallery Page";

// Options: left-bar scale 0 is 1.0, 1 is 0.8, 2 is 0.6.
inline constexpr ProfileValue kOptionPercent{kSectionOptions, "OptionPercent", 0};
inline constexpr ProfileValue kOptionConfigShowpath{kSectionOptions, "OptionConfigShowpath", 0};
// Thumbnail size: 0 is 128, 1 is 96, 2 is 64 pixels.
inline constexpr ProfileValue kOptionTnsize{kSectionOptions, "OptionTnsize", 0};
inline constexpr ProfileValue kOptionConfigListmode{kSectionOptions, "OptionConfigListmode", 1};
inline constexpr ProfileValue kOptionConfigAutoarrange{kSectionOptions, "OptionConfigAutoarrange", 1};
inline constexpr ProfileValue kOptionConfigBuilddb{kSectionOptions, "OptionConfigBuilddb", 1};
inline constexpr ProfileValue kOptionDelItem{kSectionOptions, "OptionDelItem", 0};
inline constexpr ProfileValue kOptionDelAskbox{kSectionOptions, "OptionDelAskbox", 1};
// Double-click: 0 preview and open in the studio, 1 file properties, 2 preview only.
inline constexpr ProfileValue kOptionDclkExecstudio{kSectionOptions, "OptionDclkExecstudio", 0};
inline constexpr ProfileValue kOptionTtoCategory{kSectionOptions, "OptionTtoCategory", 1};
inline constexpr ProfileValue kOptionTtoFilesize{kSectionOptions, "OptionTtoFilesize", 1};
inline constexpr ProfileValue kOptionTtoFiletime{kSectionOptions, "OptionTtoFiletime", 1};
inline constexpr ProfileValue kOptionTtoTitle{kSectionOptions, "OptionTtoTitle", 1};
inline constexpr ProfileValue kOptionTtoAuthor{kSectionOptions, "OptionTtoAuthor", 1};
inline constexpr ProfileValue kOptionTtoCompany{kSectionOptions, "OptionTtoCompany", 1};
// View mode 1..5 of the head definition, head animation and project pages.
inline constexpr ProfileValue kOptionHDPListMode{kSectionOptions, "OptionHDPListMode", 1};
inline constexpr ProfileValue kOptionHAPListMode{kSectionOptions, "OptionHAPListMode", 1};
inline constexpr ProfileValue kOptionPVPListMode{kSectionOptions, "OptionPVPListMode", 1};

// Row counts of the gallery's tables.
inline constexpr ProfileValue kNumberHDPTotal{kSectionNumber, "HDPTotal", 0};
inline constexpr ProfileValue kNumberHAPTotal{kSectionNumber, "HAPTotal", 0};
inline constexpr ProfileValue kNumberPVPTotal{kSectionNumber, "PVPTotal", 0};

// Registry values outside the profile. The query's key lies under the
// application's key and is created when missing.
inline constexpr const char* kQueryKeyName = "SQLSetting";
inline constexpr const char* kQueryValueType = "QueryType";
inline constexpr const char* kQueryValueSql = "QuerySQL";
inline constexpr const char* kQueryValueHdpHap = "HDPHAP";
inline constexpr const char* kQueryValuePvpSql = "PVPSQL";
// Under HKEY_LOCAL_MACHINE.
inline constexpr const char* kMachineKeyName = "Software\\Morvantis\\PuppetVoice\\1.0";
inline constexpr const char* kMachineValueUser = "USERNAME";
inline constexpr const char* kMachineValueCompany = "COMPANY";
inline constexpr const char* kMachineValueGalleryPath = "GalleryPath";

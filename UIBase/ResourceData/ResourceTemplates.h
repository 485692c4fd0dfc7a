// The structured resources of the table (dialogs, menus, accelerators,
// toolbars, version values), their binary forms and the checked readers of
// those forms. Texts are UTF-8. A decoder answers false for any record that
// does not fit its bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The kind of a dialog control; Custom controls are named by their class.
enum class DialogControlKind : uint16_t {
    PushButton = 1,
    DefPushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    LeftText,
    CenterText,
    RightText,
    Edit,
    ComboBox,
    ListBox,
    Custom,
};

struct DialogItemTemplate {
    uint32_t id = 0;
    DialogControlKind kind = DialogControlKind::Custom;
    int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    uint32_t style = 0;
    uint32_t exStyle = 0;
    std::string text;
    std::string className;  // Custom controls
};

// Compiled with the extended template's 26-byte header, so the width and
// height in dialog units stand at byte offsets 22 and 24.
struct DialogTemplate {
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    uint16_t pointSize = 8;
    std::string fontFace;
    std::vector<DialogItemTemplate> items;
};

inline constexpr size_t kDialogHeaderSize = 26;
inline constexpr size_t kDialogWidthOffset = 22;
inline constexpr size_t kDialogHeightOffset = 24;

struct MenuItemTemplate {
    enum Kind : uint8_t { Command = 0, Popup = 1, Separator = 2 };
    Kind kind = Command;
    bool grayed = false;
    bool checked = false;
    uint32_t id = 0;
    std::string text;
    std::vector<MenuItemTemplate> children;  // Popup
};

// Accelerator flags and virtual keys, valued as in Windows.
inline constexpr uint16_t FVIRTKEY = 0x01;
inline constexpr uint16_t FSHIFT = 0x04;
inline constexpr uint16_t FCONTROL = 0x08;
inline constexpr uint16_t FALT = 0x10;

struct AcceleratorTemplate {
    uint16_t flags = 0;
    uint16_t key = 0;  // a virtual key with FVIRTKEY, else a character
    uint32_t command = 0;
};

// Laid out as the Windows toolbar resource: version 1, button size, ids
// (0 a separator).
struct ToolBarTemplate {
    uint16_t width = 16;
    uint16_t height = 15;
    std::vector<uint16_t> ids;
};

// Version values by their full key, for example
// "\StringFileInfo\000004b0\FileVersion".
struct VersionValue {
    std::string key;
    std::string value;
};

std::vector<uint8_t> EncodeDialog(const DialogTemplate& dialog);
bool DecodeDialog(std::span<const uint8_t> bytes, DialogTemplate* dialog);

std::vector<uint8_t> EncodeMenu(const std::vector<MenuItemTemplate>& items);
bool DecodeMenu(std::span<const uint8_t> bytes, std::vector<MenuItemTemplate>* items);

std::vector<uint8_t> EncodeAccelerators(const std::vector<AcceleratorTemplate>& table);
bool DecodeAccelerators(std::span<const uint8_t> bytes, std::vector<AcceleratorTemplate>* table);

std::vector<uint8_t> EncodeToolBar(const ToolBarTemplate& toolbar);
bool DecodeToolBar(std::span<const uint8_t> bytes, ToolBarTemplate* toolbar);

std::vector<uint8_t> EncodeVersion(const std::vector<VersionValue>& values);
bool DecodeVersion(std::span<const uint8_t> bytes, std::vector<VersionValue>* values);

// A cursor: hot spot, then the picture file's bytes.
std::vector<uint8_t> EncodeCursor(uint16_t hotX, uint16_t hotY, std::span<const uint8_t> picture);
bool DecodeCursor(std::span<const uint8_t> bytes, uint16_t* hotX, uint16_t* hotY,
                  std::span<const uint8_t>* picture);

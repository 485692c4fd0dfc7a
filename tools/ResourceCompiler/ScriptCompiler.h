// Compiles the resource script into the resource table. The script is written
// in the manner of a Windows resource script:
//
//   #include "ResourceIds.h"        only #define NAME number lines are read
//   STRINGTABLE BEGIN id, "text" ... END
//   id DIALOGEX x, y, cx, cy  STYLE ..  EXSTYLE ..  CAPTION ".."  FONT 8, ".."
//      BEGIN <controls> END          PUSHBUTTON "text", id, x, y, cx, cy [, style [, exstyle]]
//                                    EDITTEXT id, x, y, cx, cy [, style [, exstyle]]
//                                    CONTROL "text", id, "class", style, x, y, cx, cy [, exstyle]
//   id MENU BEGIN POPUP ".." BEGIN MENUITEM "..", id [, GRAYED] | MENUITEM SEPARATOR END END
//   id ACCELERATORS BEGIN "N", id, VIRTKEY, CONTROL | VK_F5, id, VIRTKEY ... END
//   id TOOLBAR width, height BEGIN BUTTON id | SEPARATOR ... END
//   id BITMAP "file"   id ICON "file"   id ANIMATION "file.gif"   id CURSOR "file", hotX, hotY
//   id VERSION BEGIN VALUE "\\StringFileInfo\\000004b0\\FileVersion", "1, 0, 0, 1" ... END
//
// Files are named relative to the script's folder. Values may be combined with '|'.
#pragma once

#include <string>

#include "ResourceTable.h"

// False with a message "file: line N: ..." at the first fault.
bool CompileScript(const std::string& path, ResourceTableWriter* out, std::string* error);

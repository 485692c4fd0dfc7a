// Message boxes by string id or text, with the button and icon flags of
// Windows; the answer is the id of the button pressed (IDOK, IDYES, ...).
#pragma once

#include <QString>

#include "AfxTypes.h"

inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
inline constexpr UINT MB_ICONHAND = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONASTERISK = 0x40;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;

int AfxMessageBox(const QString& text, UINT nType = MB_OK);
// With its own caption; an empty one gives the application's name.
int AfxMessageBox(const QString& text, const QString& caption, UINT nType);
// The text is the resource string; a missing string gives an empty box.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK);

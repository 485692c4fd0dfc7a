/*
 * Blocks in SDL's simple message box, with no parent window, and turns its zero result into true.
 */
#include "MessageBox.h"

#include <SDL.h>

bool ShowMessageBox(const char* text, const char* caption, bool error) {
    const Uint32 kind = error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    return SDL_ShowSimpleMessageBox(kind, caption, text, nullptr) == 0;
}

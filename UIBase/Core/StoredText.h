// Texts that show files and the gallery keep as bytes: UTF-8 as this program
// writes them, or Windows-1252 as the files' other writers do. Bytes that
// are not valid UTF-8 are read as Windows-1252, which gives every byte a
// character, so any stored text can be shown and written back as it came.
#pragma once

#include <QString>
#include <string>
#include <string_view>

enum class StoredTextEncoding { Utf8, Windows1252 };

// UTF-8 when the bytes are valid UTF-8 (plain ASCII among them), else Windows-1252.
StoredTextEncoding StoredTextEncodingOf(std::string_view bytes);

QString DecodeStoredText(std::string_view bytes);

// The text in `encoding`, at most maxBytes bytes and never a character cut
// in two. A text with a character Windows-1252 lacks is written as UTF-8.
std::string EncodeStoredText(const QString& text, StoredTextEncoding encoding, size_t maxBytes);

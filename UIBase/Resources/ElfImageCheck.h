// Whether a file is a whole 64-bit ELF shared object: its program headers,
// every segment the loader maps and its section headers lie within the file. A truncated library
// would otherwise fault when the loader touches the missing pages.
#pragma once

bool IsWholeElfObject(const char* path);

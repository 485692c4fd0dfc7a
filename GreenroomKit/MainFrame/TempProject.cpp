/*
 * Creates the file to claim its name, then closes it, as the caller gets only the path.
 */
#include "TempProject.h"

#include <unistd.h>

#include "ProgramFolder.h"
#include "TempFile.h"

std::string CreateTempProjectFile() {
    char folder[kMaxPath];
    if (!GetTempFolder(folder, sizeof folder)) return {};
    char path[kMaxPath];
    const int fd = CreateUniqueFile(folder, "pvp", ".pvp", path, sizeof path);
    if (fd < 0) return {};
    close(fd);
    return path;
}

/*
 * Opens a file, reads its ELF header and program headers, and tests each range they name against
 * the file's size. The checks run in order and share one flag, so a later step uses only values
 * that earlier ones accepted, and a single exit closes the descriptor.
 */
#include "ElfImageCheck.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "FileIo.h"

bool IsWholeElfObject(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    Elf64_Ehdr header{};
    // The entry size must equal Elf64_Phdr because the headers are read below straight into an
    // array of that type.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              ReadFully(fd, &header, sizeof header) == static_cast<ssize_t>(sizeof header) &&
              std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
              header.e_type == ET_DYN && header.e_phentsize == sizeof(Elf64_Phdr) && header.e_phnum > 0;
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    // Subtracting after the first comparison avoids an offset plus length that could wrap in 64
    // bits.
    if (ok) ok = header.e_phoff <= size && uint64_t{header.e_phnum} * sizeof(Elf64_Phdr) <= size - header.e_phoff;
    // The section headers end the file as the linker writes it; a file cut
    // anywhere loses them.
    if (ok && header.e_shoff != 0)
        ok = header.e_shoff <= size && uint64_t{header.e_shnum} * header.e_shentsize <= size - header.e_shoff;
    std::vector<Elf64_Phdr> segments(ok ? header.e_phnum : 0);
    if (ok) {
        const size_t bytes = segments.size() * sizeof(Elf64_Phdr);
        ok = PreadFully(fd, segments.data(), bytes, header.e_phoff) == static_cast<ssize_t>(bytes);
    }
    for (size_t i = 0; ok && i < segments.size(); ++i) {
        const Elf64_Phdr& p = segments[i];
        // The size in the file is what counts; memory beyond it is zero-filled and has no bytes
        // here.
        if (p.p_type == PT_LOAD || p.p_type == PT_DYNAMIC)
            ok = p.p_offset <= size && p.p_filesz <= size - p.p_offset;
    }
    close(fd);
    return ok;
}

// What tells one state of a file from another: its device and inode, its
// size and its modification time. A program that holds a file's contents
// writes them back only while the file on disk is still the one it read.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

struct FileIdentity {
    bool known = false;  // false: nothing was read, or the file is gone
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};

    bool operator==(const FileIdentity& other) const;
};

FileIdentity IdentityOf(const struct stat& status);
// Of an open file; unknown when it cannot be examined.
FileIdentity IdentityOfFile(int fd);
// Of the file a path names now, following links as an open does.
FileIdentity IdentityOfPath(const char* path);

// A window that keeps the gallery's database pointer, which the gallery
// dialog owns and replaces on a rebuild. The dialog tells each borrower
// before the database object goes and again once it holds a new one, so no
// borrower ever holds a pointer to a deleted database.
#pragma once

class CDaoDatabase;

class GalleryDatabaseBorrower {
public:
    // The database is about to go: forget it.
    virtual void DetachDatabase() = 0;
    // The database held from now on (none possible).
    virtual void AttachDatabase(CDaoDatabase* database) = 0;

protected:
    ~GalleryDatabaseBorrower() = default;
};

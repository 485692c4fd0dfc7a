// The rows of the gallery's tables. HDPRecord (table "HDP") and HAPRecord
// ("HAP") have the 14 fields every table starts with; PVPRecord ("PVP") adds
// the 16 that copy what a project holds of its two packs. Members are named
// after their fields; texts are UTF-8.
//
// Use: construct on the open database, Open with a query of GalleryQuery.h,
// walk with MoveFirst / IsEOF / MoveNext or change with AddNew / Edit,
// member assignments, SetFieldNull and Update, or Delete; close. Every call
// throws CDaoException on failure.
#pragma once

#include <span>
#include <string>

#include "DaoRecordset.h"
#include "GalleryColumns.h"
#include "OleDateTime.h"

class CDaoDatabase;

// The 14 fields shared by the three tables and their one field exchange.
class GalleryRecord : public CDaoRecordset {
public:
    explicit GalleryRecord(CDaoDatabase* database);

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;

    // The 14 columns, in order.
    static std::span<const GalleryColumn<GalleryRecord>> Columns();

    std::string filename;    // with its extension, as the folder listing spells it
    std::string filefolder;  // no trailing '/' ("" for the root)
    double size;             // bytes
    COleDateTime date;       // last modification, local time
    COleDateTime cdate;      // creation, local time
    std::string tpfilepath;  // the thumbnail bitmap; NULL until one is made
    COleDateTime tpdate;     // the thumbnail's modification time
    std::string keyword;     // 128 characters at most, the other texts 255
    std::string comment;
    std::string author;
    std::string title;
    std::string company;
    std::string category;
    short categoryid;  // the info block's id cut to 16 bits
};

class HDPRecord : public GalleryRecord {
public:
    explicit HDPRecord(CDaoDatabase* database) : GalleryRecord(database) {}
    std::string GetDefaultDBName() override { return {}; }
};

class HAPRecord : public GalleryRecord {
public:
    explicit HAPRecord(CDaoDatabase* database) : GalleryRecord(database) {}
    std::string GetDefaultDBName() override { return {}; }
};

class PVPRecord : public GalleryRecord {
public:
    explicit PVPRecord(CDaoDatabase* database);

    std::string GetDefaultDBName() override;
    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;

    // The 16 columns after the shared 14, in order.
    static std::span<const GalleryColumn<PVPRecord>> ProjectColumns();

    std::string hdpname;  // the packs' names inside the project
    std::string hapname;
    std::string hdpkeyword;  // the head definition pack's info block
    std::string hdpcomment;
    std::string hdpauthor;
    std::string hdptitle;
    std::string hdpcompany;
    std::string hdpcategory;
    short hdpcategoryid;
    std::string hapkeyword;  // the head animation pack's info block
    std::string hapcomment;
    std::string hapauthor;
    std::string haptitle;
    std::string hapcompany;
    std::string hapcategory;
    short hapcategoryid;
};

/*
 * Ties the members of the gallery's record classes to their database columns. Two static tables
 * pair each column name and size with a member pointer, and DoFieldExchange hands them to
 * ExchangeColumns. A project row runs the shared table first and its own second, so both classes
 * use one definition of the common fields.
 */
#include "GalleryRecord.h"

#include "DaoDatabase.h"

namespace {

using R = GalleryRecord;
// A new column needs an entry here, a member in the class and a higher m_nFields in the
// constructor.
const GalleryColumn<R> kColumns[] = {
    {"filename", 255, &R::filename},     {"filefolder", 255, &R::filefolder},
    {"size", 8, &R::size},               {"date", 8, &R::date},
    {"cdate", 8, &R::cdate},             {"tpfilepath", 255, &R::tpfilepath},
    {"tpdate", 8, &R::tpdate},           {"keyword", 128, &R::keyword},
    {"comment", 255, &R::comment},       {"author", 255, &R::author},
    {"title", 255, &R::title},           {"company", 255, &R::company},
    {"category", 255, &R::category},     {"categoryid", 2, &R::categoryid},
};

using P = PVPRecord;
// Sizes differ from the shared table in one place: hdpkeyword and hapkeyword take 255, keyword
// only 128.
const GalleryColumn<P> kProjectColumns[] = {
    {"hdpname", 255, &P::hdpname},         {"hapname", 255, &P::hapname},
    {"hdpkeyword", 255, &P::hdpkeyword},   {"hdpcomment", 255, &P::hdpcomment},
    {"hdpauthor", 255, &P::hdpauthor},     {"hdptitle", 255, &P::hdptitle},
    {"hdpcompany", 255, &P::hdpcompany},   {"hdpcategory", 255, &P::hdpcategory},
    {"hdpcategoryid", 2, &P::hdpcategoryid}, {"hapkeyword", 255, &P::hapkeyword},
    {"hapcomment", 255, &P::hapcomment},   {"hapauthor", 255, &P::hapauthor},
    {"haptitle", 255, &P::haptitle},       {"hapcompany", 255, &P::hapcompany},
    {"hapcategory", 255, &P::hapcategory}, {"hapcategoryid", 2, &P::hapcategoryid},
};

}  // namespace

GalleryRecord::GalleryRecord(CDaoDatabase* database)
    : CDaoRecordset(database), size(0.0), categoryid(0) {
    // Must equal the number of entries in kColumns.
    m_nFields = 14;
    m_nDefaultType = dbOpenDynaset;
}

// Never used: every record set is opened with a query of its own.
std::string GalleryRecord::GetDefaultSQL() { return "[BMPINFO]"; }

void GalleryRecord::DoFieldExchange(CDaoFieldExchange& fx) {
    ExchangeColumns(fx, *this, Columns());
}

std::span<const GalleryColumn<GalleryRecord>> GalleryRecord::Columns() { return kColumns; }

PVPRecord::PVPRecord(CDaoDatabase* database)
    : GalleryRecord(database), hdpcategoryid(0), hapcategoryid(0) {
    // Replaces the 14 set by the base constructor: 14 shared columns plus the 16 of
    // kProjectColumns.
    m_nFields = 30;
}

std::string PVPRecord::GetDefaultDBName() { return "FaceVault.mdb"; }

std::string PVPRecord::GetDefaultSQL() { return "[PVP]"; }

void PVPRecord::DoFieldExchange(CDaoFieldExchange& fx) {
    // The base call exchanges only the shared 14, since Columns() is static and not overridden.
    GalleryRecord::DoFieldExchange(fx);
    ExchangeColumns(fx, *this, ProjectColumns());
}

std::span<const GalleryColumn<PVPRecord>> PVPRecord::ProjectColumns() { return kProjectColumns; }

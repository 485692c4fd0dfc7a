/*
 * Gives each of the three list pages its fixed values through one positional initializer, and
 * builds the program's full name that two of them use as their copy question's caption.
 */
#include "GalleryListPages.h"

#include "AfxResources.h"
#include "ProfileNames.h"

namespace {

constexpr UINT kProgramName = 10001;
constexpr UINT kProgramNameTail = 10002;

}  // namespace

// The strings are joined with nothing between them, so a space has to come from one of them.
QString ProgramFullName() { return AfxLoadString(kProgramName) + AfxLoadString(kProgramNameTail); }

// The page's values hold these texts as bare pointers, so they must outlive the page, as literals
// do.
HDPListPage::HDPListPage(CWnd* parent)
    : GalleryListPage({FILETYPE_HDP, IDD_HDP_LIST_PAGE, 1086, 209, kOptionHDPListMode.entry, kNumberHDPTotal.entry,
                       "HDP Files (*.hdp)", ".HDP", ".hdp"},
                      parent) {}

HAPListPage::HAPListPage(CWnd* parent)
    : GalleryListPage({FILETYPE_HAP, IDD_HAP_LIST_PAGE, 1087, 210, kOptionHAPListMode.entry, kNumberHAPTotal.entry,
                       "HAP Files (*.hap)", ".HAP", ".hap"},
                      parent) {}

QString HAPListPage::CopyQuestionCaption() const { return ProgramFullName(); }

PVPListPage::PVPListPage(CWnd* parent)
    : GalleryListPage({FILETYPE_PVP, IDD_PVP_LIST_PAGE, 1088, 211, kOptionPVPListMode.entry, kNumberPVPTotal.entry,
                       "PVP Files (*.pvp)", ".PVP", ".pvp"},
                      parent) {}

QString PVPListPage::CopyQuestionCaption() const { return ProgramFullName(); }

#include "GalleryListPages.h"

#include "ProfileNames.h"

HDPListPage::HDPListPage(CWnd* parent)
    : GalleryListPage({FILETYPE_HDP, IDD_HDP_LIST_PAGE, 1086, 209, kOptionHDPListMode.entry, kNumberHDPTotal.entry},
                      parent) {}

HAPListPage::HAPListPage(CWnd* parent)
    : GalleryListPage({FILETYPE_HAP, IDD_HAP_LIST_PAGE, 1087, 210, kOptionHAPListMode.entry, kNumberHAPTotal.entry},
                      parent) {}

PVPListPage::PVPListPage(CWnd* parent)
    : GalleryListPage({FILETYPE_PVP, IDD_PVP_LIST_PAGE, 1088, 211, kOptionPVPListMode.entry, kNumberPVPTotal.entry},
                      parent) {}

// The options sheet: three pages over the fifteen "Options" values of the
// profile. The caller loads the values, runs the sheet and, on OK, saves
// them; Cancel changes nothing. The sheet has no Apply button.
#pragma once

#include <array>

#include "OptionPages.h"

inline constexpr UINT IDS_OPTIONS_CAPTION = 59524;

class GrmkitOptionDialog : public CPropertySheet {
public:
    explicit GrmkitOptionDialog(UINT nIDCaption = IDS_OPTIONS_CAPTION, CWnd* pParentWnd = nullptr,
                                UINT iSelectPage = 0);

    // From the application's profile with the defaults of ProfileNames.h;
    // nothing without an application object.
    void LoadFromProfile();
    void SaveToProfile();

    GrmkitPrjOption m_prjOption;
    GrmkitDbviewOption m_dbviewOption;
    GrmkitRecordOption m_recordOption;

private:
    std::array<GrmkitOptionPage*, 3> Pages();
};

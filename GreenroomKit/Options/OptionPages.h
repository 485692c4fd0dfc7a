// The three pages of the options sheet. Each holds the values of its
// controls: radio groups as the index of the checked button (0 the first),
// check boxes as 0 or 1. The values go into the controls when a page is made
// and come back on OK; a page that was never shown keeps what it was given.
#pragma once

#include <vector>

#include "ProfileNames.h"
#include "PropertySheet.h"

// One control of a page, the member it exchanges and its profile value.
struct OptionBinding {
    int controlId;
    bool radioGroup;  // the id is the group's first button
    int* member;
    ProfileValue value;
};

// A page that shows a title string of its own on its tab.
class GrmkitOptionPage : public CPropertyPage {
public:
    GrmkitOptionPage(UINT nIDTemplate, UINT nIDTitle);

    virtual std::vector<OptionBinding> Bindings() = 0;

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The index of the checked button in the radio group that starts with
    // control firstId (0 when none is checked), and its reverse.
    int GetRadioIndex(int firstId) const;
    void SetRadioIndex(int firstId, int index);
};

class GrmkitPrjOption : public GrmkitOptionPage {
public:
    static constexpr UINT IDD = 101;
    GrmkitPrjOption();
    std::vector<OptionBinding> Bindings() override;

    int m_nPercent = 0;
    int m_bShowPath = 0;
};

class GrmkitDbviewOption : public GrmkitOptionPage {
public:
    static constexpr UINT IDD = 102;
    GrmkitDbviewOption();
    std::vector<OptionBinding> Bindings() override;

    int m_nTnSize = 0;
    int m_bListMode = 1;
    int m_bAutoArrange = 1;
    int m_bBuildDb = 1;
};

class GrmkitRecordOption : public GrmkitOptionPage {
public:
    static constexpr UINT IDD = 103;
    GrmkitRecordOption();
    std::vector<OptionBinding> Bindings() override;

    int m_nDelItem = 0;
    int m_bDelAskBox = 1;
    int m_nDclkExecStudio = 0;
    int m_bTtoCategory = 1;
    int m_bTtoFileSize = 1;
    int m_bTtoFileTime = 1;
    int m_bTtoTitle = 1;
    int m_bTtoAuthor = 1;
    int m_bTtoCompany = 1;
};

// The two pages of the query dialog and the tab control that holds them.
// Combo items carry their value as item data: the size comparison (0 none,
// 1 equal, 2 less, 3 greater), the date kind (10 any, 11 created, 12
// modified), the operators (0 AND, 1 OR, 2 AND NOT) and the categories (-1
// any, 0 to 5).
#pragma once

#include <QString>

#include "DateTimeCtrl.h"
#include "Dialog.h"
#include "SpinButtonCtrl.h"

class QComboBox;
class QTabBar;

class QueryFilePage : public CDialog {
public:
    static constexpr UINT IDD = 220;
    QueryFilePage() : CDialog(IDD) {}

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void GetNamePattern(QString* pattern) const;
    int GetSizeComparison() const;
    // The edit's number read as atoi does (leading blanks, a sign, digits),
    // but held to the int range instead of overflowing.
    int GetSizeValue() const;
    int GetDateKind() const;
    // "%m/%d/%Y", empty when the picker holds no date.
    QString GetFromDate() const;
    QString GetToDate() const;

    CSpinButtonCtrl m_spin;
    CDateTimeCtrl m_from;
    CDateTimeCtrl m_to;

private:
    void EnableDates();
};

class QueryContentPage : public CDialog {
public:
    static constexpr UINT IDD = 221;
    QueryContentPage() : CDialog(IDD) {}

    BOOL OnInitDialog() override;

    // The field's text into `text`; returns its operator value.
    int GetKeyword(QString* text) const;
    int GetComment(QString* text) const;
    int GetAuthor(QString* text) const;
    int GetTitle(QString* text) const;
    int GetCompany(QString* text) const;
    // The chosen category's text into `name`; returns its value.
    int GetCategory(QString* name) const;
    int GetCategoryOperator() const;

private:
    int Field(int editId, int comboId, QString* text) const;
};

// Shows one of the two pages below its tabs.
class QueryTabCtrl : public CWnd {
public:
    QueryTabCtrl();
    ~QueryTabCtrl() override;

    // Takes over the dialog's tab control `nID`, adds the two tabs and
    // makes both pages inside it; the file page is shown.
    bool Init(UINT nID, CDialog* dialog);

    QueryFilePage* GetFilePage() const;
    QueryContentPage* GetContentPage() const;
    int GetCurrentPage() const { return m_current; }
    static constexpr int kPageCount = 2;

private:
    void ShowPage(int index);

    QueryFilePage* m_filePage;
    QueryContentPage* m_contentPage;
    QTabBar* m_tabs = nullptr;
    int m_current = 0;
};

// The combo's chosen value (item data); `fallback` when nothing is chosen.
int ComboValue(const QComboBox* combo, int fallback);

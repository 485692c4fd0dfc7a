// A tabbed sheet of pages, each page a child dialog template. A page's window
// is made when it is first shown (OnInitDialog, then OnSetActive); OK asks
// the shown page's OnKillActive, then runs OnOK of every page that was made.
#pragma once

#include <QSize>
#include <QString>
#include <vector>

#include "Dialog.h"

class QTabWidget;

class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(UINT nIDTemplate);

    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    void OnOK() override;
    void OnCancel() override;

    // The tab text: the template's caption.
    QString GetCaption() const;
    // The page's template size in pixels; empty without a template.
    QSize GetPageSize() const;
    BOOL CreatePage(QWidget* host);
    bool IsCreated() const { return GetWidget() != nullptr; }
};

class CPropertySheet : public CWnd {
public:
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(const QString& caption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);  // borrowed
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const { return m_pages.at(static_cast<size_t>(index)); }
    int GetActiveIndex() const;
    BOOL SetActivePage(int index);

    // IDOK or IDCANCEL; -1 when a page cannot be made.
    virtual INT_PTR DoModal();

private:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Activate(int index);

    QString m_caption;
    UINT m_startPage;
    std::vector<CPropertyPage*> m_pages;
    QTabWidget* m_tabs = nullptr;
    int m_current = -1;
    bool m_switching = false;
};

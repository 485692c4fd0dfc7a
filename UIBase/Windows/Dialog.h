// A dialog made from a template of the resource library by id, modal
// (DoModal) or modeless (Create). Enter presses the default button (IDOK
// without one), Escape and the close box send IDCANCEL; IDOK and IDCANCEL
// end the dialog through the virtual OnOK and OnCancel.
#pragma once

#include <optional>

#include "ResourceTemplates.h"
#include "Wnd.h"

class QDialog;

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate = 0, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // The dialog's result (the EndDialog value), or -1 when the template
    // cannot be had.
    virtual INT_PTR DoModal();
    // Modeless; shown when the template says WS_VISIBLE. FALSE without a template.
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int nResult);

    // Pixels of a rectangle in this dialog's units.
    QRect MapDialogRect(const QRect& units) const;
    UINT GetTemplateId() const { return m_nIDTemplate; }
    QDialog* GetDialogWidget() const;

protected:
    // Builds the template's window with its controls; FALSE when it is missing.
    BOOL BuildFromTemplate(bool modal);

    UINT m_nIDTemplate;
    std::optional<DialogTemplate> m_template;

private:
    void OnOkCommand() { OnOK(); }
    void OnCancelCommand() { OnCancel(); }

    bool m_modal = false;
    int m_nModalResult = -1;

    DECLARE_MESSAGE_MAP()
};

// The sizing control bar kit: a bar with a gripper (its title) that docks on
// the left of a main window and whose docked size the program sets.
// CSizingControlBarG is the bar with a gripper, CSizingControlBarCF the one
// whose gripper shows the title in the caption font; here all three share
// one dock widget with the title above the client area.
#pragma once

#include <QPointer>
#include <QSize>
#include <QString>

#include "ControlBar.h"

class QDockWidget;

class CSizingControlBar : public CControlBar {
public:
    // A dock widget titled windowName under pParentWnd, docked on the left
    // when the parent is a main window; its client area gets defaultSize.
    // WS_VISIBLE in dwStyle shows it. FALSE when OnCreate refuses (-1).
    BOOL Create(const QString& windowName, CWnd* pParentWnd, QSize defaultSize, BOOL bHasGripper, UINT nID,
                DWORD dwStyle);

    // The client area's size while docked: its width, and the least height,
    // the bar filling the rest of its dock row. The main window moves the
    // bars beside it to make room.
    void SetDockedSize(QSize size);
    QSize GetDockedSize() const;

    QDockWidget* GetDockWidget() const;
    QWidget* GetClientWidget() const;

    void OnUpdateCmdUI(CCmdTarget*, BOOL) override {}

protected:
    // Runs once the bar's windows exist; -1 fails the creation.
    virtual int OnCreate() { return 0; }
    // The client area changed size.
    virtual void OnSize(int, int) {}

private:
    QSize m_dockedSize;
    QPointer<QWidget> m_client;
};

class CSizingControlBarG : public CSizingControlBar {};
class CSizingControlBarCF : public CSizingControlBarG {};

// The program's help window: the pages of a Qt compressed help file (the
// program's "PuppetVoice.chm") with a contents tree, a keyword index and a
// full-text search page beside the page shown. One window serves the whole
// program; asking for help again brings it forward on the page asked for.
// Its help collection lives in a temporary folder that goes with the window.
#pragma once

#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

class QHelpEngine;
class QTabWidget;
class QTextBrowser;

// What the window opens on, numbered as the help commands of the system.
enum class HelpPage { Contents = 1, Index = 2, Search = 3 };

class CHelpViewer : public QWidget {
public:
    // Shows the window for helpFile on `page`; for the search page
    // searchText is put in the query field, where the reader starts the
    // search. A new window opens over the caller's window, inside the
    // screen that holds it. Nothing when the help file cannot be read.
    static CHelpViewer* Display(const QString& helpFile, HelpPage page, const QString& searchText = {},
                                const QWidget* caller = nullptr);
    // Shows the window on the page of a context id (the help file names it
    // by the keyword identifier "context-<id>"; an unknown id leaves the
    // page shown). With a caller the window is one of the caller's, so it
    // can be read while the caller is modal.
    static CHelpViewer* DisplayContext(const QString& helpFile, int context, QWidget* caller = nullptr);
    // The open window, if any; CloseAll deletes it (and its collection).
    static CHelpViewer* Current();
    static void CloseAll();

    ~CHelpViewer() override;

    HelpPage CurrentPage() const;
    QString SearchText() const;
    // True once a search has been started in this window.
    bool SearchStarted() const { return m_searchStarted; }
    QTextBrowser* Browser() const { return m_browser; }
    QHelpEngine* Engine() const { return m_engine; }
    const QString& HelpFile() const { return m_helpFile; }

private:
    CHelpViewer() = default;
    bool Open(const QString& helpFile);
    void PlaceOver(const QWidget* caller);
    void ShowPage(HelpPage page, const QString& searchText);
    void Search();

    QString m_helpFile;
    QTemporaryDir m_collectionDir;
    QHelpEngine* m_engine = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTextBrowser* m_browser = nullptr;
    bool m_searchStarted = false;
    bool m_indexed = false;
};

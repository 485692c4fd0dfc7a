/*
 * Shows a help file in a single program-wide window, which is built on the first request and
 * reused while later requests name the same file. Display is the way in: it opens the file, places
 * a new window, then turns to the page asked for, and DisplayContext goes through it before
 * jumping to a topic. Open must succeed before the other methods run, since it creates the engine,
 * tabs and browser they use without checking. Links from the contents, index and search results
 * all end in the one browser, which reads its pages through the engine.
 */
#include "HelpViewer.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>
#include <QWindow>

namespace {

// Becomes null by itself when the window is deleted, so Display and Current never see a dangling
// pointer.
QPointer<CHelpViewer> g_viewer;

// Pages, pictures and style sheets come out of the help file.
class HelpBrowser : public QTextBrowser {
public:
    HelpBrowser(QHelpEngine* engine, QWidget* parent) : QTextBrowser(parent), engine_(engine) {}

    // QTextBrowser cannot fetch qthelp addresses itself, so these are answered from the engine;
    // other schemes keep the usual loading.
    QVariant loadResource(int type, const QUrl& url) override {
        if (url.scheme() == QLatin1String("qthelp")) return engine_->fileData(url);
        return QTextBrowser::loadResource(type, url);
    }

private:
    QHelpEngine* engine_;
};

}  // namespace

CHelpViewer* CHelpViewer::Display(const QString& helpFile, HelpPage page, const QString& searchText,
                                  const QWidget* caller) {
    const QString path = QFileInfo(helpFile).absoluteFilePath();
    // A window holds one book for its whole life. Paths are compared in absolute form, so a
    // relative and an absolute name of one file match; after CloseAll the pointer is null and the
    // next test builds a new window.
    if (g_viewer && g_viewer->m_helpFile != path) CloseAll();
    if (!g_viewer) {
        auto* viewer = new CHelpViewer;
        // The pointer is set only after a successful Open, so a failed attempt leaves no
        // half-built window to be reused.
        if (!viewer->Open(path)) {
            delete viewer;
            return nullptr;
        }
        viewer->PlaceOver(caller);
        g_viewer = viewer;
    }
    g_viewer->ShowPage(page, searchText);
    return g_viewer;
}

CHelpViewer* CHelpViewer::DisplayContext(const QString& helpFile, int context, QWidget* caller) {
    CHelpViewer* viewer = Display(helpFile, HelpPage::Contents, {}, caller);
    if (!viewer) return nullptr;
    const QList<QHelpLink> pages = viewer->m_engine->documentsForIdentifier(QStringLiteral("context-%1").arg(context));
    if (!pages.isEmpty()) viewer->m_browser->setSource(pages.first().url);
    // A native window handle exists only once a window has been created on screen, so this follows
    // Display, which shows the viewer. If either handle is missing, the viewer stays independent.
    QWindow* owner = caller ? caller->window()->windowHandle() : nullptr;
    if (owner && viewer->windowHandle()) viewer->windowHandle()->setTransientParent(owner);
    return viewer;
}

CHelpViewer* CHelpViewer::Current() {
    return g_viewer;
}

void CHelpViewer::CloseAll() {
    delete g_viewer.data();
}

CHelpViewer::~CHelpViewer() {
    // The engine holds the collection open; it goes before its folder.
    delete m_engine;
}

bool CHelpViewer::Open(const QString& helpFile) {
    if (!QFileInfo(helpFile).isReadable() || !m_collectionDir.isValid()) return false;
    m_helpFile = helpFile;
    m_engine = new QHelpEngine(m_collectionDir.filePath(QStringLiteral("PuppetVoice.qhc")));
    m_engine->setReadOnly(false);  // the collection is ours to fill
    if (!m_engine->setupData() || !m_engine->registerDocumentation(helpFile)) return false;
    // Registering the book changes the collection, so the engine is set up again for the contents
    // and index to include it.
    m_engine->setupData();

    setWindowTitle(QStringLiteral("PuppetVoice GreenroomKit Help"));
    resize(760, 520);
    auto* splitter = new QSplitter(this);
    m_tabs = new QTabWidget(splitter);
    // The tabs must be added in the order of HelpPage, because ShowPage and CurrentPage convert
    // between tab index and page number by one.
    m_tabs->addTab(m_engine->contentWidget(), QStringLiteral("Contents"));
    m_tabs->addTab(m_engine->indexWidget(), QStringLiteral("Index"));
    auto* search = new QWidget;
    auto* searchLayout = new QVBoxLayout(search);
    QHelpSearchEngine* searchEngine = m_engine->searchEngine();
    searchLayout->addWidget(searchEngine->queryWidget());
    searchLayout->addWidget(searchEngine->resultWidget(), 1);
    m_tabs->addTab(search, QStringLiteral("Search"));
    m_browser = new HelpBrowser(m_engine, splitter);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    QObject::connect(m_engine->contentWidget(), &QHelpContentWidget::linkActivated, m_browser,
                     [this](const QUrl& url) { m_browser->setSource(url); });
    QObject::connect(m_engine->indexWidget(), &QHelpIndexWidget::documentActivated, m_browser,
                     [this](const QHelpLink& link, const QString&) { m_browser->setSource(link.url); });
    QObject::connect(searchEngine->resultWidget(), &QHelpSearchResultWidget::requestShowLink, m_browser,
                     [this](const QUrl& url) { m_browser->setSource(url); });
    QObject::connect(searchEngine->queryWidget(), &QHelpSearchQueryWidget::search, this, [this] { Search(); });
    QObject::connect(searchEngine, &QHelpSearchEngine::searchingStarted, this,
                     [this] { m_searchStarted = true; });
    QObject::connect(searchEngine, &QHelpSearchEngine::indexingFinished, this, [this] {
        // Set before the call, otherwise Search would start indexing again instead of searching.
        m_indexed = true;
        Search();
    });

    // The first page of the book until the reader picks another.
    const QStringList namespaces = m_engine->registeredDocumentations();
    if (!namespaces.isEmpty()) {
        const QList<QUrl> files = m_engine->files(namespaces.first(), QString(), QStringLiteral("html"));
        for (const QUrl& url : files) {
            // With several matches the last one stays shown; with none, the first html file is
            // used below.
            if (url.path().endsWith(QLatin1String("/index.html"))) m_browser->setSource(url);
        }
        if (m_browser->source().isEmpty() && !files.isEmpty()) m_browser->setSource(files.first());
    }
    return true;
}

void CHelpViewer::PlaceOver(const QWidget* caller) {
    const QWidget* window = caller ? caller->window() : nullptr;
    const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // The window system's frame is not known before the first show: the
    // caller's frame stands in for it.
    QMargins frame;
    if (window) {
        const QRect outer = window->frameGeometry(), inner = window->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    }
    // The window size excludes the frame, so the frame is taken off the screen's limit here and
    // added back for placing. With 8 pixels at the sides and bottom and 31 on top, 760 by 520
    // takes up 776 by 559.
    resize(size().boundedTo(area.size().shrunkBy(frame)));
    QRect place(QPoint(), size().grownBy(frame));
    place.moveCenter(window ? window->frameGeometry().center() : area.center());
    // On a screen starting at 0 and 1920 wide, a 776 wide window may have its left edge from 0 to
    // 1144; one centred further right is pulled back to 1144.
    place.moveLeft(std::clamp(place.left(), area.left(), area.left() + area.width() - place.width()));
    place.moveTop(std::clamp(place.top(), area.top(), area.top() + area.height() - place.height()));
    move(place.topLeft());
}

void CHelpViewer::ShowPage(HelpPage page, const QString& searchText) {
    m_tabs->setCurrentIndex(static_cast<int>(page) - 1);
    if (page == HelpPage::Search) m_engine->searchEngine()->queryWidget()->setSearchInput(searchText);
    show();
    raise();
    activateWindow();
}

// Runs twice for the first query: once to start indexing, then again from indexingFinished. The
// query field is read only on the second pass, so text edited meanwhile is what gets searched.
void CHelpViewer::Search() {
    QHelpSearchEngine* searchEngine = m_engine->searchEngine();
    // The full-text index is made in the collection's folder on the first
    // search; the search runs once it is there.
    if (!m_indexed) {
        searchEngine->reindexDocumentation();
        return;
    }
    searchEngine->search(searchEngine->queryWidget()->searchInput());
}

HelpPage CHelpViewer::CurrentPage() const {
    return static_cast<HelpPage>(m_tabs->currentIndex() + 1);
}

QString CHelpViewer::SearchText() const {
    return m_engine->searchEngine()->queryWidget()->searchInput();
}

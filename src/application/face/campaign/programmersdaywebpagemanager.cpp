/*
 * Keeps at most one page window behind a guarded pointer: createPage builds it and ties its
 * closing signal to slot_closeWebPage, which empties the pointer so that the next createPage
 * builds a fresh one, while requests made with no window are dropped.
 */
#include "programmersdaywebpagemanager.h"

#include "programmersdaywebpage.h"
#include "windowplacement.h"

ProgrammersDayWebPageManager *ProgrammersDayWebPageManager::instance()
{
    static ProgrammersDayWebPageManager *manager = new ProgrammersDayWebPageManager;
    return manager;
}

ProgrammersDayWebPage *ProgrammersDayWebPageManager::page() const
{
    return m_page.data();
}

ProgrammersDayWebPage *ProgrammersDayWebPageManager::createPage()
{
    if (!m_page) {
        m_page = new ProgrammersDayWebPage(false, nullptr);
        connect(m_page.data(), &ProgrammersDayWebPage::signal_closeWebPage, this,
                &ProgrammersDayWebPageManager::slot_closeWebPage);
    }
    return m_page.data();
}

void ProgrammersDayWebPageManager::setUrl(QString url)
{
    if (m_page)
        m_page->loadUrl(url);
}

void ProgrammersDayWebPageManager::setTitle(QString title)
{
    if (m_page)
        m_page->setTitle(title);
}

void ProgrammersDayWebPageManager::showPage()
{
    if (!m_page)
        return;
    // A new page opens over the main window, within the screen's free area.
    WindowPlacement::centreOnMainWindow(m_page);
    m_page->activateWindow();
    m_page->showNormal();
    m_page->raise();
}

void ProgrammersDayWebPageManager::slot_closeWebPage()
{
    if (!m_page)
        return;
    ProgrammersDayWebPage *closing = m_page.data();
    // Emptied before close(): should the window signal its closing again from inside that call,
    // the slot finds no page and returns instead of closing twice.
    m_page.clear();
    closing->close();
}

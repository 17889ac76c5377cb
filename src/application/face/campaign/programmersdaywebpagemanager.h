#pragma once

#include <QObject>
#include <QPointer>

class ProgrammersDayWebPage;

// The process-wide owner of the one campaign page window: it makes the
// window, gives it its address and title, shows it and forgets it once it
// closed. setUrl, setTitle and showPage need a window: createPage first.
class ProgrammersDayWebPageManager : public QObject
{
    Q_OBJECT

public:
    static ProgrammersDayWebPageManager *instance();

    ProgrammersDayWebPage *page() const;
    // The window, made hidden when there is none.
    ProgrammersDayWebPage *createPage();
    void setUrl(QString url);
    void setTitle(QString title);
    // Activates, shows normal and raises the window.
    void showPage();

public slots:
    void slot_closeWebPage();

private:
    ProgrammersDayWebPageManager() = default;

    // Guarded: a window closed by other means than the manager's slot is
    // gone all the same.
    QPointer<ProgrammersDayWebPage> m_page;
};

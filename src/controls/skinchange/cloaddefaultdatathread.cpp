/*
 * Reads the theme and bubble files in a worker thread and passes the resulting lists to the
 * application context. run() loads the themes and then the bubble packs; each step returns from
 * its own method on failure, so a missing theme file does not stop the bubbles. Each list is
 * completed locally before it is handed over. setDataFolders() writes the folder members without a
 * lock, so it belongs before start().
 */
#include "skinchange/cloaddefaultdatathread.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "records/account/bubblepackdata.h"
#include "records/account/sysuidata.h"
#include "skinchange/bubblepackreader.h"
#include "skinchange/colourthemes.h"
#include "skinchange/skinthemereader.h"

#include <QFile>

namespace {

// The file of the user's language in `folder`: "<stem>_<language><suffix>",
// or "<stem><suffix>" when no language is set.
QString languageFile(const QString &folder, const QString &stem, const QString &suffix)
{
    const QString language = CommonFun::getLanguage();
    // Stem "Bubbles", suffix ".xml" and language "en" give "Bubbles_en.xml" after the folder.
    // Nothing is put between folder and stem, so the folder must end with a slash.
    return folder + stem + (language.isEmpty() ? QString() : QLatin1Char('_') + language) + suffix;
}

bool readFile(const QString &path, QByteArray *bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return true;
}

} // namespace

CLoadDefaultDataThread::CLoadDefaultDataThread(QObject *parent)
    : QThread(parent)
    , m_themeFolder(QStringLiteral(":/MainWindow/Resources/NewThemes/"))
    , m_bubbleFolder(QStringLiteral("Resources/NewBubbles/"))
{
    // The thread object lives in the thread that created it, so this slot runs there once run()
    // has ended, not in the worker.
    connect(this, &QThread::finished, this, &CLoadDefaultDataThread::slot_threadFinished);
}

void CLoadDefaultDataThread::setDataFolders(const QString &themeFolder, const QString &bubbleFolder)
{
    // languageFile() joins the parts without a separator, so a missing slash is added: "themes"
    // becomes "themes/".
    m_themeFolder
        = themeFolder.endsWith(QLatin1Char('/')) ? themeFolder : themeFolder + QLatin1Char('/');
    m_bubbleFolder
        = bubbleFolder.endsWith(QLatin1Char('/')) ? bubbleFolder : bubbleFolder + QLatin1Char('/');
}

void CLoadDefaultDataThread::slot_threadFinished()
{
    deleteLater();
}

void CLoadDefaultDataThread::run()
{
    loadSkinThemes();
    loadBubblePacks();
}

void CLoadDefaultDataThread::loadSkinThemes()
{
    QList<SysUIData> themes = ColourThemes::build();
    QByteArray bytes;
    if (!readFile(languageFile(m_themeFolder, QStringLiteral("SkinTheme"), QStringLiteral(".json")),
                  &bytes))
        return;
    // Not JSON: the colour themes alone.
    SkinThemeReader::readThemes(bytes, themes.first(), &themes);
    // Without an application context the finished list is simply dropped.
    if (AppContext *context = CommonFun::getAppContext())
        context->setSkinList(themes);
}

void CLoadDefaultDataThread::loadBubblePacks()
{
    QByteArray bytes;
    QList<BubblePackData> packs;
    // The parser runs only when the file could be read, and either failure returns before anything
    // is published.
    if (!readFile(languageFile(m_bubbleFolder, QStringLiteral("Bubbles"), QStringLiteral(".xml")),
                  &bytes)
        || !BubblePackReader::readPacks(bytes, &packs))
        return;
    if (AppContext *context = CommonFun::getAppContext())
        context->setBubblePackList(packs);
}

// The chat-message page's context menu (copy, select all, save picture), the
// clipboard, the keys, the picture viewer and the links.
#include "chat/favoritechatmsgdialog.h"

#include "cmenuex.h"
#include "constants/endpointregistry.h"
#include "core/boundedimagereader.h"
#include "core/commonfun.h"
#include "core/maineventprocess.h"
#include "core/pluginids.h"
#include "core/pluginmanager.h"
#include "core/shelllauncher.h"
#include "core/wholefilecommit.h"
#include "errormessage.h"
#include "live/httpliveappoint.h"
#include "log/clogmanger.h"
#include "qcefview/qcefchatview.h"
#include "settings/userconfig.h"
#include "settings/usersettingdata.h"
#include "ui_favoritechatmsgdialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPixmap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextDocument>
#include <QTimer>

namespace {

// Milliseconds between asking the page to copy and slot_processClipboard reading the result. A
// copy that has not reached the clipboard by then is missed, and the slot rewrites whatever was
// there before.
constexpr int kClipboardDelayMs = 50;

// A picture's src as a local path: a file URL decoded, a thumbnail's
// ".256x256" cut off (the full picture instead), percent-decoded when no such
// file exists as written.
QString menuPicturePath(const QString &source)
{
    QString path = source;
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        path = QUrl(path).toLocalFile();
    // Everything from the marker on is dropped, so "/a/p.png.256x256.png" becomes "/a/p.png".
    const int thumbnail = path.indexOf(QLatin1String(".256x256"));
    if (thumbnail >= 0)
        path.truncate(thumbnail);
    // Decoding comes second, so an existing file whose real name contains "%20" keeps that name.
    if (!path.isEmpty() && !QFileInfo::exists(path))
        path = QUrl::fromPercentEncoding(path.toLatin1());
    // An empty path stays empty, because callers test for it as "no picture". A relative one is
    // resolved against the working directory.
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

// Reads the src out of an img tag. The XML parse comes first because it also resolves entities
// such as &amp;; HTML's unclosed tags fail it and fall to the pattern, which takes a double-quoted
// value as written. No match gives an empty string.
QString menuPictureSource(const QString &pictureTag)
{
    QDomDocument document;
    if (document.setContent(pictureTag))
        return document.firstChildElement(QStringLiteral("img")).attribute(QStringLiteral("src"));
    static const QRegularExpression source(QStringLiteral("src\\s*=\\s*\"([^\"]*)\""),
                                           QRegularExpression::CaseInsensitiveOption);
    return source.match(pictureTag).captured(1);
}

// Tells whether path lies in folder once both are canonical, so symbolic links and ".." steps are
// resolved before the text comparison.
bool menuPathInside(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QFileInfo info(path);
    // A file that does not exist has no canonical path: its folder decides.
    const QString canonical = info.exists() ? info.canonicalFilePath()
                                            : QFileInfo(info.absolutePath()).canonicalFilePath()
            + QLatin1Char('/') + info.fileName();
    // A folder that does not exist has an empty canonical path, and without the first test the
    // prefix would shrink to "/" and match any absolute path. The added slash keeps
    // "/u/pictures/x" from counting as inside "/u/pic". A path ending in a slash has no file name
    // and is refused.
    return !root.isEmpty() && !info.fileName().isEmpty()
        && (canonical == root || canonical.startsWith(root + QLatin1Char('/')))
        && info.fileName() != QLatin1String("..");
}

} // namespace

// Must run before the first slot_htmlContextMenu or WebMenuClick, which use these pointers
// unchecked. The menu and its actions are children of the dialog and are deleted with it.
void FavoriteChatMsgDialog::initContextMenu()
{
    m_linkColour = computeLinkColour();
    m_menu = new CMenuEx(this);
    m_menu->setMenuStyle(2);
    m_copyAction = new QAction(tr("copy"), this);
    m_selectAllAction = new QAction(tr("selectAll"), this);
    m_saveAsAction = new QAction(tr("saveas"), this);
    m_menu->addAction(m_copyAction);
    m_menu->addAction(m_selectAllAction);
    m_menu->addAction(m_saveAsAction);
    connect(m_menu, &QMenu::triggered, this, &FavoriteChatMsgDialog::WebMenuClick);
}

void FavoriteChatMsgDialog::connectViewSignals()
{
    QCefChatView *view = ui->webEngineView;
    connect(view, &QCefChatView::signal_selectImage, this,
            &FavoriteChatMsgDialog::slot_selectImage);
    // qOverload picks the two-string form of the signal, which has to match the parameters of
    // slot_showImage.
    connect(view, qOverload<const QString &, const QString &>(&QCefChatView::signal_showImage),
            this, &FavoriteChatMsgDialog::slot_showImage);
    connect(view, &QCefChatView::signal_downloadPic, this,
            &FavoriteChatMsgDialog::slot_downloadPic);
    connect(view, &QCefChatView::signal_onFileOperation, this,
            &FavoriteChatMsgDialog::slot_onFileOperation);
    connect(view, &QCefChatView::signal_onFileCanceled, this,
            &FavoriteChatMsgDialog::slot_onFileCanceled);
    connect(view, &QCefChatView::signal_showHtmlImg, this, &FavoriteChatMsgDialog::showHtmlImg);
    connect(view, &QCefChatView::signal_htmlContextMenu, this,
            &FavoriteChatMsgDialog::slot_htmlContextMenu);
}

void FavoriteChatMsgDialog::slot_scroll(bool) { }

void FavoriteChatMsgDialog::slot_scrollOnTop() { }

// Sets up the menu for what lies under the cursor and stores it in m_picturePath and
// m_selectedHtml for the later choice. Despite its name, strImageUrl is read as an img tag. A
// picture takes precedence over a selection in deciding which actions are enabled.
void FavoriteChatMsgDialog::slot_htmlContextMenu(QString strSequenceId, QString strImageUrl,
                                                 QString strSelectHtml, QString strContent,
                                                 QString strSelectedHtmlStructure,
                                                 QString strMessageID, int nIsSelfSend)
{
    Q_UNUSED(strSequenceId);
    Q_UNUSED(strContent);
    Q_UNUSED(strSelectedHtmlStructure);
    Q_UNUSED(strMessageID);
    Q_UNUSED(nIsSelfSend);
    // The actions outlive each showing of the menu, so they are reset first; otherwise a picture's
    // enabled save action would carry over to the next click on plain text.
    m_copyAction->setEnabled(false);
    m_saveAsAction->setEnabled(false);
    m_selectAllAction->setEnabled(false);
    m_picturePath.clear();
    m_selectedHtml = strSelectHtml;
    if (!strImageUrl.isEmpty()) {
        m_picturePath = menuPicturePath(menuPictureSource(strImageUrl));
        // Copy and save need a file present on disk whose name does not start with "burn_"; for
        // other pictures both stay disabled, even when text is selected too.
        const QFileInfo picture(m_picturePath);
        if (!m_picturePath.isEmpty() && picture.isFile()
            && !picture.fileName().startsWith(QLatin1String("burn_"))) {
            m_copyAction->setEnabled(true);
            m_saveAsAction->setEnabled(true);
        }
    } else if (!strSelectHtml.isEmpty()) {
        m_copyAction->setEnabled(true);
    }
    m_selectAllAction->setEnabled(true);
    // popup returns at once and the choice arrives later in WebMenuClick, which is why the picture
    // and the selection are kept in members rather than locals.
    m_menu->popup(QCursor::pos());
}

// Takes a plain address, not a tag as slot_htmlContextMenu does, so it skips menuPictureSource. An
// empty address forgets the earlier picture.
void FavoriteChatMsgDialog::slot_selectImage(QString strImageUrl)
{
    m_picturePath = strImageUrl.isEmpty() ? QString() : menuPicturePath(strImageUrl);
}

void FavoriteChatMsgDialog::WebMenuClick(QAction *action)
{
    if (action == m_copyAction)
        copyFromWebView();
    else if (action == m_selectAllAction)
        ui->webEngineView->triggerPageAction(QCefView::SelectAll);
    else if (action == m_saveAsAction)
        savePictureAs();
}

// Saves in two attempts: the picture is decoded and encoded for the target's suffix, and if that
// fails the source's bytes are copied unchanged. The file is checked again because it may have
// vanished while the menu was open.
void FavoriteChatMsgDialog::savePictureAs()
{
    const QString source = m_picturePath;
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return;
    const QString dir = UserConfig::getDefaulOpenPathRecevieFilePath();
    // A dot counts only after the last slash: "/a/photo.png" gives ".png" with its dot, while
    // "/a.b/photo" gives no suffix.
    const int dot = source.lastIndexOf(QLatin1Char('.'));
    const QString suffix
        = dot > source.lastIndexOf(QLatin1Char('/')) ? source.mid(dot) : QString();
    const QString filter = CommonFun::getImageFileFilter(suffix);
    const QString proposed = dir + QLatin1Char('/') + tr("lumexPhoto")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) + suffix;
    const QString target = QFileDialog::getSaveFileName(nullptr, tr("saveas"), proposed, filter);
    if (target.isEmpty())
        return;
    // The folder is remembered as soon as a target is chosen, even if the save then fails.
    const QString folder = QFileInfo(target).absolutePath();
    if (!folder.isEmpty())
        UserConfig::setDefaulOpenPathRecevieFilePath(folder);
    // Written beside the target and put in place when complete: a file the
    // user chose to replace stays when the save fails.
    bool saved = false;
    // A pixmap holds a single frame and would lose a GIF's animation, so GIFs get a null pixmap
    // and go straight to the byte copy below. A picture that cannot be read takes the same way.
    const QPixmap picture = suffix.toLower().contains(QLatin1String("gif")) ? QPixmap()
                                                                            : BoundedImageReader::readPixmap(source);
    if (!picture.isNull()) {
        QSaveFile out(target);
        // The chain commits only after opening and encoding succeeded; a QSaveFile destroyed
        // without a commit discards its temporary file. The suffix's byte array is a temporary
        // that lives until the end of this statement, so its constData pointer must not be stored
        // for later use.
        saved = out.open(QIODevice::WriteOnly)
            && picture.save(&out,
                            BoundedImageReader::formatOf(source).isEmpty()
                                ? nullptr
                                : QFileInfo(target).suffix().toLatin1().constData())
            && commitWholeFile(out);
    }
    // The copy keeps the source's format whatever suffix the user typed. Comparing the written
    // count with the source's size stops a short read or write from being committed.
    if (!saved) {
        QFile in(source);
        QSaveFile out(target);
        saved = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)
            && out.write(in.readAll()) == in.size() && commitWholeFile(out);
    }
    if (!saved)
        IMLOG_ERROR << "FavoriteChatMsgDialog: the picture was not saved";
}

// Serves both the menu and the copy key. A selection wins over a picture, and with neither the
// page's own copy still runs; only a picture alone is put on the clipboard here, as an img tag
// naming the local file.
void FavoriteChatMsgDialog::copyFromWebView()
{
    IMLOG_DEBUG << "entry fun FavoriteChatMsgDialog::copyFromWebView";
    if (!m_selectedHtml.isEmpty() || m_picturePath.isEmpty()) {
        ui->webEngineView->triggerPageAction(QCefView::Copy);
        QTimer::singleShot(kClipboardDelayMs, this, &FavoriteChatMsgDialog::slot_processClipboard);
    } else {
        QClipboard *clipboard = QApplication::clipboard();
        if (clipboard->ownsClipboard())
            clipboard->clear();
        auto *data = new QMimeData;
        // The path goes into an HTML attribute, so "a&b.png" becomes "a&amp;b.png". The apostrophe
        // must be replaced after toHtmlEscaped, which would otherwise turn "&#39;" into
        // "&amp;#39;".
        QString source = m_picturePath.toHtmlEscaped();
        source.replace(QLatin1Char('\''), QLatin1String("&#39;"));
        data->setHtml(QStringLiteral("<img src=\"%1\"/>").arg(source));
        clipboard->setMimeData(data);
    }
    // Both are used up by one copy, so a later key press does not copy an old picture again.
    m_picturePath.clear();
    m_selectedHtml.clear();
    IMLOG_DEBUG << "exit fun FavoriteChatMsgDialog::copyFromWebView";
}

// Replaces what the page copied with just two formats: its HTML, and plain text derived from that
// HTML through a QTextDocument.
void FavoriteChatMsgDialog::slot_processClipboard()
{
    QClipboard *clipboard = QApplication::clipboard();
    const QMimeData *current = clipboard->mimeData();
    // The clipboard owns the mime data, so the HTML is copied out before clear or setMimeData can
    // delete it.
    const QString html = current ? current->html() : QString();
    QTextDocument document;
    document.setHtml(html);
    const QString plain = document.toPlainText();
    if (clipboard->ownsClipboard())
        clipboard->clear();
    auto *data = new QMimeData;
    data->setHtml(html);
    data->setText(plain);
    clipboard->setMimeData(data);
    // Setting the clipboard reports no failure, so the content is read back to detect one.
    const QMimeData *readBack = clipboard->mimeData();
    if (!html.isEmpty() && (!readBack || readBack->html().isEmpty()))
        IMLOG_ERROR << "CChatView::slot_processClipboard(),copy error! 复制失败！copyHtml=" << html;
}

// Returning true keeps a key from reaching the view: copy is handled here instead, while Escape
// and Backspace are swallowed. Other keys and other widgets go on to QDialog.
bool FavoriteChatMsgDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->webEngineView && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy)
            || (key->key() == Qt::Key_C && key->modifiers() == Qt::ControlModifier)) {
            copyFromWebView();
            return true;
        }
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Backspace)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// QDialog::reject hides the dialog, so when it is embedded in another widget the call is ignored
// and the page stays visible.
void FavoriteChatMsgDialog::reject()
{
    if (isWindow())
        QDialog::reject();
}

void FavoriteChatMsgDialog::slot_showImage(QString imagePath, QString strMessageId)
{
    Q_UNUSED(strMessageId);
    ui->webEngineView->toHtmlImg(imagePath);
}

// Collects the page's pictures so that the viewer receives the whole list together with the one
// clicked.
void FavoriteChatMsgDialog::showHtmlImg(QString imagePath, QString strResultHtml)
{
    const UserSettingData *settings = CommonFun::getUserSettings();
    const QString imagesDir = QFileInfo(settings ? settings->strUserDir : QString())
                                  .absoluteFilePath()
        + QLatin1String("/index/images/");
    // The page's serialised document leaves picture tags open; the collector
    // reads each tag as one XML element.
    static const QRegularExpression openPicture(QStringLiteral("(<img\\b[^>]*?)\\s*/?>"),
                                                QRegularExpression::CaseInsensitiveOption);
    QString html = strResultHtml;
    // An open tag gains its slash and a closed one keeps a single slash: both <img src="a"> and
    // <img src="a" /> become <img src="a"/>.
    html.replace(openPicture, QStringLiteral("\\1/>"));
    QStringList pictures;
    // Each entry is a copy that is edited in the loop. For example, "home/u/a%20b.png" is neither
    // rooted nor absolute, so it regains its scheme and becomes "/home/u/a b.png".
    for (QString entry : CommonFun::collectMessageImagePaths(html, false)) {
        if (entry.contains(QLatin1String("loading.gif")) || entry.startsWith(imagesDir))
            continue;
        // The collector drops the file URL's scheme; the rest is still encoded.
        if (!entry.startsWith(QLatin1Char('/')) && !entry.startsWith(QLatin1String("../"))
            && !QFileInfo(entry).isAbsolute())
            entry = QUrl(QStringLiteral("file:///") + entry).toLocalFile();
        entry.replace(QLatin1String("/picRec/"), QLatin1String("/picFavorite/"));
        pictures.append(entry);
    }
    QString current = imagePath;
    if (current.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        current = QUrl(current).toLocalFile();
    MainEventProcess::showHtmlImg(current, pictures);
}

// Decides which local paths a link in a message may open: absolute ones inside the favourite
// pictures folder, the transfer folder or the user's fileRec folder. Without settings only the
// first remains, and a transfer path of "0" counts as unset.
bool FavoriteChatMsgDialog::isOwnFolderPath(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isAbsolute())
        return false;
    const UserSettingData *settings = CommonFun::getUserSettings();
    QStringList folders { CommonFun::getFavoritePicDir(QString()) };
    if (settings) {
        if (!settings->strTransFilePath.isEmpty()
            && settings->strTransFilePath != QLatin1String("0"))
            folders << settings->strTransFilePath;
        if (!settings->strUserDir.isEmpty())
            folders << settings->strUserDir + QLatin1String("/fileRec");
    }
    for (const QString &folder : folders) {
        if (menuPathInside(path, folder))
            return true;
    }
    return false;
}

// Tests the three urllink prefixes first and returns from each; only a link with none of them is
// passed on unchanged as a web address.
void FavoriteChatMsgDialog::slot_openLink(QUrl url)
{
    QString text = url.toString();
    if (text.contains(QLatin1String("filetransfer://urllink//"))) {
        text.remove(QStringLiteral("filetransfer://urllink//"));
        const QString path = QUrl::fromPercentEncoding(text.toUtf8());
        if (isOwnFolderPath(path))
            openFileChecked(path);
        else
            IMLOG_WARN << "FavoriteChatMsgDialog: a file link outside the user's folders";
        return;
    }
    if (text.contains(QLatin1String("web://urllink//"))) {
        text.remove(QStringLiteral("web://urllink//"));
        text = text.trimmed();
        if (!text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
            && !text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
            text.prepend(QLatin1String("http://"));
        const QString liveJoin = getUrlCenterLiveJoin();
        // The empty test is needed because every string starts with an empty one, which would turn
        // each web link into a live link. A live link ends here in all cases and is not opened in
        // the browser.
        if (!liveJoin.isEmpty() && text.startsWith(liveJoin)) {
            if (!CommonFun::isVistaOrLater()) {
                showMessageBox(tr("tip"), tr("xpnotsupportZoTV"));
            } else if (!CommonFun::isFeatureEnabled(22)) {
                showMessageBox(tr("tip"), tr("functionclose"));
            } else {
                // The room is whatever follows the last slash: ".../1234" gives "1234", and a
                // trailing slash gives nothing, so no request is sent.
                const QString roomId = text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
                if (!roomId.isEmpty())
                    requestLiveLinkInfo(roomId);
            }
            return;
        }
        ShellLauncher::current()->openWebPage(QUrl(text, QUrl::TolerantMode));
        return;
    }
    if (text.contains(QLatin1String("dir://urllink//"))) {
        text.remove(QStringLiteral("dir://urllink//"));
        const QString path = QUrl::fromPercentEncoding(text.toUtf8());
        if (isOwnFolderPath(path))
            openFolderChecked(path);
        else
            IMLOG_WARN << "FavoriteChatMsgDialog: a folder link outside the user's folders";
        return;
    }
    // Only web addresses go to the desktop; a file or a program's scheme does not.
    if (!ShellLauncher::current()->openWebPage(url))
        IMLOG_WARN << "FavoriteChatMsgDialog: link not opened: " << url.scheme();
}

void FavoriteChatMsgDialog::requestLiveLinkInfo(const QString &roomId)
{
    // The client deletes itself once it answered.
    auto *request = new HttpLiveAppoint;
    // Connected before the request starts so that its answer cannot be missed. With the dialog as
    // receiver, the connection ends if the dialog is destroyed first.
    connect(request, &HttpLiveAppoint::signal_getLinkInfoFinish, this,
            &FavoriteChatMsgDialog::slot_getLinkInfoFinish);
    request->getLinkInfo(roomId);
}

void FavoriteChatMsgDialog::slot_getLinkInfoFinish(int code, QString strRoomId, int nStatus)
{
    // Any code but 0 is a failure whose answer carries no room: joining or
    // starting an empty room would only fail in the multimedia plug-in.
    if (code != 0) {
        // Only positive codes are logged here; negative ones return silently.
        if (code > 0)
            IMLOG_WARN << "FavoriteChatMsgDialog: the live link was refused, code " << code;
        return;
    }
    if (nStatus == 4 || nStatus == 5) {
        showMessageBox(tr("tip"), tr("live") + tr("alreadyOver"));
        return;
    }
    if (strRoomId.isEmpty()) {
        IMLOG_WARN << "FavoriteChatMsgDialog: the live link's answer names no room";
        return;
    }
    // The plug-in load is requested before either event is sent; keep that order, since the events
    // concern the room it is to handle.
    if (!PluginManager::instance()->isLoaded(QLatin1String(PLUGIN_ID_AVCORE)))
        MainEventProcess::requestPluginLoad(QLatin1String(PLUGIN_ID_AVCORE));
    // Statuses 4 and 5 have already returned, so the else branch takes the remaining values, such
    // as 1 and 2.
    if (nStatus == 0 || nStatus == 3)
        MainEventProcess::sendEvent5066(strRoomId);
    else
        MainEventProcess::sendEvent4872(strRoomId);
}

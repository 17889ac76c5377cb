/*
 * Fills an embedded browser page with a stored chat message or service message by sending it
 * script calls. One dialog at a time is registered, reached through instance(). loadPage() copies
 * the program's page into the user's folder and loads it; until that load ends, runPageCall()
 * keeps calls in m_waitingCalls, and onPageReady() sends them in order. Messages become HTML and
 * pass through appendMessage(), which recolours web links to suit the skin. Pictures missing on
 * disk start as a placeholder and are swapped by a later script call.
 */
#include "chat/favoritechatmsgdialog.h"

#include "cmenuex.h"
#include "common/favoritehtmltemplate.h"
#include "core/commonfun.h"
#include "core/safebasename.h"
#include "core/wholefilecommit.h"
#include "downloads/favoriteservicepicdownload.h"
#include "files/favoritefilemanager.h"
#include "log/clogmanger.h"
#include "qcefview/qcefchatview.h"
#include "records/account/sysuidata.h"
#include "records/feed/favoriteservicemixdata.h"
#include "records/messages/messagedata.h"
#include "settings/usersettingdata.h"
#include "ui_favoritechatmsgdialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <utility>

namespace {

// Reloads after the first try: a page that keeps failing is loaded four times in all.
constexpr int kMaxPageReloads = 3;

FavoriteChatMsgDialog *&chatDialogSlot()
{
    static FavoriteChatMsgDialog *dialog = nullptr;
    return dialog;
}

// A local file as the page's address: percent-encoded, so that "#", "?" and
// spaces in a name stay part of the path.
QString chatPageFileUrl(const QString &path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

// A page-script string argument in double quotes.
QString quotedArgument(const QString &text)
{
    return QLatin1Char('"') + CommonFun::escapeJsString(text) + QLatin1Char('"');
}

// An attribute value inside double quotes.
QString attributeText(const QString &text)
{
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return escaped;
}

// Prefers the file beside the program; when it is not there, the relative path is returned and
// resolves against the working directory.
QString programResource(const QString &relative)
{
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + relative;
    return QFile::exists(beside) ? beside : relative;
}

// A file that cannot be opened reads as empty; installPage() treats both as a missing page.
QByteArray chatPageBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

FavoriteChatMsgDialog *FavoriteChatMsgDialog::instance()
{
    FavoriteChatMsgDialog *&dialog = chatDialogSlot();
    if (!dialog)
        new FavoriteChatMsgDialog; // the constructor takes the slot first
    return dialog;
}

// Builds the window and starts the load without waiting for it. The link colour is worked out
// before loadPage(), because appendMessage() writes it into the HTML when a message is handed
// over, not when the page is ready.
FavoriteChatMsgDialog::FavoriteChatMsgDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::FavoriteChatMsgDialog)
{
    // Anything that asks for the dialog while it is being built gets this one.
    chatDialogSlot() = this;
    ui->setupUi(this);
    setWindowTitle(tr("topic"));
    // Closing destroys the dialog; the destructor then empties the slot and the next instance()
    // builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_MouseTracking);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    m_loadRetries = 0;
    m_linkColour = computeLinkColour();

    // No nested wait: calls made before the page loaded wait for it here.
    loadPage();
    initContextMenu();
    connectViewSignals();
    FavoriteFileManager *files = FavoriteFileManager::instance();
    connect(files, &FavoriteFileManager::signal_favoriteFileDownloadFinished, this,
            &FavoriteChatMsgDialog::slot_favoriteFileDownlaodFinished);
    connect(files, &FavoriteFileManager::signal_favoriteFileDownloadProgress, this,
            &FavoriteChatMsgDialog::slot_favoriteFileDownloadProgress);
}

FavoriteChatMsgDialog::~FavoriteChatMsgDialog()
{
    // The actions go before the menu: a deleted QObject leaves its parent's child list, so nothing
    // is deleted twice even if the menu is their parent.
    delete m_saveAsAction;
    delete m_selectAllAction;
    delete m_copyAction;
    delete m_menu;
    delete ui;
    if (chatDialogSlot() == this)
        chatDialogSlot() = nullptr;
}

QWidget *FavoriteChatMsgDialog::view() const
{
    return ui->webEngineView;
}

QString FavoriteChatMsgDialog::pagePath()
{
    const UserSettingData *settings = CommonFun::getUserSettings();
    const QString userDir = settings ? settings->strUserDir : QString();
    return QFileInfo(userDir + QLatin1String("/index/index.html")).absoluteFilePath();
}

// Writes `bytes` at `target` unless it holds them already.
static bool installChatPageFile(const QByteArray &bytes, const QString &target)
{
    if (chatPageBytes(target) == bytes)
        return true;
    QDir().mkpath(QFileInfo(target).path());
    return writeWholeFile(target, bytes);
}

// Copies the page, then each picture. An empty or missing source page ends it before the copy in
// the user's folder is touched.
bool FavoriteChatMsgDialog::installPage()
{
    const QString source = programResource(QStringLiteral("Resources/Html/index/index.html"));
    const QByteArray page = chatPageBytes(source);
    if (page.isEmpty()) {
        IMLOG_ERROR << "FavoriteChatMsgDialog: the program's chat page is missing";
        return false;
    }
    const QString target = pagePath();
    bool installed = installChatPageFile(page, target);
    // The page's pictures go with it.
    const QDir images(QFileInfo(source).path() + QLatin1String("/images"));
    const QString imagesTarget = QFileInfo(target).path() + QLatin1String("/images/");
    for (const QFileInfo &picture : images.entryInfoList(QDir::Files)) {
        // The copy stands left of && so that it still runs after an earlier picture failed; the
        // other way round, the first failure would skip the rest.
        installed = installChatPageFile(chatPageBytes(picture.absoluteFilePath()),
                                        imagesTarget + picture.fileName())
            && installed;
    }
    return installed;
}

// Starts a first or repeated load. m_loaded goes false so that calls made meanwhile wait instead
// of reaching a page that is being replaced.
void FavoriteChatMsgDialog::loadPage()
{
    m_loaded = false;
    // slot_loadFinished() comes back here after a failure; connecting again each time would count
    // one failure twice and start two loads.
    if (!m_viewConnected) {
        m_viewConnected = true;
        connect(ui->webEngineView, &QCefChatView::loadFinished, this,
                &FavoriteChatMsgDialog::slot_loadFinished);
        connect(ui->webEngineView, &QCefView::linkClicked, this,
                &FavoriteChatMsgDialog::slot_openLink);
        // A page the engine could not load at all (a missing file) reports an
        // error instead of an end: a failed load as well.
        connect(ui->webEngineView, &QCefChatView::loadError, this,
                [this] { slot_loadFinished(false); });
    }
    // The result does not decide what follows: with the program's page missing, a copy already in
    // the user's folder is still loaded.
    installPage();
    ui->webEngineView->loadUrl(true, chatPageFileUrl(pagePath()));
}

// Success hands over the waiting calls; failure starts the next load until the retries are used
// up. After that m_loaded stays false and new calls go on waiting.
void FavoriteChatMsgDialog::slot_loadFinished(bool _isFinished)
{
    IMLOG_DEBUG << "FavoriteChatMsgDialog::slot_loadFinished " << _isFinished;
    if (_isFinished) {
        onPageReady();
        return;
    }
    if (m_loadRetries < kMaxPageReloads) {
        ++m_loadRetries;
        loadPage();
    }
}

void FavoriteChatMsgDialog::onPageReady()
{
    // Set before the calls below, or runPageCall() would queue them again.
    m_loaded = true;
    const UserSettingData *settings = CommonFun::getUserSettings();
    m_bubble = settings && settings->bAirBubbleMode;
    runPageCall(m_bubble ? QStringLiteral("setBubbleEnabled(true);")
                         : QStringLiteral("setBubbleEnabled(false);"));
    // The list is emptied before it is walked, so a call queued meanwhile cannot change it under
    // the loop. The bubble mode was sent first, so waiting messages are appended to a page that
    // already has it.
    const QStringList waiting = std::exchange(m_waitingCalls, QStringList());
    for (const QString &call : waiting)
        runPageCall(call);
}

void FavoriteChatMsgDialog::runPageCall(const QString &call)
{
    // The view has no page to hand a call to before its first load ends: calls
    // made earlier wait here, in order.
    if (!m_loaded) {
        m_waitingCalls.append(call);
        return;
    }
    ui->webEngineView->runJsProc(call);
}

void FavoriteChatMsgDialog::setBubbleEnabled(bool enabled)
{
    m_bubble = enabled;
    runPageCall(enabled ? QStringLiteral("setBubbleEnabled(true);")
                        : QStringLiteral("setBubbleEnabled(false);"));
}

QString FavoriteChatMsgDialog::computeLinkColour()
{
    const SysUIData skin = CommonFun::getCurrentSkin();
    if (skin.themeName == QLatin1String("ThemeGreen")
        || skin.themeName == QLatin1String("ThemeGrey"))
        return QStringLiteral("#34BB9C");
    return skin.color4;
}

void FavoriteChatMsgDialog::applySkin()
{
    if (!m_loaded)
        return;
    m_linkColour = computeLinkColour();
    const SysUIData skin = CommonFun::getCurrentSkin();
    const bool green = skin.themeName == QLatin1String("ThemeGreen")
        || skin.themeName == QLatin1String("ThemeGrey");
    const QString icon = programResource(
        green ? QStringLiteral("Resources/Html/messageTemplate/images/ic_chat_success.png")
              : QStringLiteral("Resources/Html/messageTemplate/images/ic_chat_success_blue.png"));
    runPageCall(QStringLiteral("changSkin('%1','%2')")
                    .arg(CommonFun::escapeJsString(m_linkColour),
                         CommonFun::escapeJsString(chatPageFileUrl(icon))));
}

// Besides emptying the page, this stops following the current download by forgetting its id; the
// download itself is not cancelled here.
void FavoriteChatMsgDialog::clearWeb()
{
    if (!m_loaded)
        return;
    // Reports of a download started before the page was cleared are not shown.
    m_followedFileId.clear();
    m_downloadFileId.clear();
    m_downloadPath.clear();
    m_downloadSpeed.clear();
    runPageCall(QStringLiteral("clearWeb()"));
}

QString FavoriteChatMsgDialog::messageTemplate()
{
    return FavoriteHtmlTemplate::text(FavoriteHtmlTemplate::messageFavoritePath());
}

QString FavoriteChatMsgDialog::textMessageHtml(const QString &text)
{
    return FavoriteHtmlTemplate::fill(
        messageTemplate(),
        { { QStringLiteral("@Text@"), CommonFun::emoticonCodesToHtml(text, false, 0) } });
}

void FavoriteChatMsgDialog::showTextMessage(const MessageData &message)
{
    appendMessage(textMessageHtml(message.body));
}

void FavoriteChatMsgDialog::appendMessage(const QString &html)
{
    QString result = html;
    QString scan = html;
    // Inverted greediness makes .* stop at the first closing tag, so two links in one message give
    // two matches instead of one spanning both. The dot also matches line breaks, so an anchor may
    // run over several lines.
    static const QRegularExpression anchorPattern(
        QStringLiteral("<a\\sonfocus='this.blur(.*)>(.*)</a>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::InvertedGreedinessOption
            | QRegularExpression::DotMatchesEverythingOption);
    // Each anchor is looked at once; the scan copy loses it afterwards.
    for (int guard = 0; guard < 10000; ++guard) {
        const QRegularExpressionMatch match = anchorPattern.match(scan);
        if (!match.hasMatch())
            break;
        const QString anchor = match.captured(0);
        QString replacement;
        if (anchor.contains(QLatin1String("web://urllink"))) {
            QDomDocument document;
            if (document.setContent(anchor)) {
                QDomElement element = document.firstChildElement(QStringLiteral("a"));
                bool rewrite = true;
                if (!anchor.contains(QLatin1String("color"))) {
                    element.setAttribute(QStringLiteral("class"), QStringLiteral("UNITECLASS"));
                    element.setAttribute(QStringLiteral("style"),
                                         QStringLiteral("color:@UNIT_COLOR@"));
                } else if (anchor.contains(QLatin1String("#247eff;"))
                           && !anchor.contains(QLatin1String("class"))) {
                    // Only the class is added here; the #247eff is exchanged further down, in the
                    // saved text.
                    element.setAttribute(QStringLiteral("class"), QStringLiteral("UNITECLASS"));
                } else if (anchor.contains(QLatin1String("class"))) {
                    // With a class and a colour present, the colour in the style is exchanged. In
                    // "color:#123456;" the # stands at index 6, and the 7 characters from there,
                    // "#123456", become the link colour.
                    QString style = element.attribute(QStringLiteral("style"));
                    const int hash = style.indexOf(QLatin1Char('#'));
                    if (hash >= 0)
                        style.replace(style.mid(hash, 7), m_linkColour);
                    element.setAttribute(QStringLiteral("style"), style);
                } else {
                    rewrite = false;
                }
                if (rewrite) {
                    QTextStream out(&replacement);
                    element.save(out, 4);
                }
            }
        }
        if (!replacement.isEmpty()) {
            replacement.replace(QLatin1String("#247eff"), m_linkColour);
            // Identical anchors are all changed at once; when scan brings up the next one, nothing
            // is left to replace.
            result.replace(anchor, replacement);
        }
        // Taking the match out of scan moves the search on to the next anchor.
        scan.remove(scan.indexOf(anchor), anchor.size());
    }
    result.replace(QLatin1String("@UNIT_COLOR@"), m_linkColour);
    // The values go in with one arg() call, so a %1 or %2 written in a message is not taken for a
    // place marker.
    runPageCall(QStringLiteral("fnAppendMessage(\"%1\",%2,%3,\"%4\")")
                    .arg(QStringLiteral("favorite"), QStringLiteral("true"), QStringLiteral("true"),
                         CommonFun::escapeJsString(result)));
}

void FavoriteChatMsgDialog::mentionsToText(QString &text)
{
    static const QRegularExpression mention(QStringLiteral("\\{\\{@(.*)\\|(.*)\\}\\}"),
                                            QRegularExpression::InvertedGreedinessOption);
    // Traced on "{{@17|team}} hi": the 12 characters at 0 become "@team" and the search goes on at
    // 5, behind the new text, so a name that itself looks like a mention is not expanded again.
    int from = 0;
    for (int guard = 0; guard < 10000; ++guard) {
        const QRegularExpressionMatch match = mention.match(text, from);
        if (!match.hasMatch())
            break;
        const QString replacement = QLatin1Char('@') + match.captured(2);
        text.replace(match.capturedStart(0), match.capturedLength(0), replacement);
        from = match.capturedStart(0) + replacement.size();
    }
}

// Interleaves text and pictures. With "a{@img}b{@img}c" and two pictures, the loop writes a,
// picture, b, picture and leaves i at 2; the last piece, c, is then added. Pictures beyond the
// number of pieces are not shown.
void FavoriteChatMsgDialog::showServiceMixMessage(const FavoriteServiceMixData &message)
{
    const QString pictureDir = CommonFun::getFavoritePicDir(QString());
    // Escaping comes first: links and emoticons bring markup of their own, which a later escape
    // would turn into visible text. The {@img} marks hold no character that escaping changes.
    QString text = message.content.trimmed().toHtmlEscaped();
    CommonFun::spacesToNbsp(text);
    CommonFun::linkifyUrls(text, QString());
    text = CommonFun::emoticonCodesToHtml(text, false, 0);

    const QStringList pieces = text.split(QStringLiteral("{@img}"));
    const QString style
        = QStringLiteral("width:auto;height:auto;max-width:226px;max-height:128px;");
    QString body;
    int i = 0;
    for (; i < message.imgs.size() && i < pieces.size(); ++i) {
        const QString fid = message.imgs.at(i).fid;
        QString name = safeBaseName(fid);
        // An id without a dot is looked up as a PNG: "abc" becomes "abc.png".
        if (!name.contains(QLatin1Char('.')))
            name += QLatin1String(".png");
        const QString local = QFileInfo(pictureDir + name).absoluteFilePath();
        QString tag;
        if (!fid.isEmpty() && QFile::exists(local)) {
            // One arg() call takes the three values together: the address may hold sequences such
            // as %20, which a further chained arg() would take for a place marker.
            tag = QStringLiteral("<img src=\"%1\" name=\"%2\" fileid=\"%2\" "
                                 "onload=\"javascript:ImgInit(this);\" "
                                 "onerror=\"javascript:replaceErrImg(this);\" style=\"%3\"/>")
                      .arg(attributeText(chatPageFileUrl(local)), attributeText(fid), style);
        } else {
            tag = QStringLiteral("<img src=\"%1\" name=\"%2\" "
                                 "onload=\"javascript:ImgInit(this);\" style=\"%3\"/>")
                      .arg(attributeText(chatPageFileUrl(
                               programResource(QStringLiteral("Resources/Image/loading.gif")))),
                           attributeText(fid), style);
            auto *download = new FavoriteServicePicDownload;
            download->downloadServicePicture(-1, fid);
            connect(download, &FavoriteServicePicDownload::signal_downloadFinished, this,
                    &FavoriteChatMsgDialog::slot_updateServiceImage);
        }
        if (!pieces.at(i).isEmpty())
            body += pieces.at(i);
        body += tag;
    }
    // Text between pictures past the last one is not shown; the last piece is.
    if (pieces.size() > i && !pieces.constLast().isEmpty())
        body += pieces.constLast();
    body.prepend(QStringLiteral("<div>%1</div>").arg(message.title.toHtmlEscaped()));
    if (!message.at.isEmpty()) {
        QString mentions = message.at;
        mentionsToText(mentions);
        body += QStringLiteral("</br><div>%1</div>").arg(mentions.toHtmlEscaped());
    }
    appendMessage(body);
}

// A download reported as good still counts as failed when its file is not on disk; the page then
// gets 'false' and an empty address. The favourite's code is only logged.
void FavoriteChatMsgDialog::slot_updateServiceImage(bool bRes, qlonglong favoriteCode,
                                                    QString &strObjectId, QString &path)
{
    IMLOG_DEBUG << "FavoriteChatMsgDialog::slot_updateServiceImage " << bRes << " "
                << QString::number(favoriteCode) << " " << strObjectId;
    const QString local = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    if (bRes && !local.isEmpty() && QFile::exists(local))
        runPageCall(QStringLiteral("updateServiceMsgPicture('true','%1','%2')")
                        .arg(CommonFun::escapeJsString(strObjectId),
                             CommonFun::escapeJsString(chatPageFileUrl(local))));
    else
        runPageCall(QStringLiteral("updateServiceMsgPicture('false','%1','')")
                        .arg(CommonFun::escapeJsString(strObjectId)));
}

// The two scripts take their arguments in different order: fnFreshPicture the id and then the
// name, downPicFailed the name and then the id.
void FavoriteChatMsgDialog::ReplacePic(const QString &fileName, const QString &fileId, bool success)
{
    IMLOG_DEBUG << "entry fun CChatView::ReplacePic(),strFileId=" << fileId
                << ",bSuccess=" << success;
    const QString local
        = QFileInfo(CommonFun::getFavoritePicDir(QString()) + safeBaseName(fileName))
              .absoluteFilePath();
    // An empty base name would leave the picture folder itself in local, and QFile::exists() is
    // true for folders as well.
    if (success && !safeBaseName(fileName).isEmpty() && QFile::exists(local))
        runPageCall(QStringLiteral("fnFreshPicture(%1, %2, %3)")
                        .arg(quotedArgument(fileId), quotedArgument(fileName),
                             quotedArgument(chatPageFileUrl(local))));
    else
        runPageCall(QStringLiteral("downPicFailed(%1, %2)")
                        .arg(quotedArgument(fileName), quotedArgument(fileId)));
}

void FavoriteChatMsgDialog::slot_downloadPic(QString, QString, QString picName, QString fileId,
                                             QString, QString)
{
    emit signal_downloadPicture(fileId, picName);
}

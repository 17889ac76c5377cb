// The chat-message page's file card: the card itself, its live status,
// progress and speed, and the operations its links ask for (receive, save as,
// open, show in folder, forward, cancel).
#include "chat/favoritechatmsgdialog.h"

#include "basedialogex.h"
#include "basicinfo/files/dbfavoritefileinfo.h"
#include "common/favoritehtmltemplate.h"
#include "core/commonfun.h"
#include "core/maineventprocess.h"
#include "core/safebasename.h"
#include "core/wholefilecommit.h"
#include "errormessage.h"
#include "files/favoritefilemanager.h"
#include "log/clogmanger.h"
#include "records/account/sysuidata.h"
#include "records/messages/messagedata.h"
#include "settings/userconfig.h"
#include "settings/usersettingdata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>

namespace {

// Names tried beside a taken one: "name(1).ext" up to this number.
constexpr int kMaxReceiveNames = 9999;

// The two buttons of the dialogs and the no-space dialog's page.
constexpr int kDialogOkButton = 4;
constexpr int kDialogCancelButton = 8;
constexpr int kPromptPage = 180;

// A value put into the card: text everywhere, also inside quoted attributes.
QString fileCardText(const QString &text)
{
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return escaped;
}

QString fileCardUrl(const QString &path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

QString fileCardProgramFile(const QString &relative)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + relative;
}

QString fileCardSuccessIcon(bool greenSkin)
{
    return fileCardProgramFile(greenSkin
                                   ? QStringLiteral(
                                       "Resources/Html/messageTemplate/images/ic_chat_success.png")
                                   : QStringLiteral("Resources/Html/messageTemplate/images/"
                                                    "ic_chat_success_blue.png"));
}

bool fileCardSkinIsGreen()
{
    const SysUIData skin = CommonFun::getCurrentSkin();
    return skin.themeName == QLatin1String("ThemeGreen")
        || skin.themeName == QLatin1String("ThemeGrey");
}

// The file copied through a temporary file beside the target, so that a
// file already there stays whole until the copy is.
bool fileCardCopy(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    // read() gives 0 at the end of the file and a negative number on an error. An error or a short
    // write cancels the temporary file, so the target is left as it was.
    for (;;) {
        const qint64 read = in.read(buffer, sizeof buffer);
        if (read < 0) {
            out.cancelWriting();
            return false;
        }
        if (read == 0)
            break;
        if (out.write(buffer, read) != read) {
            out.cancelWriting();
            return false;
        }
    }
    return commitWholeFile(out);
}

} // namespace

QString FavoriteChatMsgDialog::fileTemplate()
{
    return FavoriteHtmlTemplate::text(FavoriteHtmlTemplate::favoriteFilePath());
}

// Builds the card in one of two states, decided by the path recorded for the file id: a file still
// on disk offers openFile and openFolder, otherwise receive and saveAs. slot_onFileOperation()
// compares these words literally, so a change has to be made in both places.
QString FavoriteChatMsgDialog::fileCardHtml(const QString &sender, const QString &fileId,
                                            const QString &fileName, qint64 size)
{
    const QString path = fileId.isEmpty() ? QString() : DBFavoriteFileInfo::getFilePath(fileId);
    const bool present = !path.isEmpty() && QFileInfo(path).isFile();
    // A recorded file that is gone from disk loses its record, so the next card for this id does
    // not look for it again.
    if (!path.isEmpty() && !present)
        FavoriteFileManager::deleteFilePath(fileId);

    // Only the visible @FILE_INFO@ is shortened, measured with this font at 12 pixels against a
    // width of 425 scaled by DPI; @FILE_NAME@ keeps the full name.
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(12);
    const QString shownName = QFontMetrics(font).elidedText(fileName, Qt::ElideRight,
                                                            CommonFun::scaleByDpi(425));
    FavoriteHtmlTemplate::Values values;
    const auto put = [&values](const char *placeholder, const QString &value) {
        // The card's values pass through here and are escaped on the way, so a quote in a file
        // name does not end the attribute it stands in.
        values.insert(QLatin1String(placeholder), fileCardText(value));
    };
    put("@CONTENT1@", present ? tr("open") : tr("receive"));
    put("@OPERATE_TYPE1@", present ? QStringLiteral("openFile") : QStringLiteral("receive"));
    put("@CONTENT2@", present ? tr("openFolder") : tr("saveas"));
    put("@OPERATE_TYPE2@", present ? QStringLiteral("openFolder") : QStringLiteral("saveAs"));
    put("@DRAGFILE@", present ? QStringLiteral("DRAGFILE") : QString());
    put("@FILE_STATUS@", present ? tr("alreadyDownloaded") : tr("undownloaded"));
    put("@FILE_STATUS_ICON_PATH@",
        present ? fileCardUrl(fileCardSuccessIcon(fileCardSkinIsGreen())) : QString());
    put("@FILE_STATUS_KEY@", present ? QStringLiteral("downloaded") : QStringLiteral("unDownloaded"));
    put("@IsDisplay@", present ? QStringLiteral("inline") : QStringLiteral("none"));
    put("@CONTENT3@", tr("transmit"));
    put("@OPERATE_TYPE3@", QStringLiteral("transmit"));
    put("@FILE_INFO@", shownName);
    put("@FILE_ID@", fileId);
    put("@FILE_NAME@", fileName);
    put("@FILE_SIZE_SHOW@", CommonFun::formatFileSize(size));
    // The plain byte count goes in beside the readable size: receiveFile() and chooseSavePath()
    // take the size as text and parse it with toLongLong(), which needs a bare number.
    put("@FILE_SIZE@", QString::number(size));
    put("@FILE_ICON_PATH@", fileCardUrl(CommonFun::getFileTypeIcon(safeBaseName(fileName), 48)));
    put("@FILE_SENDER@", sender);
    // Empty unless the file is there. recordedPathFor() later compares the path that comes from
    // the page with the record.
    put("@FILE_LOCALPATH@", present ? QFileInfo(path).absoluteFilePath() : QString());
    put("@UNIT_COLOR@", m_linkColour);
    // The page swaps the operations when the card's state changes.
    put("@LABEL_RECEIVE@", tr("receive"));
    put("@LABEL_SAVEAS@", tr("saveas"));
    put("@LABEL_OPEN@", tr("open"));
    put("@LABEL_OPENFOLDER@", tr("openFolder"));
    put("@LABEL_CANCEL@", tr("cancel"));
    return FavoriteHtmlTemplate::fill(fileTemplate(), values);
}

// The card is appended before the status calls, since those change a card already on the page;
// runPageCall() keeps that order even while the page is still loading. A size that is not a number
// counts as 0.
void FavoriteChatMsgDialog::showFileMessage(const MessageData &message)
{
    bool ok = false;
    qint64 size = message.fileSizeText.toLongLong(&ok);
    if (!ok)
        size = 0;
    appendMessage(fileCardHtml(message.senderJid, message.fileId, message.fileName, size));
    FavoriteFileManager *files = FavoriteFileManager::instance();
    if (message.fileId.isEmpty() || !files->isDownloading(message.fileId))
        return;
    // A download already running is picked up where it stands: the card shows its percentage and
    // speed, and its ids and path are stored so that the two download slots treat it like one
    // started here.
    const FavoriteFileTask task = files->getTaskInfo(message.fileId);
    updateFavoriteFileStatus(QStringLiteral("downloading"), QString());
    updateFavoriteFileProgress(QString::number(task.percent));
    updateFavoriteFileSpeed(task.speedText);
    m_followedFileId = message.fileId;
    m_downloadFileId = task.fileId;
    m_downloadPath = task.localPath;
    m_downloadSpeed = task.speedText;
}

// Turns the state into a label for the page. Only "downloaded" brings an icon; a state not listed
// here is passed on with an empty label.
void FavoriteChatMsgDialog::updateFavoriteFileStatus(const QString &status,
                                                     const QString &localPath)
{
    QString text;
    QString icon;
    if (status == QLatin1String("unDownloaded")) {
        text = tr("undownloaded");
    } else if (status == QLatin1String("downloaded")) {
        text = tr("alreadyDownloaded");
        icon = fileCardUrl(fileCardSuccessIcon(true));
    } else if (status == QLatin1String("downloading")) {
        text = tr("filedowning");
    }
    const QString path = localPath.isEmpty() ? QString() : QFileInfo(localPath).absoluteFilePath();
    runPageCall(QStringLiteral("updateFavoriteFileStatus('%1','%2','%3','%4')")
                    .arg(CommonFun::escapeJsString(status), CommonFun::escapeJsString(text),
                         CommonFun::escapeJsString(icon), CommonFun::escapeJsString(path)));
}

void FavoriteChatMsgDialog::updateFavoriteFileProgress(const QString &progress)
{
    runPageCall(QStringLiteral("updateFavoriteFileProgress('%1')")
                    .arg(CommonFun::escapeJsString(progress)));
}

void FavoriteChatMsgDialog::updateFavoriteFileSpeed(const QString &speed)
{
    runPageCall(
        QStringLiteral("updateFavoriteFileSpeed('%1')").arg(CommonFun::escapeJsString(speed)));
}

// Makes this the one download the card follows. An earlier one is not stopped, but with another id
// its reports no longer match m_followedFileId and are ignored.
void FavoriteChatMsgDialog::startFileDownload(const QString &fileName, const QString &fileId,
                                              const QString &localPath, const QString &fileSize,
                                              const QString &sender)
{
    // Stored before the manager is called: reports are matched against these members, so even an
    // early one has to find them set. The file id is also the id that reports are matched by.
    m_followedFileId = fileId;
    m_downloadFileId = fileId;
    m_downloadPath = localPath;
    m_downloadSender = sender;
    FavoriteFileManager::instance()->downloadFile(m_followedFileId, fileName, fileId, localPath,
                                                  fileSize, m_downloadSender);
}

// Gives a path only when the record and the page name the same file. Both are made absolute first,
// so a relative spelling can match too. Whether the file still exists is left to the callers.
QString FavoriteChatMsgDialog::recordedPathFor(const QString &fileId, const QString &pagePath)
{
    if (fileId.isEmpty() || pagePath.isEmpty())
        return QString();
    const QString recorded = DBFavoriteFileInfo::getFilePath(fileId);
    if (recorded.isEmpty()
        || QFileInfo(recorded).absoluteFilePath() != QFileInfo(pagePath).absoluteFilePath())
        return QString();
    return QFileInfo(recorded).absoluteFilePath();
}

// Dispatches on the operation word; an unknown word does nothing. Cancelling does not come this
// way but through slot_onFileCanceled().
void FavoriteChatMsgDialog::slot_onFileOperation(QString strOperationType, QString strFileName,
                                                 QString strFileId, QString strFilePath,
                                                 QString strFileSize, QString strSender)
{
    // The page passes the card's path percent-encoded; only the path recorded
    // for the file id is ever opened or copied.
    const QString pagePath = QUrl::fromPercentEncoding(strFilePath.toUtf8());
    IMLOG_INFO << "FavoriteChatMsgDialog::slot_onFileOperation " << strOperationType
               << " fileId=" << strFileId;
    if (strOperationType == QLatin1String("receive")) {
        receiveFile(strFileName, strFileId, strFileSize, strSender);
    } else if (strOperationType == QLatin1String("saveAs")) {
        saveFileAs(strFileName, strFileId, pagePath, strFileSize, strSender);
    } else if (strOperationType == QLatin1String("openFile")) {
        // A path the card does not have on record counts as a vanished file.
        const QString recorded = recordedPathFor(strFileId, pagePath);
        // Other events may be handled while a message box is open, and this dialog deletes itself
        // when closed. self is null then, and no member may be touched any more.
        QPointer<FavoriteChatMsgDialog> self(this);
        if (recorded.isEmpty())
            showMessageBox(tr("fileNotExist"), tr("fileDeletedOrMigrated"));
        else if (openFileChecked(recorded))
            return;
        if (!self)
            return;
        // Reached when no matching path is recorded or the file is gone: the card returns to its
        // undownloaded state and the record is dropped. A successful open has returned above.
        updateFavoriteFileStatus(QStringLiteral("unDownloaded"), QString());
        if (!strFileId.isEmpty())
            FavoriteFileManager::deleteFilePath(strFileId);
    } else if (strOperationType == QLatin1String("openFolder")) {
        const QString recorded = recordedPathFor(strFileId, pagePath);
        if (recorded.isEmpty())
            showMessageBox(tr("folderNotExist"), tr("folderDeletedOrMigrated"));
        else
            openFolderChecked(recorded);
    } else if (strOperationType == QLatin1String("transmit")) {
        transmitFile(strFileName, strFileId, recordedPathFor(strFileId, pagePath), strFileSize);
    }
}

// Uses the folder from the settings unless that is empty or "0", else fileRec in the user's
// folder. An empty result means there is nowhere to save, and receiveFile() stops on it.
QString FavoriteChatMsgDialog::receiveFolder()
{
    const UserSettingData *settings = CommonFun::getUserSettings();
    const QString setting = settings ? settings->strTransFilePath : QString();
    if (!setting.isEmpty() && setting != QLatin1String("0")) {
        const QString folder = QFileInfo(setting).absoluteFilePath();
        QDir().mkpath(folder);
        return folder;
    }
    const QString userDir = settings ? settings->strUserDir : QString();
    if (userDir.isEmpty())
        return QString();
    const QString folder = QFileInfo(userDir + QLatin1String("/fileRec")).absoluteFilePath();
    // mkdir() makes only this last level, so the user's folder has to exist already; mkpath() in
    // the branch above makes missing parents as well.
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);
    return folder;
}

// Tries the plain name first, then puts a number before the suffix. With report.pdf and
// report(1).pdf taken, the result is report(2).pdf; a taken name without a suffix, such as notes,
// becomes notes(1).
QString FavoriteChatMsgDialog::freeReceiveName(const QString &folder, const QString &fileName)
{
    const QString name = proposedSaveName(fileName);
    // suffix() is the part after the last dot: archive.tar.gz splits into archive.tar and gz, and
    // is numbered as archive.tar(1).gz.
    const QString suffix = QFileInfo(name).suffix();
    QString base = name;
    if (!suffix.isEmpty())
        base.remove(QLatin1Char('.') + suffix);
    // A path counts as taken also when queryEvent4296() says so, even with no file on disk yet.
    const auto taken = [](const QString &path) {
        return QFileInfo::exists(path) || MainEventProcess::queryEvent4296(path);
    };
    QString candidate = folder + QLatin1Char('/') + name;
    if (!taken(candidate))
        return candidate;
    for (int n = 1; n <= kMaxReceiveNames; ++n) {
        candidate = folder + QLatin1Char('/') + base + QLatin1Char('(') + QString::number(n)
            + QLatin1Char(')') + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        if (!taken(candidate))
            return candidate;
    }
    IMLOG_WARN << "FavoriteChatMsgDialog: no free name for a received file after "
               << kMaxReceiveNames << " tries";
    return QString();
}

// Downloads into the receive folder without asking for a name. The checks run before the card is
// changed, so a refusal leaves it as it was. Being offline or short of space is shown to the user;
// the other cases just return.
void FavoriteChatMsgDialog::receiveFile(const QString &fileName, const QString &fileId,
                                        const QString &fileSize, const QString &sender)
{
    if (!MainEventProcess::isConnected()) {
        showOfflineNotice(tr("cannotDownloadFileForSelfOffLine"));
        return;
    }
    const QString folder = receiveFolder();
    if (folder.isEmpty() || safeBaseName(fileName).isEmpty() || fileId.isEmpty())
        return;
    // Serves the space check only; the download is written under the free name found next, in the
    // same folder.
    const QString target = folder + QLatin1Char('/') + safeBaseName(fileName);
    if (!hasDiskSpace(target, fileSize.toLongLong()))
        return;
    const QString candidate = freeReceiveName(folder, fileName);
    if (candidate.isEmpty())
        return;
    // Sent before the start, so that it cannot overwrite the state set by a report of the
    // download.
    updateFavoriteFileStatus(QStringLiteral("downloading"), QString());
    startFileDownload(fileName, fileId, candidate, fileSize, sender);
}

// A file already on disk is copied, which works offline and leaves the card alone. Otherwise it is
// downloaded to the chosen path, which needs a connection and a file id.
void FavoriteChatMsgDialog::saveFileAs(const QString &fileName, const QString &fileId,
                                       const QString &pagePath, const QString &fileSize,
                                       const QString &sender)
{
    const QString recorded = recordedPathFor(fileId, pagePath);
    const bool present = !recorded.isEmpty() && QFileInfo(recorded).isFile();
    if (!MainEventProcess::isConnected() && !present) {
        showOfflineNotice(tr("cannotDownloadFileForSelfOffLine"));
        return;
    }
    if (!present && fileId.isEmpty())
        return;
    // chooseSavePath() waits for the user, and this dialog may be deleted in the meantime.
    QPointer<FavoriteChatMsgDialog> self(this);
    const QString target = chooseSavePath(present ? recorded : QString(), fileName, fileSize);
    if (!self || target.isEmpty())
        return;
    if (present) {
        const QString folder = QFileInfo(target).absolutePath();
        if (!folder.isEmpty())
            UserConfig::setDefaulOpenPathRecevieFilePath(folder);
        if (!fileCardCopy(recorded, target))
            IMLOG_ERROR << "FavoriteChatMsgDialog: the file was not copied, fileId=" << fileId;
        return;
    }
    updateFavoriteFileStatus(QStringLiteral("downloading"), QString());
    startFileDownload(fileName, fileId, target, fileSize, sender);
}

// Asks for a target and gives an empty string whenever nothing is to be saved: the user cancelled,
// this dialog is gone, space is short, or the file's present path was chosen.
QString FavoriteChatMsgDialog::chooseSavePath(const QString &currentPath, const QString &fileName,
                                              const QString &fileSize)
{
    const QString dir = UserConfig::getDefaulOpenPathRecevieFilePath();
    const QString name = proposedSaveName(fileName);
    const QString suffix = QFileInfo(name).suffix();
    const QString filter = suffix + QLatin1String("(*.") + suffix + QLatin1Char(')');
    // getSaveFileName() runs its own event loop; without this check hasDiskSpace() below could be
    // called on a deleted object.
    QPointer<FavoriteChatMsgDialog> self(this);
    const QString answer = QFileDialog::getSaveFileName(nullptr, tr("saveas"),
                                                        dir + QLatin1Char('/') + name, filter);
    if (!self || answer.isEmpty())
        return QString();
    if (!hasDiskSpace(answer, fileSize.toLongLong()))
        return QString();
    const QString folder = QFileInfo(answer).absolutePath();
    if (!folder.isEmpty())
        UserConfig::setDefaulOpenPathRecevieFilePath(folder);
    // Choosing the file's own path would copy it onto itself, so it ends like a cancel, though the
    // folder has been remembered by then.
    if (!currentPath.isEmpty()
        && QFileInfo(answer).absoluteFilePath() == QFileInfo(currentPath).absoluteFilePath())
        return QString();
    // A file already there stays until the new one is complete: the copy and
    // the download replace it only then.
    return QFileInfo(answer).absoluteFilePath();
}

// Tells whether the size fits. If not, it offers a clean-up in a dialog that does not block: false
// comes back at once, and the user's consent arrives later in slot_openClearFileUI().
bool FavoriteChatMsgDialog::hasDiskSpace(const QString &target, qint64 size)
{
    const quint64 free = CommonFun::getDiskFreeSpace(target);
    // The free space must be greater than the size: 100 bytes with 100 free are refused. The
    // negative test comes first because -1 cast to quint64 would be a huge number. A size text
    // that is not a number arrives as 0 and passes while there is free space.
    if (size < 0 || quint64(size) < free)
        return true;
    auto *dialog = new BaseDialogEx(nullptr, tr("tip"), tr("notsavefilewithnospace"), kPromptPage,
                                    14, 0);
    dialog->setButtonText(kDialogOkButton, tr("cleanAtOnce"), QSize(70, 30));
    dialog->setButtonText(kDialogCancelButton, tr("cancel"), QSize(70, 30));
    dialog->setDefaultButton(kDialogCancelButton);
    connect(dialog, &BaseDialogEx::signal_OkBtnClicked, this,
            &FavoriteChatMsgDialog::slot_openClearFileUI);
    // The dialog has no parent to delete it, so it frees itself once it ends.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->show();
    dialog->activateWindow();
    return false;
}

void FavoriteChatMsgDialog::slot_openClearFileUI()
{
    MainEventProcess::openClearFileUI();
}

void FavoriteChatMsgDialog::showOfflineNotice(const QString &text)
{
    auto *dialog = new BaseDialogEx(nullptr, tr("tip"), text, kPromptPage, 6, 0);
    dialog->setDeleteOnAccept(true);
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->show();
    dialog->activateWindow();
}

void FavoriteChatMsgDialog::showMessageBox(const QString &title, const QString &text)
{
    ErrorMessage message(QString(), QStringLiteral("确定"), nullptr);
    message.showMessage(title, text);
}

// True means that the card may stay as it is, not that a program opened the file; on false
// slot_onFileOperation() resets the card and drops the record.
bool FavoriteChatMsgDialog::openFileChecked(const QString &path)
{
    if (CommonFun::openFile(path))
        return true;
    // A file the desktop has no program for is still there: the card keeps
    // it. Only a file that is gone is reported and forgotten.
    if (QFileInfo(path).isFile()) {
        IMLOG_WARN << "FavoriteChatMsgDialog: no program opened the file";
        return true;
    }
    showMessageBox(tr("fileNotExist"), tr("fileDeletedOrMigrated"));
    return false;
}

bool FavoriteChatMsgDialog::openFolderChecked(const QString &path)
{
    if (CommonFun::showFileInFolder(path))
        return true;
    showMessageBox(tr("folderNotExist"), tr("folderDeletedOrMigrated"));
    return false;
}

void FavoriteChatMsgDialog::transmitFile(const QString &fileName, const QString &fileId,
                                         const QString &localPath, const QString &fileSize)
{
    Q_UNUSED(localPath);
    if (!MainEventProcess::isConnected()) {
        showOfflineNotice(tr("cannotTransmitFileForSelfOffLine"));
        return;
    }
    // The chat plug-in's forward dialog.
    MainEventProcess::sendEvent4495(QString(), fileId, fileName, fileSize,
                                    QStringLiteral("favoriteFile"));
}

void FavoriteChatMsgDialog::copyFileTo(const QString &source, const QString &target)
{
    const QString folder = QFileInfo(target).absolutePath();
    if (!folder.isEmpty())
        UserConfig::setDefaulOpenPathRecevieFilePath(folder);
    fileCardCopy(source, target);
}

void FavoriteChatMsgDialog::slot_onFileCanceled(QString strFileId)
{
    updateFavoriteFileStatus(QStringLiteral("unDownloaded"), QString());
    FavoriteFileManager::instance()->cancelDownload(strFileId);
    // With the old speed forgotten, the first speed of the next download is sent to the card even
    // if its text is the same.
    m_downloadSpeed.clear();
    updateFavoriteFileProgress(QString());
    updateFavoriteFileSpeed(QString());
}

void FavoriteChatMsgDialog::slot_favoriteFileDownlaodFinished(QString strId, bool bSuccess,
                                                              QString strErrorCode)
{
    Q_UNUSED(strErrorCode);
    // After clearWeb() the followed id is empty, so without the first test a report with an empty
    // id would match.
    if (strId.isEmpty() || strId != m_followedFileId)
        return;
    if (bSuccess) {
        // The path is the one stored when the download was started or picked up, since the report
        // carries only the id and the outcome.
        updateFavoriteFileStatus(QStringLiteral("downloaded"), m_downloadPath);
        // The manager has recorded it already; the same path again changes nothing.
        FavoriteFileManager::saveFilePath(m_downloadFileId, m_downloadPath);
    } else {
        updateFavoriteFileStatus(QStringLiteral("unDownloaded"), QString());
    }
}

void FavoriteChatMsgDialog::slot_favoriteFileDownloadProgress(QString strId, int nProgress,
                                                              QString strSpeed)
{
    if (strId.isEmpty() || strId != m_followedFileId)
        return;
    updateFavoriteFileProgress(QString::number(nProgress));
    // Progress goes to the page with each matching report, the speed only when its text changed,
    // which spares the page repeated calls.
    if (strSpeed != m_downloadSpeed) {
        m_downloadSpeed = strSpeed;
        updateFavoriteFileSpeed(strSpeed);
    }
}

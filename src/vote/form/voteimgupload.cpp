/*
 * Takes one option's picture from the file dialog to an object id. A press on the square button
 * leads through slot_uploadPic to uploadPicture, which refuses the file or gives it a task key and
 * hands it to a transfer client; progress and result come back as signals. Every accepted file
 * ends in slot_uploadPictureDone, even one that is never sent, and there signal_textChange tells
 * listeners to look at the option again. The visibility of widget_6 doubles as the mark of an
 * upload under way, which isComplete reads.
 */
#include "form/voteimgupload.h"

#include "core/boundedimagereader.h"
#include "core/commonfun.h"
#include "core/displayclock.h"
#include "records/messages/httpresponsedata.h"
#include "records/messages/httptransferrequest.h"
#include "settings/usersettingdata.h"
#include "transfer/chttpfunnew.h"
#include "ui_voteimgupload.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPointer>
#include <QStandardPaths>

namespace {

const char kPicturePathKey[] = "/defaulOpenPath/addPictruePath";

QString userIni()
{
    const UserSettingData *settings = CommonFun::getUserSettings();
    // Without settings the path is empty, and selectPicture then remembers no folder.
    return settings ? settings->strNewConfigIni : QString();
}

// A file the upload can read that holds a picture, whatever its name says.
bool isPictureFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return false;
    return !BoundedImageReader::formatOf(path).isEmpty();
}

} // namespace

VoteImgUpLoad::VoteImgUpLoad(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::VoteImgUpLoad)
{
    ui->setupUi(this);
    // The form's size is in 96-dpi pixels, like everything the form scales.
    resize(CommonFun::scaleSizeByDpi(size()));
    for (QWidget *hidden : std::initializer_list<QWidget *> {
             ui->widget_5, ui->labName, ui->labSize, ui->pushButton_2, ui->labFail })
        hidden->hide();
    ui->firstChoicelin->clear();
    ui->firstChoicelin->setLimitLength(20);
    setRowTexts();

    connect(ui->widget_7, &VoteImgAddBtn::signal_imgAdd, this, &VoteImgUpLoad::slot_uploadPic);
    connect(ui->firstChoicelin, &CLineEditEx::signal_delete, this, &VoteImgUpLoad::signal_delete);
    connect(ui->firstChoicelin, &CLineEditEx::textChanged, this, &VoteImgUpLoad::slot_textChanged);
    connect(ui->pushButton_2, &QPushButton::clicked, this, &VoteImgUpLoad::slot_cancelUploadPic);
}

VoteImgUpLoad::~VoteImgUpLoad()
{
    delete ui;
}

void VoteImgUpLoad::setRowTexts()
{
    ui->label->setText(tr("imgcannotoversix"));
    ui->labFail->setText(tr("pic") + tr("uploadFail"));
}

QString VoteImgUpLoad::text() const
{
    return ui->firstChoicelin->text();
}

bool VoteImgUpLoad::isTextEmpty() const
{
    return text().isEmpty();
}

bool VoteImgUpLoad::isPictureEmpty() const
{
    return m_strObjectId.isEmpty();
}

bool VoteImgUpLoad::isComplete() const
{
    // isVisibleTo looks at the hidden flags up to this editor, so the answer is right even while
    // the window itself is not shown.
    return !isTextEmpty() && !ui->widget_6->isVisibleTo(this);
}

QString VoteImgUpLoad::objectId() const
{
    return m_strObjectId;
}

void VoteImgUpLoad::setDeleteVisible(bool visible)
{
    ui->firstChoicelin->addDeleteButton();
    ui->firstChoicelin->showDeleteButton(visible);
}

void VoteImgUpLoad::setOptionNumber(int n)
{
    // The number is put after the translated word, so the translation needs no placeholder of its
    // own.
    ui->firstChoicelin->setPlaceholderText((tr("forceVoteChoice") + QStringLiteral("%1")).arg(n));
}

QString VoteImgUpLoad::selectPicture()
{
    const QString ini = userIni();
    QString folder
        = CommonFun::readConfigValue(ini, QLatin1String(kPicturePathKey), QString()).toString();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The dialog runs its own event loop, in which this editor may be deleted. From here on only
    // local values and static calls may be used, no members.
    const QString path
        = QFileDialog::getOpenFileName(nullptr, tr("selectpic"), folder, tr("picfiles"));
    if (!path.isEmpty()) {
        const QString chosenFolder = QFileInfo(path).absolutePath();
        if (!chosenFolder.isEmpty() && !ini.isEmpty())
            CommonFun::setConfigValue(ini, QLatin1String(kPicturePathKey), chosenFolder, 1);
    }
    return path;
}

void VoteImgUpLoad::slot_uploadPic()
{
    // Becomes null if the editor is destroyed while the dialog is open; without the check below
    // uploadPicture would run on a deleted object.
    QPointer<VoteImgUpLoad> self(this);
    const QString path = selectPicture();
    if (self && !path.isEmpty())
        uploadPicture(path);
}

void VoteImgUpLoad::uploadPicture(const QString &chosenPath)
{
    // One spelling of the separators, so the task key and the stored paths are built from the same
    // text.
    const QString path = QString(chosenPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(path);
    // A file of exactly 10485760 bytes is refused, one of 10485759 goes on. The refusal leaves the
    // object id, thumbnail and task key of an earlier picture as they were, and hides widget_6 so
    // that isComplete is not held back.
    if (info.size() >= kMaxPictureBytes) {
        ui->labFail->hide();
        ui->label->show();
        ui->widget_6->hide();
        ui->widget_5->show();
        return;
    }

    ui->labFail->hide();
    ui->label->hide();
    // Must go back to 0 here, because slot_httpProgress never moves the slider backwards.
    ui->horizontalSlider->setValue(0);
    ui->widget_6->show();
    ui->widget_5->show();

    m_nFileSize = info.size();
    // This font only measures the name for shortening; it is not set on the label. The tooltip
    // keeps the full name.
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setWeight(50);
    font.setPixelSize(12);
    ui->labName->setText(
        QFontMetrics(font).elidedText(info.fileName(), Qt::ElideMiddle, ui->labName->width()));
    ui->labName->setToolTip(info.fileName());
    ui->labSize->setText(CommonFun::formatFileSize(m_nFileSize));

    // The moment, down to the millisecond, gives the same file a new key when it is chosen again,
    // so progress of an earlier upload is not taken for this one. The key has to be set before the
    // upload starts.
    m_strTaskKey = taskKeyOf(path, DisplayClock::now());
    m_strUploadingPath = path;
    ui->widget_7->setPicture(path);
    if (isPictureFile(path)) {
        startUpload(m_strTaskKey, path);
    } else {
        // Gone, a folder, unreadable or no picture at all: nothing is sent,
        // and the option ends as an upload that failed.
        QMetaObject::invokeMethod(
            this,
            [this, key = m_strTaskKey] {
                // Does nothing if another picture has been chosen since this call was queued.
                if (key == m_strTaskKey)
                    slot_uploadPictureDone(HttpResponseData());
            },
            Qt::QueuedConnection);
    }
    // The failure above is queued so that it comes after this signal: listeners hear of the
    // beginning before the end.
    emit signal_imgBeginUpLoad();
}

QString VoteImgUpLoad::taskKeyOf(const QString &path, const QDateTime &moment)
{
    return CommonFun::md5HexOfText(path) + moment.toString(QStringLiteral("yyyyMMddhhmmsszzz"));
}

HttpTransferRequest VoteImgUpLoad::uploadRequest(const QString &path, const QString &taskKey)
{
    const QFileInfo info(path);
    HttpTransferRequest request;
    request.setType(1);
    request.localPath = path;
    request.fileName = info.fileName();
    request.fileSha1 = CommonFun::fileSha1(path);
    request.fileSize = QString::number(info.size());
    request.orderValue1 = 0;
    request.transferId = taskKey;
    request.userId = CommonFun::getCurrentUserId();
    return request;
}

void VoteImgUpLoad::startUpload(const QString &taskKey, const QString &path)
{
    auto *client = new CHttpFunNew;
    // With this editor as receiver, both connections vanish when it is destroyed, so a late answer
    // cannot reach a deleted object.
    connect(client, &CHttpFunNew::signal_httpProgress, this, &VoteImgUpLoad::slot_httpProgress,
            Qt::QueuedConnection);
    connect(client, &CHttpFunNew::signal_httpRequestFinished, this,
            &VoteImgUpLoad::slot_uploadPictureDone);
    client->startRequest(uploadRequest(path, taskKey));
}

void VoteImgUpLoad::slot_httpProgress(QString key, qint64 sent, qint64 total)
{
    // The share is taken from the file's own size, not from the reported total, and is held
    // between 0 and 100.
    Q_UNUSED(total)
    if (key != m_strTaskKey)
        return;
    // A picture of 0 bytes is all sent at once.
    const qint64 percentage
        = m_nFileSize > 0 ? qMin<qint64>(100, qMax<qint64>(0, sent) * 100 / m_nFileSize) : 100;
    // Late or repeated reports do not pull the slider back: with 2000 bytes, 500 sent gives 25,
    // and a later report of 400 gives 20 and is ignored.
    if (percentage >= ui->horizontalSlider->value())
        ui->horizontalSlider->setValue(int(percentage));
}

void VoteImgUpLoad::slot_uploadPictureDone(const HttpResponseData &repData)
{
    // Success needs both no error text and a file id; an answer with neither counts as failed.
    if (repData.errorMsg.isEmpty() && !repData.fileId.isEmpty()) {
        m_strObjectId = repData.fileId;
        // Kept together with the object id, so that showUploadFailed can bring back the matching
        // thumbnail.
        m_strUploadedPath = m_strUploadingPath;
        ui->widget_5->hide();
    } else {
        showUploadFailed();
    }
    // Has to follow showUploadFailed, whose setPicture hides the caption again. Without the
    // caption the button would take no more presses.
    ui->widget_7->showReUpload();
    // Sent after success and failure alike, since isComplete may have changed although the text
    // did not.
    emit signal_textChange();
}

void VoteImgUpLoad::showUploadFailed()
{
    // Ends the upload for isComplete: a failed picture does not hold the option back, which keeps
    // its earlier object id or has none.
    ui->widget_6->hide();
    ui->label->hide();
    ui->labFail->show();
    ui->widget_5->show();
    // The option still carries the picture of an earlier upload: that one
    // shows, not the picture that failed.
    if (!m_strObjectId.isEmpty())
        ui->widget_7->setPicture(m_strUploadedPath);
}

void VoteImgUpLoad::slot_textChanged(QString text)
{
    Q_UNUSED(text)
    emit signal_textChange();
}

void VoteImgUpLoad::slot_cancelUploadPic()
{
    // An upload under way cannot be stopped; the button stays hidden.
}

void VoteImgUpLoad::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        // Comes after retranslateUi, which may write the form's own texts into these labels.
        setRowTexts();
    }
    QWidget::changeEvent(event);
}

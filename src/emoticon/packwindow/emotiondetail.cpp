/*
 * Shows a single pack: background, name, description, the grid of its emojis, and either an
 * operate button or a progress box. setPacketDetail stores the record in m_packet, and from then
 * on the platform's signals count only if they carry that record's id. The button and the box take
 * turns: starting a download shows the box, and its end or a refusal brings the button back with
 * the text that fits. Pictures are read from local files, so the slots that report finished
 * downloads fill in what was absent before.
 */
#include "packwindow/emotiondetail.h"
#include "core/boundedimagereader.h"
#include "ui_emotiondetail.h"

#include "constants/shareddefinitions.h"
#include "core/commonfun.h"
#include "emojipack/emojipacketpaths.h"
#include "emojipack/emojiplatform.h"

#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QScrollBar>

namespace {

// Used for the grid's columns and again for its height, which have to agree.
constexpr int kGridColumns = 4;

} // namespace

// initStyle also makes the connections, so it may run only once and needs the form built first.
EmotionDetail::EmotionDetail(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::EmotionDetail)
{
    ui->setupUi(this);
    initStyle();
}

EmotionDetail::~EmotionDetail()
{
    delete ui;
}

QString EmotionDetail::defaultBackground()
{
    return QStringLiteral("Resources/images/Emotion/emotionDetailBackGroup.png");
}

void EmotionDetail::initStyle()
{
    ui->lblEmotionName->setStyleSheet(QStringLiteral(
        "QLabel#lblEmotionName{font-family:Microsoft YaHei; font-size:16px; color:#444444;}"));
    ui->lblEmotionDetail->setStyleSheet(QStringLiteral(
        "QLabel#lblEmotionDetail{font-family:Microsoft YaHei; font-size:14px; color:#aaaaaa;}"));
    ui->progressBar->setFixedHeight(10);
    // Matches the whole percentages that slot_downloadPackageProgress computes.
    ui->progressBar->setRange(0, 100);
    ui->progressBar->setValue(0);
    // The page's contents lie below the scroll area's viewport, which the
    // window's scaling passes over.
    CommonFun::scaleWidgetByDpi(ui->scrollAreaWidgetContents);
    setBackground(defaultBackground());
    ui->btnCancel->setIcon(QIcon(QStringLiteral("Resources/images/icon/ic_main_delete1.png")));
    ui->btnCancel->setToolTip(tr("cancel"));
    ui->listEmotionView->installEventFilter(this);
    // Mouse events of a scroll area arrive at its viewport, so a filter on the view alone would
    // miss the clicks.
    ui->listEmotionView->viewport()->installEventFilter(this);
    ui->scrollArea->installEventFilter(this);
    // The background follows the label's size once the page is laid out.
    ui->lblBackGroudImage->installEventFilter(this);

    connect(ui->btnOperate, &PushButtonEx::clicked, this, &EmotionDetail::slot_addEmotion);
    connect(ui->btnCancel, &QPushButton::clicked, this, &EmotionDetail::slot_cancelAddEmotion);
    EmojiPlatform *platform = EmojiPlatform::instance();
    connect(platform, &EmojiPlatform::signal_downloadPackageProgress, this,
            &EmotionDetail::slot_downloadPackageProgress);
    connect(platform, &EmojiPlatform::signal_downloadPackageFinish, this,
            &EmotionDetail::slot_downloadPackageFinish);
    connect(platform, &EmojiPlatform::signal_downloadPackageThumbnailsFinish, this,
            &EmotionDetail::slot_downloadPackageThumbnailsFinish);
    connect(platform, &EmojiPlatform::signal_AddEmojiPacket, this,
            &EmotionDetail::slot_addEmojiPacket);
}

// Remembers the path even when it cannot be read, since the next resize tries it again. An
// unreadable picture clears the label; choosing the default instead is up to the callers.
void EmotionDetail::setBackground(const QString &path)
{
    m_backgroundPath = path;
    const QPixmap picture = BoundedImageReader::readPixmap(path);
    if (picture.isNull()) {
        ui->lblBackGroudImage->clear();
        return;
    }
    // Scales from the freshly read original, so repeated resizes do not blur the picture further.
    // The proportions are kept: 800 by 400 in a label of 400 by 300 becomes 400 by 200.
    ui->lblBackGroudImage->setPixmap(
        picture.scaled(ui->lblBackGroudImage->size(), Qt::KeepAspectRatio, Qt::FastTransformation));
}

// Fills the page from one record. With status 1 the emojis are listed at once; otherwise the grid
// is emptied and downloadStatus decides: 0 offers "add", 2 offers "retry", and other values show
// the progress box.
void EmotionDetail::setPacketDetail(const EmojiPacketDetail &detail)
{
    // Stored first, because the slots below compare ids with it and rebuild the grid from its
    // emojis.
    m_packet = detail;
    const QString background = EmojiPacketPaths::backgroundPath(detail);
    // The default stands in until slot_updateBackGroudImage reports the downloaded file.
    setBackground(EmojiPacketPaths::isPresent(background) ? background : defaultBackground());
    ui->lblEmotionName->setText(detail.name);
    ui->lblEmotionDetail->setText(detail.description);
    ui->lblEmotionDetail->setToolTip(detail.description);

    if (detail.status == 1) {
        ui->processWidget->hide();
        ui->btnOperate->show();
        if (detail.downloadStatus == 1) {
            ui->btnOperate->setEnabled(false);
            ui->btnOperate->setText(tr("added"));
        } else if (detail.downloadStatus == 2) {
            ui->btnOperate->setEnabled(true);
            ui->btnOperate->setText(tr("retry"));
        }
        showEmojis(detail.emojis);
        return;
    }
    ui->listEmotionView->clearData();
    if (detail.downloadStatus == 0 || detail.downloadStatus == 2) {
        ui->processWidget->hide();
        showOperateButton(true, detail.downloadStatus == 0 ? tr("add") : tr("retry"));
    } else {
        // A download under way: the box keeps the bar's last value.
        ui->btnOperate->hide();
        // Not done through showProgressBox, which would set the bar back to 0 in the middle of a
        // download.
        ui->processWidget->show();
    }
}

// Builds one grid record per emoji from its index and two paths; whether the files exist is not
// checked here. An empty list leaves the grid as it is.
void EmotionDetail::showEmojis(const QList<EmojiDetail> &emojis)
{
    if (emojis.isEmpty())
        return;
    QList<GIFEMOTICON> records;
    records.reserve(emojis.size());
    for (const EmojiDetail &emoji : emojis) {
        GIFEMOTICON record;
        record.reserved = emoji.index;
        record.imagePath = EmojiPacketPaths::picturePath(emoji);
        record.showImagePath = EmojiPacketPaths::thumbnailPath(emoji);
        records.append(record);
    }
    ui->listEmotionView->setColumnCount(kGridColumns);
    ui->listEmotionView->setData(records);
    // One row more than the full rows: the page scrolls, never the grid.
    ui->listEmotionView->setFixedHeight(ui->listEmotionView->getCellSize()
                                        * (records.size() / kGridColumns + 1));
}

// Called on leaving the page, so the next pack does not open on the previous one's pictures or
// scroll position.
void EmotionDetail::resetPage()
{
    setBackground(defaultBackground());
    ui->listEmotionView->clearData();
    ui->scrollArea->verticalScrollBar()->setValue(0);
}

// Does not hide the progress box; its callers do that beforehand, so that the two are not shown
// together.
void EmotionDetail::showOperateButton(bool enabled, const QString &text)
{
    ui->btnOperate->setEnabled(enabled);
    ui->btnOperate->setText(text);
    ui->btnOperate->show();
}

// For the start of a download: the bar begins at 0, whatever an earlier one left in it.
void EmotionDetail::showProgressBox()
{
    ui->btnOperate->hide();
    ui->progressBar->setValue(0);
    ui->processWidget->show();
}

// The box is shown before the request, so a refusal that arrives during the call finds it in place
// and can replace it with "retry".
void EmotionDetail::slot_addEmotion()
{
    showProgressBox();
    EmojiPlatform::instance()->addEmojiPacket(m_packet.packetId);
}

void EmotionDetail::slot_cancelAddEmotion()
{
    // The box stays until the downloader reports the pack as finished.
    EmojiPlatform::instance()->abortDownload(m_packet.packetId);
}

void EmotionDetail::slot_downloadPackageProgress(QString strPackageID, qlonglong iComplete,
                                                 qlonglong iTotal)
{
    // Downloads of other packs report through the same signal and must not move this bar.
    if (strPackageID != m_packet.packetId)
        return;
    // isVisibleTo asks whether the box would show if this page did. Plain isVisible is false while
    // the page is hidden, and each report would then reset the bar.
    if (!ui->processWidget->isVisibleTo(this))
        showProgressBox();
    // A pack without emojis reports (0, 0): nothing is left to fetch.
    const qlonglong percent = iTotal <= 0 || iComplete >= iTotal ? 100 : iComplete * 100 / iTotal;
    ui->progressBar->setValue(int(percent));
}

// Success leaves a disabled "added" button, anything else an enabled "retry" that runs
// slot_addEmotion again.
void EmotionDetail::slot_downloadPackageFinish(QString strPackageID, bool bResult)
{
    if (strPackageID != m_packet.packetId)
        return;
    ui->processWidget->hide();
    showOperateButton(!bResult, bResult ? tr("added") : tr("retry"));
}

void EmotionDetail::slot_addEmojiPacket(int iCode, EmojiPacketDetail emojiPacket)
{
    // A refused add starts no download: the box would wait for ever.
    if (iCode == 0 || emojiPacket.packetId != m_packet.packetId)
        return;
    ui->processWidget->hide();
    showOperateButton(true, tr("retry"));
}

// The paths do not change; the grid is given the same records again now that the thumbnails have
// been fetched.
void EmotionDetail::slot_downloadPackageThumbnailsFinish(QString strPackageID, bool bResult)
{
    if (bResult && strPackageID == m_packet.packetId)
        showEmojis(m_packet.emojis);
}

// Checks the id and then the file, so the current background stays if the reported picture is not
// there.
void EmotionDetail::slot_updateBackGroudImage(QString id, QString strPictruePath)
{
    if (id == m_packet.packetId && EmojiPacketPaths::isPresent(strPictruePath))
        setBackground(strPictruePath);
}

void EmotionDetail::slot_updateEmotion(QString id)
{
    if (id == m_packet.packetId)
        showEmojis(m_packet.emojis);
}

// Handles three things: it keeps clicks from the grid, restyles the scroll bar as the pointer
// enters or leaves, and refits the background.
bool EmotionDetail::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == ui->listEmotionView || watched == ui->listEmotionView->viewport()) {
        // View only: the grid selects and opens nothing here.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
            || type == QEvent::MouseButtonDblClick)
            return true;
    } else if (watched == ui->scrollArea) {
        if (type == QEvent::Leave)
            ui->scrollArea->verticalScrollBar()->setStyleSheet(SCROLLBAR_STYLE_LEAVE);
        else if (type == QEvent::Enter)
            ui->scrollArea->verticalScrollBar()->setStyleSheet(SCROLLBAR_STYLE_ENTER);
    } else if (watched == ui->lblBackGroudImage && type == QEvent::Resize) {
        // Passes the member to a function that assigns it to itself; QString allows that, and the
        // reference stays valid for the read that follows.
        setBackground(m_backgroundPath);
    }
    return QWidget::eventFilter(watched, event);
}

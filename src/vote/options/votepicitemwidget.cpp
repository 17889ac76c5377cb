/*
 * Presents one option of a picture vote as a tile and draws it in one of three looks: idle,
 * hovered or chosen. setOptionData stores the option, asks for the picture and works out the
 * ratio, then ends in setSelected, which picks the look from m_bSelected and m_bHovered. A press
 * on the check button emits signal_OptionSelect, and the receiver answers through setSelected. The
 * style sheets are templates set up once in the constructor and filled with colours and gradient
 * stops at each change of look. The context menu opens the picture or saves a copy through
 * savePicture.
 */
#include "options/votepicitemwidget.h"

#include "cmenuex.h"
#include "core/boundedimagereader.h"
#include "core/commonfun.h"
#include "core/displayclock.h"
#include "core/maineventprocess.h"
#include "core/mainsignalsender.h"
#include "core/wholefilecommit.h"
#include "records/account/sysuidata.h"
#include "records/messages/httpresponsedata.h"
#include "settings/userconfig.h"
#include "shared/voteoptionpicture.h"
#include "shared/voteskin.h"
#include "shared/votestylesheet.h"
#include "shared/votetextelide.h"
#include "ui_votepicitemwidget.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QStandardPaths>

#include <cmath>

namespace {

const char kTileClass[] = "VotePicItemWidget";
// RGB triples for the style templates. The idle pair and the green pair belong together: ground
// and bar fill change at the same time.
const char kIdleBack[] = "244,244,244";
const char kGreenBack[] = "235,251,235";
const char kIdleFill[] = "221,221,221";
const char kGreenFill[] = "165,231,176";

// The new file is written beside the target and renamed over it, so a save
// that fails keeps the file the user had under that name.
void savePicture(const QString &source, const QString &target, bool copyBytes)
{
    // The content is gathered in memory first, so a source that cannot be read ends the save
    // before the target is touched.
    QByteArray bytes;
    // Decoded within the picture bounds: a picture from the service is outside data.
    const QPixmap picture = copyBytes ? QPixmap() : BoundedImageReader::readPixmap(source);
    // The target's suffix chooses the format: a jpg picture saved under a .png name is converted,
    // provided it can be decoded.
    const QByteArray format = QFileInfo(target).suffix().toLatin1();
    QBuffer buffer(&bytes);
    // A name whose suffix names no format Qt writes keeps the bytes.
    const bool encoded = !picture.isNull() && !format.isEmpty()
        && buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, format.constData());
    // Also the way for copyBytes and for a picture that does not decode. readAll replaces whatever
    // a failed encoder left in bytes.
    if (!encoded) {
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly))
            return;
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return;
    }
    writeWholeFile(target, bytes);
}

QString ratioText(float ratio)
{
    // Six significant digits drop the noise of widening a float: 0.37f prints as 0.37.
    return QString::number(double(ratio), 'g', 6);
}

} // namespace

VotePicItemWidget::VotePicItemWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::VotePicItemWidget)
{
    ui->setupUi(this);
    // The filters go in before any style sheet is set here, so that eventFilter sees the count
    // line's first Polish event.
    for (QWidget *watched : { ui->btnWidget, ui->widget, static_cast<QWidget *>(ui->lblbtn),
                              ui->backWidget, static_cast<QWidget *>(ui->lblprogress) })
        watched->installEventFilter(this);

    // The templates are filled by chained arg calls, each replacing the lowest number left, so the
    // values must be given in numeric order.
    m_strBackStyle = QStringLiteral("QWidget{background-color: rgba(%1, %2);}");
    m_strFrameStyle = QStringLiteral("QWidget#backWidget{border:1px solid %1;}");
    // The gradient paints the share: one colour from 0 to %5, then another from %8 to the end. The
    // two stops lie close together, which makes the edge look sharp.
    m_strProgressStyle = QStringLiteral(
        "padding-left:10px;color: rgba(%1, %2); font-size:12px;background-color: "
        "qlineargradient(spread : pad, x1 : 0, y1 : 0, x2 : 1, y2 : 0, stop : 0 rgba(%3, %4), "
        "stop : %5 rgba(%6, %7), stop : %8 rgba(%9, %10), stop : 1 rgba(%11, %12)); ");
    applyStyleSheet(this, backLook(false));
    // The fixed looks inside the frame, in one sheet read once per tile: the
    // check button and its mark let the picture show through, and the title's
    // font.
    applyStyleSheet(ui->backWidget,
                    QStringLiteral("QWidget#btnWidget, QLabel#lblbtn{background:transparent;}"
                                   "QLabel#lblInfo{font-family:Microsoft YaHei; font-size:12px;"
                                   "padding-left:8px;}"));
    setCheckIcon(false);
    // A starting sheet with both inner stops at 0, so no share is shown; setOptionData ends by
    // writing the real bar.
    applyStyleSheet(ui->lblprogress,
                    m_strProgressStyle.arg(QStringLiteral("148,148,148"))
                        .arg(255)
                        .arg(QStringLiteral("255, 255, 255"))
                        .arg(255)
                        .arg(0)
                        .arg(QStringLiteral("255, 255, 255"))
                        .arg(255)
                        .arg(0)
                        .arg(QStringLiteral("0,0,0"))
                        .arg(0)
                        .arg(QStringLiteral("0,0,0"))
                        .arg(0));

    CommonFun::scaleWidgetByDpi(this);
    connect(MainSignalSender::instance(), &MainSignalSender::signal_skinChange, this,
            &VotePicItemWidget::slot_skinChange);
}

VotePicItemWidget::~VotePicItemWidget()
{
    delete ui;
}

void VotePicItemWidget::setOptionData(VoteOptionItem option, bool showResult, bool canVote,
                                      int voteNum)
{
    m_strOptionId = option.optionId;
    m_bSelected = option.optionSelect;
    m_bCanVote = canVote;
    ui->lblprogress->setVisible(showResult);
    // The line must be made visible before this, because eventFilter swallows Polish while it is
    // hidden. Qt sends that event to a widget once on its own, so the one held back is sent by
    // hand here.
    if (showResult && m_bCountLineUnpolished) {
        m_bCountLineUnpolished = false;
        QEvent polish(QEvent::Polish);
        QCoreApplication::sendEvent(ui->lblprogress, &polish);
    }

    setVoteItemPic(option.objectId);

    QFont font(QStringLiteral("Microsoft YaHei"));
    // The title is measured in the font family the style sheet gives the label, at the scaled
    // size. The padding is taken off on both sides: at scale 1 a 160 pixel label leaves 144 for
    // the text.
    font.setPixelSize(CommonFun::scaleByDpi(12));
    ui->lblInfo->setText(elideTextToWidth(
        option.title, ui->lblInfo->width() - 2 * CommonFun::scaleByDpi(8), QFontMetrics(font)));
    ui->lblprogress->setText(QStringLiteral("%1/%2(%3%)")
                                 .arg(option.selectNum)
                                 .arg(voteNum)
                                 .arg(option.totalPercentage));

    // The tile reads the share as a floating-point number of percent; the
    // line's stops stay inside [0, 1] whatever the service sends.
    bool read = false;
    // A share of "37.5" gives 0.375. Text that is no number becomes 0, and so does "nan", which
    // toFloat accepts.
    const float share = option.totalPercentage.toFloat(&read);
    m_fRatio = read && !std::isnan(share) ? share / 100.0f : 0.0f;
    if (m_fRatio == 1.0f)
        m_fRatio = 0.999f;
    // The cap leaves room for the end stop: "100" gives stops of 0.999 and 1, a negative share 0
    // and 0.001.
    m_fRatio = std::min(0.999f, std::max(0.0f, m_fRatio));
    m_fRatioEnd = m_fRatio + 0.001f;
    // Comes last because the look it applies reads both ratios.
    setSelected(m_bSelected);
}

// Chosen outranks hovered, and hovered outranks idle. m_bHovered is set on entering an unchosen
// tile, so one that is chosen and unchosen before the pointer leaves falls back to the hover look.
void VotePicItemWidget::setSelected(bool selected)
{
    m_bSelected = selected;
    setCheckIcon(selected);
    if (selected)
        applyChosenLook();
    else if (m_bHovered)
        applyHoverLook();
    else
        applyIdleLook();
}

// slot_downPicDone has to name the same area widget and path, or the finished picture would go
// elsewhere.
void VotePicItemWidget::setVoteItemPic(const QString &strObjectId)
{
    VoteOptionPicture::show(this, { kTileClass, ui->widget, VoteOptionPicture::Display::Area },
                            strObjectId, &m_strPicPath,
                            [this](const HttpResponseData &result) { slot_downPicDone(result); });
}

void VotePicItemWidget::slot_downPicDone(const HttpResponseData &repData)
{
    VoteOptionPicture::finish({ kTileClass, ui->widget, VoteOptionPicture::Display::Area }, repData,
                              &m_strPicPath);
}

bool VotePicItemWidget::resizePic(QString strFilePath)
{
    return VoteOptionPicture::resize(kTileClass, strFilePath);
}

QString VotePicItemWidget::backLook(bool green) const
{
    // The QWidget selector reaches child widgets too, which is why the check button and its mark
    // get a transparent ground of their own in the constructor.
    return m_strBackStyle.arg(QLatin1String(green ? kGreenBack : kIdleBack)).arg(255);
}

QString VotePicItemWidget::frameLook() const
{
    // The colour is read from the skin on each call, so a tile chosen after a skin change gets the
    // new one.
    return m_strFrameStyle.arg(VoteSkin::current().buttonColour);
}

QString VotePicItemWidget::progressLook(const char *filled) const
{
    // With a ratio of 0.375 the fill runs to 0.375 and the bar is fully transparent from 0.376 on.
    // The text colour is the same in every look.
    return CommonFun::scaleStyleSheetByDpi(m_strProgressStyle.arg(QStringLiteral("148,148,148"))
                                               .arg(255)
                                               .arg(QLatin1String(filled))
                                               .arg(255)
                                               .arg(ratioText(m_fRatio))
                                               .arg(QLatin1String(filled))
                                               .arg(255)
                                               .arg(ratioText(m_fRatioEnd))
                                               .arg(QStringLiteral("0,0,0"))
                                               .arg(0)
                                               .arg(QStringLiteral("0,0,0"))
                                               .arg(0));
}

void VotePicItemWidget::applyIdleLook()
{
    applyStyleSheet(this, backLook(false));
    applyStyleSheet(ui->lblprogress, progressLook(kIdleFill));
}

void VotePicItemWidget::applyHoverLook()
{
    applyStyleSheet(this, backLook(true));
    applyStyleSheet(ui->lblprogress, progressLook(kGreenFill));
}

void VotePicItemWidget::applyChosenLook()
{
    // Ground and frame go in as one sheet, since a widget holds a single sheet and a second call
    // would replace the first.
    applyStyleSheet(this, backLook(true) + frameLook());
    applyStyleSheet(ui->lblprogress, progressLook(kGreenFill));
}

void VotePicItemWidget::setCheckIcon(bool chosen)
{
    showCheckMark(chosen ? VoteSkin::CheckMark::Pressed : VoteSkin::CheckMark::Normal);
}

void VotePicItemWidget::showCheckMark(VoteSkin::CheckMark look)
{
    // Changes the mark's picture but not m_bSelected, so hovering can use it without choosing. The
    // mark is made for the label's present size.
    ui->lblbtn->setPixmap(VoteSkin::current().checkMark(look, ui->lblbtn->size()));
}

CMenuEx *VotePicItemWidget::menu()
{
    // Made on the first request: a grid of many tiles opens few menus.
    if (!m_pMenu) {
        // Parented to the picture area, so menu and actions are deleted with the tile. The actions
        // are kept in members for slot_menuClick to compare and changeEvent to rename.
        m_pMenu = new CMenuEx(ui->widget);
        m_pMenu->setMenuStyle(2);
        m_pActLookup = new QAction(tr("lookupOriginalPic"), ui->widget);
        m_pActSaveAs = new QAction(tr("saveas"), ui->widget);
        m_pMenu->addAction(m_pActLookup);
        m_pMenu->addAction(m_pActSaveAs);
        connect(m_pMenu, &QMenu::triggered, this, &VotePicItemWidget::slot_menuClick);
    }
    return m_pMenu;
}

void VotePicItemWidget::enterEvent(QEvent *event)
{
    // While the user may not vote, ground and bar do not react to the pointer.
    if (m_bCanVote) {
        if (m_bSelected) {
            applyChosenLook();
        } else {
            m_bHovered = true;
            applyHoverLook();
        }
    }
    QWidget::enterEvent(event);
}

void VotePicItemWidget::leaveEvent(QEvent *event)
{
    if (m_bCanVote) {
        // Cleared for a chosen tile as well, so that unchoosing it later leads to the idle look.
        m_bHovered = false;
        if (m_bSelected)
            applyChosenLook();
        else
            applyIdleLook();
    }
    QWidget::leaveEvent(event);
}

void VotePicItemWidget::contextMenuEvent(QContextMenuEvent *event)
{
    // mapTo brings both rectangles into the tile's coordinates, which event->pos() uses. The check
    // mark is cut out of the picture, so a right click on it opens no menu.
    const QRect picture(ui->widget->mapTo(this, QPoint(0, 0)), ui->widget->size());
    const QRect checkMark(ui->lblbtn->mapTo(this, QPoint(0, 0)), ui->lblbtn->size());
    if (picture.contains(event->pos()) && !checkMark.contains(event->pos()))
        menu()->exec(QCursor::pos());
}

bool VotePicItemWidget::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == ui->lblprogress && type == QEvent::Polish && ui->lblprogress->isHidden()) {
        // The grid's tiles keep their count line hidden: its gradient sheet,
        // a fifth of what a tile costs to show, is read when it is first
        // shown (setOptionData) instead of with the rest of the tile.
        m_bCountLineUnpolished = true;
        return true;
    }
    // Qt delivers the second press of a quick pair as a double click; if it were not counted, fast
    // choosing and unchoosing would lose that click.
    const bool leftPress = (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    if (watched == ui->btnWidget && leftPress) {
        if (m_bCanVote) {
            // The pressed look; the grid's answer sets the final one.
            applyStyleSheet(this, backLook(true) + frameLook());
            emit signal_OptionSelect(m_strOptionId);
        }
        // Consumed whether or not the user may vote, so a left press on the button does not travel
        // on to its parents.
        return true;
    }
    if (watched == ui->widget && type == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        MainEventProcess::showHtmlImg(m_strPicPath, { m_strPicPath });
    } else if (watched == ui->backWidget && !m_bSelected) {
        // A chosen tile is left out by the test above and keeps its pressed mark.
        if (type == QEvent::Enter)
            showCheckMark(VoteSkin::CheckMark::Hover);
        else if (type == QEvent::Leave)
            showCheckMark(VoteSkin::CheckMark::Normal);
    }
    return QWidget::eventFilter(watched, event);
}

void VotePicItemWidget::slot_menuClick(QAction *action)
{
    if (!action)
        return;
    if (action == m_pActLookup)
        MainEventProcess::showHtmlImg(m_strPicPath, { m_strPicPath });
    else if (action == m_pActSaveAs)
        saveAs();
}

void VotePicItemWidget::saveAs()
{
    // Both this path and the answer are brought to forward slashes, or the comparison at the end
    // would see a difference where there is none.
    QString folder
        = UserConfig::getDefaulOpenPathSavePicPath().replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString suffix = QFileInfo(m_strPicPath).suffix();
    const QString filter = CommonFun::getImageFileFilter(suffix);
    const QString proposed = QFileInfo(folder).absoluteFilePath() + QLatin1Char('/')
        + tr("lumexPhoto") + DisplayClock::now().toString(QStringLiteral("yyyyMMddhhmmsszzz"))
        + QLatin1Char('.') + suffix;
    // Copied out of the tile, since m_strPicPath may be gone with it after the dialog.
    const QString picture = m_strPicPath;
    // The grid deletes its tiles when a vote result arrives or the list is
    // cleared, which may happen while the dialog runs.
    QPointer<VotePicItemWidget> self(this);
    const QString answer = QFileDialog::getSaveFileName(nullptr, tr("saveas"), proposed, filter);

    // From here on no member is touched unless self shows that the tile is alive. The file is
    // tested after the dialog, as it may have vanished meanwhile.
    if (QFileInfo::exists(picture)) {
        // A GIF is copied byte for byte, because Qt has no GIF writer and a pixmap would keep a
        // single frame. An empty answer means the dialog was cancelled.
        if (!answer.isEmpty())
            savePicture(picture, answer, filter.toLower().contains(QLatin1String("gif")));
        if (self)
            window()->activateWindow();
    }

    QString answerFolder = QString(answer).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "D:/pics/a.png" has its last slash at index 7 and leaves "D:/pics". A cancelled dialog gives
    // no slash, stays empty and stores nothing.
    const int slash = answerFolder.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        answerFolder = answerFolder.left(slash);
    // The folder is remembered even if the picture could not be written; an unchanged one is not
    // stored again.
    if (!answerFolder.isEmpty() && answerFolder != folder)
        UserConfig::setDefaulOpenPathSavePicPath(answerFolder);
}

void VotePicItemWidget::slot_skinChange(const SysUIData &)
{
    setCheckIcon(m_bSelected);
}

void VotePicItemWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        // Both actions are made together in menu(), so one test covers the two. Before the first
        // menu there is nothing to rename.
        if (m_pActLookup) {
            m_pActLookup->setText(tr("lookupOriginalPic"));
            m_pActSaveAs->setText(tr("saveas"));
        }
    }
    QWidget::changeEvent(event);
}

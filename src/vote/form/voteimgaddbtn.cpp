/*
 * Shows one of three looks, moved on by its owner: the glyph, a bare thumbnail, or the thumbnail
 * with its caption. setPicture hides glyph and caption, and showReUpload brings the caption back,
 * so the visibility of these two labels is itself the state that mousePressEvent reads. A press
 * only emits signal_imgAdd; choosing and uploading the file is left to the receiver.
 */
#include "form/voteimgaddbtn.h"

#include "core/boundedimagereader.h"
#include "core/commonfun.h"
#include "shared/voteskin.h"
#include "ui_voteimgaddbtn.h"

#include <QEvent>
#include <QImageReader>
#include <QPixmap>

VoteImgAddBtn::VoteImgAddBtn(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::VoteImgAddBtn)
    , m_strIconStyle(QStringLiteral("QLabel#label{background:transparent;color: %1;font: 19px;}"))
{
    ui->setupUi(this);
    setMouseTracking(true);

    ui->label->setFont(CommonFun::getIconFont());
    ui->label->setText(QString(QChar(0xE691)));
    // Unscaled: the option's editor is scaled with everything in it.
    ui->label->setStyleSheet(m_strIconStyle.arg(VoteSkin::current().greyIconColour));

    ui->label->move(CommonFun::scaleByDpi(15), CommonFun::scaleByDpi(13));
    ui->label_2->move(0, CommonFun::scaleByDpi(32));
    ui->label_2->hide();
    ui->label_2->setText(QLatin1Char(' ') + tr("forceVoteReUpLoad"));

    // The widget filters its own events, so the glyph is recoloured before the ordinary handlers
    // run.
    installEventFilter(this);
}

VoteImgAddBtn::~VoteImgAddBtn()
{
    delete ui;
}

void VoteImgAddBtn::setPicture(const QString &path)
{
    // Hidden with the glyph: nothing here answers a press until the upload
    // has ended.
    ui->label->hide();
    ui->label_2->hide();
    // Read by content (the reader's rule), so a picture named with the wrong
    // suffix shows too; the user's own file is never renamed or copied for it.
    QImageReader reader(path);
    // Applies the orientation stored in a photo, so one taken sideways shows upright.
    reader.setAutoTransform(true);
    const QPixmap picture = QPixmap::fromImage(BoundedImageReader::read(&reader));
    const QSize side = CommonFun::scaleSizeByDpi(QSize(50, 50));
    // Resized first, because the scaling below reads the label's size: in a 50 by 50 label a 200
    // by 100 picture becomes 50 by 25.
    ui->label_3->resize(side);
    ui->label_3->setPixmap(
        picture.isNull()
            ? QPixmap()
            : picture.scaled(ui->label_3->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    ui->label_3->show();
}

void VoteImgAddBtn::showReUpload()
{
    ui->label_2->show();
    // The caption overlaps the thumbnail and must be stacked above it to be seen.
    ui->label_2->raise();
}

void VoteImgAddBtn::setGlyphColour(const QString &colour)
{
    ui->label->setStyleSheet(CommonFun::scaleStyleSheetByDpi(m_strIconStyle.arg(colour)));
}

bool VoteImgAddBtn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && ui->label->isVisibleTo(this)) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::Enter:
            setGlyphColour(VoteSkin::current().themeColour);
            break;
        case QEvent::Leave:
            setGlyphColour(VoteSkin::current().greyIconColour);
            break;
        default:
            break;
        }
    }
    // The base filter returns false, so the press still reaches mousePressEvent.
    return QWidget::eventFilter(watched, event);
}

void VoteImgAddBtn::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    if (ui->label->isVisibleTo(this) || ui->label_2->isVisibleTo(this))
        emit signal_imgAdd();
}

void VoteImgAddBtn::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->label_2->setText(tr("forceVoteReUpLoad"));
    QWidget::changeEvent(event);
}

/*
 * Keeps an avatar picture scaled to the label and paints it in colour or grey by the connection
 * state at that moment. Setting a path replaces the pixmap and then cuts the label's shape to
 * rounded corners. Painting bypasses QLabel's own, so label text would not show.
 */
#include "headlabel.h"

#include "core/boundedimagereader.h"
#include "core/commonfun.h"

#include <QBitmap>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>

namespace {

const char kHeadLabelDefault[] = "Resources/images/FriendDetail/defaultHead.png";
const int kHeadLabelCornerRadius = 4;

} // namespace

HeadLabel::HeadLabel(QWidget *parent)
    : QLabel(parent)
{
    setStyleSheet(QStringLiteral("border:2px groove gray;border-radius:10px;padding:2px 4px;"));
}

void HeadLabel::setHeadPath(const QString &path)
{
    const QString fallback = QString::fromLatin1(kHeadLabelDefault);
    QPixmap picture = BoundedImageReader::readPixmap(CommonFun::fixImageSuffix(path, fallback, true));
    if (picture.isNull())
        picture.load(fallback);
    // Scaled to the size the label has now, ignoring proportions, so the label should have its
    // final size before this call.
    setPixmap(picture.scaled(width(), height(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    update();
    repaint();

    QBitmap mask(size());
    // In a widget mask black pixels stay and white ones are cut away, so only the rounded
    // rectangle drawn below remains visible and clickable.
    mask.fill(Qt::white);
    QPainter painter(&mask);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawRoundedRect(mask.rect(), kHeadLabelCornerRadius, kHeadLabelCornerRadius,
                            Qt::AbsoluteSize);
    // Drawing must be finished before the bitmap is handed over as the mask.
    painter.end();
    setMask(mask);
}

void HeadLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit signal_clickHeadLabel();
    QLabel::mouseReleaseEvent(event);
}

// The whole picture always fills the whole label; a partial update only
// limits what is drawn again.
void HeadLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPixmap own = pixmap(Qt::ReturnByValue);
    const QPixmap picture = own.isNull() ? QPixmap(QString::fromLatin1(kHeadLabelDefault)) : own;
    if (CommonFun::isConnected()) {
        painter.drawPixmap(rect(), picture);
        return;
    }
    // QIcon derives the disabled look from the normal picture, so no grey file is needed.
    const QPixmap grey = QIcon(picture).pixmap(picture.size(), QIcon::Disabled, QIcon::On);
    painter.drawPixmap(rect(), grey);
}

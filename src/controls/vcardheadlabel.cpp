/*
 * Builds three pictures ahead of painting, the head, the frame and the level badge, and paintEvent
 * stacks them in that order. Each setter fits its picture to the label's size or mode at the time
 * of the call, so the size and setDisplayMode belong before the others. Only setHeadImage repaints
 * at once.
 */
#include "vcardheadlabel.h"

#include "core/boundedimagereader.h"
#include "core/commonfun.h"

#include <QPainter>

namespace {

const QString kDefaultHead = QStringLiteral("Resources/images/FriendDetail/defaultHead.png");
const QString kLevelPicture = QStringLiteral("Resources/images/GloryHall/level%1.png");

// The picture at `path` fitted into `size`; none, and nothing printed about
// it, when the path is empty or the file does not load.
QPixmap fittedPicture(const QString &path, const QSize &size)
{
    const QPixmap picture = BoundedImageReader::readPixmap(path);
    return picture.isNull() ? QPixmap()
                            : picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

VcardHeadLabel::VcardHeadLabel(QWidget *parent)
    : QLabel(parent)
    , m_border(CommonFun::scaleByDpi(2))
{
}

void VcardHeadLabel::setHeadImage(const QString &path)
{
    m_headPath = path;
    const QString file = CommonFun::fixImageSuffix(path, kDefaultHead, false);
    // Mode 1 has a fixed head of 40 design pixels; other modes fill the label's width.
    const int diameter = m_displayMode == 1 ? CommonFun::scaleByDpi(40) : width();
    m_head = CommonFun::roundPixmapFromFile(file, diameter);
    repaint();
}

void VcardHeadLabel::setHeadFrame(const QString &path)
{
    m_hasFrame = true;
    if (!path.isEmpty()) {
        m_ring = false;
        // The border grows with the label, 5 parts in 40: at scale 1 a label 80 wide gets 80 * 5 /
        // 40 = 10. Multiplying first keeps the integer division from losing the fraction early.
        m_border = width() * CommonFun::scaleByDpi(5) / CommonFun::scaleByDpi(40);
    } else {
        m_ring = true;
        m_border = CommonFun::scaleByDpi(2);
    }
    m_frame = fittedPicture(path, size());
}

void VcardHeadLabel::setLevel(int level)
{
    m_level = level;
    m_hasLevel = true;
    m_levelPicture = fittedPicture(kLevelPicture.arg(level), size());
}

void VcardHeadLabel::setDisplayMode(int mode)
{
    m_displayMode = mode;
}

void VcardHeadLabel::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    QRect headRect(0, 0, w, h);
    if (m_displayMode == 1) {
        if (m_ring) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, 100));
            painter.drawEllipse(QRect(CommonFun::scaleByDpi(6), CommonFun::scaleByDpi(6),
                                      CommonFun::scaleByDpi(42), CommonFun::scaleByDpi(42)));
        }
        // The head leaves a margin of 1 design pixel inside the 42-pixel ring that starts at 6.
        headRect = QRect(CommonFun::scaleByDpi(7), CommonFun::scaleByDpi(7),
                         CommonFun::scaleByDpi(40), CommonFun::scaleByDpi(40));
    } else if (m_hasFrame) {
        // The head shrinks by the border on each side: width 80 and border 10 leave 60.
        headRect = QRect(m_border, m_border, w - 2 * m_border, h - 2 * m_border);
    }
    painter.drawPixmap(headRect, m_head);
    // The frame and then the badge cover the whole label, so they must follow the head.
    if (m_hasFrame && !m_frame.isNull())
        painter.drawPixmap(QRect(0, 0, w, h), m_frame);
    if (m_hasLevel && !m_levelPicture.isNull())
        painter.drawPixmap(QRect(0, 0, w, h), m_levelPicture);
}

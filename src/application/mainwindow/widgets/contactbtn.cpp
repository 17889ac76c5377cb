/*
 * A navigation button whose label shows either a picture from the skin or a glyph of the icon
 * font, depending on its type. updateStyle() does the drawing and runs whenever the button is
 * shown or the skin changes. Clicks are caught on the label by an event filter and reported with
 * the button's type.
 */
#include "contactbtn.h"

#include "core/boundedimagereader.h"
#include "ui_contactbtn.h"

#include "core/commonfun.h"
#include "mainsignalsender.h"
#include "records/account/sysuidata.h"

#include <QMouseEvent>

namespace {

// The two icon font characters of one entry, for the pressed and the normal look.
struct Glyphs
{
    char16_t selected;
    char16_t normal;
};

// The glyph entries by type; the picture entries (0, 1, 2, 3, 5) have none.
bool glyphsOf(int type, Glyphs *glyphs)
{
    switch (type) {
    case 4: *glyphs = { 0xF685, 0xE685 }; return true;
    case 6: *glyphs = { 0xF605, 0xE6FD }; return true;
    case 7: *glyphs = { 0xF615, 0xE615 }; return true;
    case 8: *glyphs = { 0xF733, 0xE733 }; return true;
    case 9: *glyphs = { 0xF677, 0xE677 }; return true;
    case 10: *glyphs = { 0xF618, 0xE618 }; return true;
    case 11: *glyphs = { 0xF6C7, 0xE6C7 }; return true;
    case 12: *glyphs = { 0xF6FC, 0xE6FC }; return true;
    case 13: *glyphs = { 0xF672, 0xE703 }; return true;
    default: return false;
    }
}

// The skin's picture for a picture entry, pressed or normal; empty for others.
bool pictureOf(const SysUIData &skin, int type, bool selected, QString *path)
{
    switch (type) {
    case 0: *path = selected ? skin.iconMessageHover : skin.iconMessage; return true;
    case 1: *path = selected ? skin.iconContactHover : skin.iconContact; return true;
    case 2: *path = selected ? skin.iconAppManageHover : skin.iconAppManage; return true;
    case 3: *path = selected ? skin.iconDynamicHover : skin.iconDynamic; return true;
    case 5: *path = selected ? skin.iconAppNewHover : skin.iconAppNew; return true;
    default: return false;
    }
}

} // namespace

ContactBtn::ContactBtn(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ContactBtn)
    , m_glyphStyle(QStringLiteral("QLabel#iconLabel{background:transparent;color:%1;font-size:%2px;}"))
{
    ui->setupUi(this);
    setMouseTracking(true);
    // The label receives the mouse events over its area, so the button watches them from here.
    ui->iconLabel->installEventFilter(this);
    connect(MainSignalSender::instance(), &MainSignalSender::signal_skinChange, this,
            &ContactBtn::slot_skinChange);
}

ContactBtn::~ContactBtn()
{
    delete ui;
}

// Stores the type without redrawing; the look follows at the next updateStyle().
void ContactBtn::setType(int type)
{
    m_nType = type;
}

void ContactBtn::updateStyle()
{
    const QFont iconFont = CommonFun::getIconFont();
    setFont(iconFont);
    ui->iconLabel->setFont(iconFont);
    const SysUIData skin = CommonFun::getCurrentSkin();

    QString picturePath;
    Glyphs glyphs {};
    // Pictures are tried first, then glyphs. A type known to neither table leaves the label's
    // content as it was.
    if (pictureOf(skin, m_nType, m_bSelected, &picturePath)) {
        const QPixmap picture = BoundedImageReader::readPixmap(picturePath);
        ui->iconLabel->setPixmap(picture.scaled(CommonFun::scaleSizeByDpi(QSize(32, 32)),
                                                Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else if (glyphsOf(m_nType, &glyphs)) {
        // QLabel replaces a pixmap when text is set, so nothing needs clearing first.
        ui->iconLabel->setText(QString(QChar(m_bSelected ? glyphs.selected : glyphs.normal)));
        const QString colour = m_bSelected ? QStringLiteral("#ffffff") : QStringLiteral("#CDEBE6");
        // The first arg() fills %1 with the colour, the second %2 with the size; scaling comes
        // last because it works on the finished pixel value.
        ui->iconLabel->setStyleSheet(
            CommonFun::scaleStyleSheetByDpi(m_glyphStyle.arg(colour).arg(16)));
    }
}

void ContactBtn::slot_skinChange(const SysUIData &)
{
    // The skin passed with the signal is not used; updateStyle() asks for the current one itself.
    updateStyle();
}

bool ContactBtn::eventFilter(QObject *watched, QEvent *event)
{
    // The event type is tested before the cast, which is valid only for mouse events.
    if (watched == ui->iconLabel && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        emit sign_btnClicked(m_nType);
    }
    // The click is not swallowed, so the label still gets the release.
    return QWidget::eventFilter(watched, event);
}

void ContactBtn::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Redrawn on each show, which picks up a type set while the button was hidden.
    updateStyle();
}

void ContactBtn::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
}

#include "cmenuex.h"

#include "constants/shareddefinitions.h"
#include "scrollingmenustyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionMenuItem>

namespace {

// Fixed colours, not the skin's: every menu looks the same.
const QString kMenuFrame = MENU_STYLE_FRAME.arg(PALETTE_WHITE, PALETTE_LIGHT_GREY, PALETTE_TEXT);
const QString kMenuItemSelected = MENU_STYLE_ITEM_SELECTED.arg(PALETTE_LIGHT_GREY, PALETTE_TEXT);
const QString kMenuItemDisabled = MENU_STYLE_ITEM_DISABLED.arg(PALETTE_SILVER);

} // namespace

CMenuEx::CMenuEx(QWidget *parent)
    : QMenu(parent)
{
    setUp();
}

CMenuEx::CMenuEx(const QString &title, QWidget *parent)
    : QMenu(title, parent)
{
    setUp();
}

CMenuEx::~CMenuEx()
{
    // The widget deletes its child actions before QObject drops the
    // connections; their last signal must not reach the map. Every key is
    // alive: destroyed actions have left it.
    for (auto it = m_redPoints.cbegin(); it != m_redPoints.cend(); ++it)
        disconnect(it.key(), &QObject::destroyed, this, nullptr);
    // The widget must not keep a style that dies before it.
    setStyleSheet(QString());
    setStyle(nullptr);
    delete m_style;
}

void CMenuEx::setUp()
{
    m_style = new ScrollingMenuStyle;
    setMaximumWidth(300);
    setMenuStyle(2);
}

int CMenuEx::leftPadding() const
{
    return m_menuStyleType == 0 || m_menuStyleType == 1 ? 35 : 15;
}

void CMenuEx::setMenuStyle(int type)
{
    m_menuStyleType = type;
    setStyle(m_style);
    QString sheet = kMenuFrame + kMenuItemSelected + kMenuItemDisabled
        + MENU_STYLE_ITEM.arg(PALETTE_TEXT).arg(leftPadding());
    if (type == 1)
        sheet += MENU_STYLE_NON_EXCLUSIVE_CHECKED + MENU_STYLE_EXCLUSIVE_CHECKED;
    else if (type == 0)
        sheet += MENU_STYLE_ICON;
    setStyleSheet(CommonFun::scaleStyleSheetByDpi(sheet));
}

void CMenuEx::setActionRedPoint(QAction *action, bool on)
{
    if (!action)
        return;
    // A destroyed action's address may be reused by a new one, which must
    // not inherit its mark.
    if (!m_redPoints.contains(action))
        connect(action, &QObject::destroyed, this, [this, action] { m_redPoints.remove(action); });
    m_redPoints.insert(action, on);
    update();
}

void CMenuEx::mousePressEvent(QMouseEvent *event)
{
    QMenu::mousePressEvent(event);
}

void CMenuEx::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        return;
    QMenu::mouseReleaseEvent(event);
}

void CMenuEx::paintEvent(QPaintEvent *event)
{
    QMenu::paintEvent(event);
    if (actions().isEmpty())
        return;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(PALETTE_BADGE_RED));
    const int side = CommonFun::scaleByDpi(8);
    const int left = CommonFun::scaleByDpi(leftPadding()) + CommonFun::scaleByDpi(4);
    const QList<QAction *> menuActions = actions();
    for (auto it = m_redPoints.cbegin(); it != m_redPoints.cend(); ++it) {
        // A marked action that is not (or no longer) in the menu has no place.
        if (!it.value() || !menuActions.contains(it.key()))
            continue;
        // After the text as the item draws it: in the item's font, from the
        // item's left edge (inside the menu's frame), past the column that
        // any icon or check mark in the menu opens for every entry; the
        // style gives the check mark's width for this entry's state.
        const QRect item = actionGeometry(it.key());
        QStyleOptionMenuItem option;
        initStyleOption(&option, it.key());
        int column = option.maxIconWidth;
        if (option.menuHasCheckableItems)
            column = qMax(column, style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this));
        const int textWidth = QFontMetrics(option.font).horizontalAdvance(
            option.text.left(option.text.indexOf(QLatin1Char('\t'))));
        painter.drawEllipse(QRect(item.x() + left + column + textWidth,
                                  item.y() + (item.height() - side) / 2, side, side));
    }
}

void CMenuEx::showEvent(QShowEvent *event)
{
    event->accept();
}

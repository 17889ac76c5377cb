// The marks on the navigation bar: unread messages, colleague-circle notices,
// the customer-service dot, and the taskbar flash.
#include "cmainwindownew.h"

#include "ui_cmainwindownew.h"

#include "core/commonfun.h"
#include "counters/badgenumber.h"
#include "maineventprocess.h"
#include "mainwindowlog.h"

#include <QApplication>
#include <QLabel>

QLabel *CMainWindowNew::makeBadge(QWidget *button, const QSize &size, int radius)
{
    auto *badge = new QLabel(button);
    badge->setFixedSize(CommonFun::scaleSizeByDpi(size));
    badge->setStyleSheet(CommonFun::scaleStyleSheetByDpi(m_badgeStyleTemplate.arg(radius)));
    badge->setAlignment(Qt::AlignCenter);
    // Numbers from outside are shown as numbers, never read as markup.
    badge->setTextFormat(Qt::PlainText);
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    badge->hide();
    return badge;
}

void CMainWindowNew::applyBadgeNumber(QLabel *badge, int count, bool yaheiFont)
{
    const BadgeNumber::Look look = BadgeNumber::forCount(count);
    badge->setFixedSize(CommonFun::scaleSizeByDpi(look.size));
    // The style's 12 px would win over the font's size: the glyph's size goes
    // into the style too.
    QString style = m_badgeStyleTemplate.arg(8);
    if (look.glyph)
        style += QStringLiteral("font-size:%1px;").arg(BadgeNumber::kManyGlyphPixels);
    badge->setStyleSheet(CommonFun::scaleStyleSheetByDpi(style));
    if (look.glyph) {
        QFont font = CommonFun::getIconFont();
        font.setPixelSize(CommonFun::scaleByDpi(BadgeNumber::kManyGlyphPixels));
        badge->setFont(font);
    } else if (yaheiFont) {
        QFont font = badge->font();
        font.setFamily(QStringLiteral("Microsoft Yahei"));
        badge->setFont(font);
    }
}

void CMainWindowNew::slot_showMessageCount(int nCount)
{
    if (!m_pMessageBadge) {
        m_pMessageBadge = makeBadge(ui->btnMessage, QSize(24, 16), 8);
        m_pMessageBadge->setObjectName(QStringLiteral("messageBadge"));
        m_pMessageBadge->move(ui->btnMessage->x() + ui->btnMessage->width() / 2,
                              CommonFun::scaleByDpi(8));
    }
    const BadgeNumber::Look look = BadgeNumber::forCount(nCount);
    if (!look.shown) {
        // A negative count is no count: hidden like 0.
        m_pMessageBadge->clear();
        m_pMessageBadge->hide();
        return;
    }
    applyBadgeNumber(m_pMessageBadge, nCount, true);
    m_pMessageBadge->show();
    m_pMessageBadge->setText(look.text);
}

void CMainWindowNew::setDynamicNoticeCount(int count, const QString &noticeImgId, int)
{
    const bool feed = MainEventProcess::isFeatureEnabled(0);
    if (!feed && !MainEventProcess::isFeatureEnabled(13))
        return;
    if (!m_pNoticeBadge) {
        m_pNoticeBadge = makeBadge(ui->btnDynamic, QSize(24, 16), 8);
        m_pNoticeBadge->setObjectName(QStringLiteral("noticeBadge"));
        m_pNoticeBadge->move(ui->btnDynamic->x() + ui->btnDynamic->width() / 2,
                             CommonFun::scaleByDpi(8));
    }
    const BadgeNumber::Look look = BadgeNumber::forCount(count);
    if (!look.shown) {
        m_pNoticeBadge->hide();
        m_nNoticeCount = 0;
        return;
    }
    applyBadgeNumber(m_pNoticeBadge, count, false);
    m_pNoticeBadge->setText(look.text);
    m_pNoticeBadge->show();
    m_pNoticeBadge->raise();
    MainEventProcess::sendEvent4502(false, count, feed ? 0 : 1, noticeImgId);
    m_nNoticeCount = count;
    m_strNoticeImgId = noticeImgId;
}

void CMainWindowNew::slot_getNoticeCountDone(bool bSucced, int count, int,
                                             const QString &noticeImgId)
{
    MAINWINDOW_LOG(3) << "entry CMainWindowNew::slot_getNoticeCountDone()";
    if (bSucced)
        setDynamicNoticeCount(count, noticeImgId);
    else
        MAINWINDOW_LOG(3) << "exit CMainWindowNew::slot_getNoticeCountDone() ::fail ";
    MAINWINDOW_LOG(3) << "exit CMainWindowNew::slot_getNoticeCountDone()";
}

void CMainWindowNew::setAgentUnreadMessageCount(int nCount, bool flash)
{
    MAINWINDOW_LOG(2) << "entry fun CMainWindowNew::setAgentUnreadMessageCount(),nCount="
                      << nCount;
    if (nCount < 1) {
        if (m_pCustomerServiceDot)
            m_pCustomerServiceDot->hide();
    } else {
        showCustomerServiceDot();
        if (!isHidden() && flash)
            flashTaskbar();
    }
    MAINWINDOW_LOG(2) << "exit fun CMainWindowNew::setAgentUnreadMessageCount().";
}

void CMainWindowNew::flashTaskbar()
{
    // The urgency hint stays until the window is activated.
    QApplication::alert(this, 0);
}

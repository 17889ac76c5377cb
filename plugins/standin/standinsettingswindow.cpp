/*
 * Builds a frameless settings dialog from a title bar, a page label and a skin button, and shows
 * it for a given page. The skin button reports through the callback given at construction, while
 * the close button and Escape both end in close(), which also destroys the window. The mouse
 * handlers feed one drag state from press through move to release, then pass the event on to
 * QDialog. showPage can be called again on an open window: it changes the text, centres the window
 * anew and brings it forward.
 */
#include "standinsettingswindow.h"

#include "core/commonfun.h"
#include "windowplacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

StandinSettingsWindow::StandinSettingsWindow(Post post, QWidget *owner)
    : QDialog(owner)
    , m_titleBar(new QWidget(this))
    , m_page(new QLabel(this))
{
    setObjectName(QStringLiteral("PrefPanelSettingsWindow"));
    setWindowTitle(QStringLiteral("系统设置"));
    // setWindowFlags replaces the whole set, so Qt::Dialog has to be named again beside the hints.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Closing deletes the object, so whoever keeps a pointer needs a guarded one, as the plug-in's
    // QPointer is.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(320, 170);
    // The second rule finds the title bar by the object name set below; renaming one without the
    // other loses the bar's background.
    setStyleSheet(QStringLiteral("StandinSettingsWindow{background:#ffffff;border:1px solid #c8ccd4;}"
                                 "QWidget#PrefPanelTitleBar{background:#f3f5f8;}"));

    m_titleBar->setObjectName(QStringLiteral("PrefPanelTitleBar"));
    m_titleBar->setAttribute(Qt::WA_StyledBackground);
    auto *title = new QLabel(windowTitle(), m_titleBar);
    title->setObjectName(QStringLiteral("PrefPanelTitle"));
    auto *close = new QPushButton(QString(QChar(0xE62C)), m_titleBar);
    close->setObjectName(QStringLiteral("PrefPanelCloseButton"));
    QFont glyphs = CommonFun::getIconFont();
    glyphs.setPixelSize(12);
    close->setFont(glyphs);
    close->setToolTip(QStringLiteral("关闭"));
    close->setFixedSize(28, 28);
    close->setFlat(true);
    close->setFocusPolicy(Qt::NoFocus);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton{border:none;color:#666666;background:transparent;}"
                                        "QPushButton:hover{color:#ffffff;background:#e81123;}"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto *titleRow = new QHBoxLayout(m_titleBar);
    titleRow->setContentsMargins(10, 0, 0, 0);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(close, 0, Qt::AlignTop);

    m_page->setObjectName(QStringLiteral("PrefPanelSettingsPage"));
    m_page->setAlignment(Qt::AlignCenter);
    auto *skin = new QPushButton(QStringLiteral("更换皮肤"), this);
    skin->setObjectName(QStringLiteral("PrefPanelSkinButton"));
    // Push buttons in a dialog are auto-default, so without this Enter could post 4523.
    skin->setAutoDefault(false);
    // The callback is copied into the connection, as no member keeps it; what it refers to must
    // outlive the window.
    connect(skin, &QPushButton::clicked, this, [post] { post(4523); });
    auto *layout = new QVBoxLayout(this);
    // The one-pixel margins keep the children from covering the border that the style sheet draws.
    layout->setContentsMargins(1, 1, 1, 12);
    layout->addWidget(m_titleBar);
    layout->addWidget(m_page, 1);
    layout->addWidget(skin, 0, Qt::AlignCenter);
    // Escape (reject) closes it as the close button does.
    connect(this, &QDialog::rejected, this, &QWidget::close);
}

void StandinSettingsWindow::showPage(int page)
{
    m_page->setText(QStringLiteral("系统设置（设置插件的替身），第 %1 页").arg(page));
    // Placed before show(), so that it doesn't first appear elsewhere and then jump.
    WindowPlacement::centreOnMainWindow(this);
    show();
    raise();
    activateWindow();
}

void StandinSettingsWindow::mousePressEvent(QMouseEvent *event)
{
    // The title bar is a direct child, so its geometry is in the same coordinates as the event's
    // position. A press on the title label gets here too, since a plain label ignores it and Qt
    // passes it up to the window.
    m_drag.press(this, event, m_titleBar->geometry());
    QDialog::mousePressEvent(event);
}

void StandinSettingsWindow::mouseMoveEvent(QMouseEvent *event)
{
    // A move event names no single button, so the held ones are read from buttons().
    if (event->buttons() & Qt::LeftButton)
        m_drag.move(this, event);
    QDialog::mouseMoveEvent(event);
}

void StandinSettingsWindow::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.release(event);
    QDialog::mouseReleaseEvent(event);
}

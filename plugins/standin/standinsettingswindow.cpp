#include "standinsettingswindow.h"

#include "windowplacement.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

StandinSettingsWindow::StandinSettingsWindow(Post post)
    : m_page(new QLabel(this))
{
    setObjectName(QStringLiteral("PrefPanelSettingsWindow"));
    setWindowTitle(QStringLiteral("系统设置"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(320, 140);
    m_page->setObjectName(QStringLiteral("PrefPanelSettingsPage"));
    m_page->setAlignment(Qt::AlignCenter);
    auto *skin = new QPushButton(QStringLiteral("更换皮肤"), this);
    skin->setObjectName(QStringLiteral("PrefPanelSkinButton"));
    connect(skin, &QPushButton::clicked, this, [post] { post(4523); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_page);
    layout->addWidget(skin, 0, Qt::AlignCenter);
}

void StandinSettingsWindow::showPage(int page)
{
    m_page->setText(QStringLiteral("系统设置（设置插件的替身），第 %1 页").arg(page));
    WindowPlacement::centreOnMainWindow(this);
    show();
    raise();
    activateWindow();
}

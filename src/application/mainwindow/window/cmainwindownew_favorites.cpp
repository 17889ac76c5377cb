#include "window/cmainwindownew.h"

#include "panel/favoritewidget.h"
#include "ui_cmainwindownew.h"
#include "window/mainwindowfavoritehost.h"

// The favorites button's page: the panel is embedded on the first press and
// refreshed on every press.
void CMainWindowNew::showFavoritePanel()
{
    if (!m_embedded.value(Panel::Favorites)) {
        static MainWindowFavoriteHost host;
        FavoriteWindowHost::setCurrent(&host);
        FavoriteWidget *panel = FavoriteWidget::instance();
        m_panels.insert(Panel::Favorites, panel);
        placeEmbedded(panel, ui->verticalLayout_collect);
        connect(this, &CMainWindowNew::signal_notifyWindowsSize, panel,
                &FavoriteWidget::slot_notifyWindowsSize, Qt::UniqueConnection);
        m_embedded.insert(Panel::Favorites, true);
    }
    FavoriteWidget::instance()->refreshFavorite();
}

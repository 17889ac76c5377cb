#pragma once

#include "windowdrag.h"

#include <QFileInfoList>
#include <QList>
#include <QWidget>

namespace Ui {
class GuidePage;
}
class QLabel;
class SysUIData;

// The first-run guide: a frameless window paging through the pictures of
// "Resources/images/GuideWidget" beside the program, in file-name order, with
// previous and next arrows, one dot per page and a close button. Without
// pictures it deletes itself at once; closing deletes it. It can be dragged.
// GUI thread only.
class GuidePage : public QWidget
{
    Q_OBJECT

public:
    // The live guide, made when none is; the caller shows it.
    static GuidePage *instance();
    ~GuidePage() override;

    void showPage();
    // The launch action of `arguments` (after the program path) sent to the
    // login panel; nothing for arguments it does not know. Nothing calls it:
    // start-up sends its own action before the guide opens.
    static void loginFromArguments(const QStringList &arguments);
    // The folder the next guide reads its pictures from; empty: the program's.
    static void setPictureFolder(const QString &folder);
    static QString pictureFolder();

public slots:
    void slot_SkinChange(const SysUIData &skin);
    void slot_closeButtonClick();
    void slot_closeContinueButtonClick();
    void slot_prePageClick();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    GuidePage();

    Ui::GuidePage *ui;
    WindowDrag m_drag;
    int m_currentIndex = 0;
    int m_pageCount = 0;
    QFileInfoList m_pictures;
    QList<QLabel *> m_dots;
};

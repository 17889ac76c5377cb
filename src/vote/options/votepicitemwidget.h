#pragma once

#include "records/feed/voteoptionitem.h"
#include "shared/voteskin.h"

#include <QString>
#include <QWidget>

namespace Ui {
class VotePicItemWidget;
}
class CMenuEx;
class QAction;
class SysUIData;
struct HttpResponseData;

// One option of a picture vote as a 144 x 207 tile: the option's picture with
// a check button in its top right corner, the title below and, with results,
// a count line filled from the left with the option's share. While the user
// may vote, the tile follows the pointer and a press on the check button asks
// the grid to choose the option. A double-click on the picture opens the
// picture viewer; its context menu, made when first asked for, views the
// picture or saves it to a file.
class VotePicItemWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VotePicItemWidget(QWidget *parent = nullptr);
    ~VotePicItemWidget() override;

    void setOptionData(VoteOptionItem option, bool showResult, bool canVote, int voteNum);
    void setSelected(bool selected);
    bool isSelected() const { return m_bSelected; }

    void setVoteItemPic(const QString &strObjectId);
    static bool resizePic(QString strFilePath);

    QString pictureFile() const { return m_strPicPath; }
    float ratio() const { return m_fRatio; }

signals:
    void signal_OptionSelect(QString strOptionId);

public slots:
    void slot_menuClick(QAction *action);
    void slot_skinChange(const SysUIData &skin);
    void slot_downPicDone(const HttpResponseData &repData);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyIdleLook();
    void applyHoverLook();
    void applyChosenLook();
    QString backLook(bool green) const;
    QString frameLook() const;
    QString progressLook(const char *filled) const;
    void setCheckIcon(bool chosen);
    void showCheckMark(VoteSkin::CheckMark look);
    CMenuEx *menu();
    void saveAs();

    Ui::VotePicItemWidget *ui;
    bool m_bSelected = false;
    bool m_bCanVote = false;
    bool m_bHovered = false;
    // The hidden count line skipped its polish; it gets it when shown.
    bool m_bCountLineUnpolished = false;
    QString m_strOptionId;
    QString m_strPicPath;
    float m_fRatio = 0;
    float m_fRatioEnd = 0;
    CMenuEx *m_pMenu = nullptr;
    QAction *m_pActLookup = nullptr;
    QAction *m_pActSaveAs = nullptr;
    QString m_strBackStyle;
    QString m_strFrameStyle;
    QString m_strProgressStyle;
};

#pragma once

#include "records/account/emojipacketdetail.h"
#include "windowdrag.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace Ui {
class CloudEmoticonManagerWidget;
}

// The emoji-pack manager: a frameless window in which the user browses the
// packs the service publishes, adds one and follows its download, opens the
// own packs to remove them, and opens a pack's detail page. It asks nothing
// of the service itself: every request goes to the emoji-pack platform, and
// every change it shows comes from one of the platform's signals. Deleted
// when closed.
class CloudEmoticonManagerWidget : public QWidget
{
    Q_OBJECT

public:
    // Pages of showPage.
    enum Page { AddListPage = 0, OwnPacksPage = 1, DetailPage = 2, EmptyPage = 3 };

    explicit CloudEmoticonManagerWidget(QWidget *parent = nullptr);
    ~CloudEmoticonManagerWidget() override;

    void showPage(int page, const QString &title = QString());

    // What the tests and the gallery look at.
    bool hasNoPackets() const { return m_noPackets; }

public slots:
    void slot_mini();
    void slot_close();
    void slot_back();
    void slot_openRemovePage();
    void slot_addEmoticonPacket(QString strPacketId);
    void slot_removeEmotionPacket(QString strPacketId);
    void slot_detailEmotionPacket(QString strPacketId, QString strPackName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void slot_getAllEmojiPacket(int iCode, QList<EmojiPacketDetail> listEmojiPacket);
    void slot_getSelfEmojiPacket(int iCode, QList<EmojiPacketDetail> listEmojiPacket);
    void slot_addEmojiPacket(int iCode, EmojiPacketDetail emojiPacket);
    void slot_packetDetail(int iCode, EmojiPacketDetail emojiPacket);
    void slot_downloadPackageProgress(QString strPackageID, qlonglong iComplete, qlonglong iTotal);
    void slot_downloadPackageFinish(QString strPackageID, bool bResult);
    void slot_downloadPackageCoverFinish(QString strPackageID, bool bResult,
                                         QString strPicturePath);
    void slot_downloadPackageBackgroundFinish(QString strPackageID, bool bResult,
                                              QString strPicturePath);
    void slot_deleteEmojiPacket(int iCode, QString id);

private:
    void initStyle();
    void retranslateTexts();
    void initConnect();
    void setTitle(const QString &title);
    bool isDetailShown() const;

    Ui::CloudEmoticonManagerWidget *ui;
    WindowDrag m_drag;
    bool m_dragging = false;
    bool m_noPackets = false;
    // Whether the empty page stands over the own packs rather than the add list.
    bool m_emptyCoversOwnPacks = false;
    // The pack whose detail the detail page waits for; a detail asked for
    // earlier that arrives late is not shown.
    QString m_strDetailPacketId;
};

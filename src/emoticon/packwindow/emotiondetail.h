#pragma once

#include "records/account/emojipacketdetail.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace Ui {
class EmotionDetail;
}

// The pack manager's page of one emoji pack: its background picture, name
// and description, the operate button (add, added, retry) or the download
// box with its cancel button, and the pack's emojis in a view-only grid. The
// window fills it with each detail answer and resets it when the user goes
// back; the page follows the platform's download reports of its pack.
class EmotionDetail : public QWidget
{
    Q_OBJECT

public:
    explicit EmotionDetail(QWidget *parent = nullptr);
    ~EmotionDetail() override;

    void setPacketDetail(const EmojiPacketDetail &detail);
    void showEmojis(const QList<EmojiDetail> &emojis);
    void resetPage();

    // What the tests and the gallery look at.
    EmojiPacketDetail shownPacket() const { return m_packet; }
    QString backgroundPath() const { return m_backgroundPath; }
    static QString defaultBackground();

public slots:
    void slot_updateBackGroudImage(QString id, QString strPictruePath);
    void slot_updateEmotion(QString id);
    void slot_addEmotion();
    void slot_cancelAddEmotion();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void slot_downloadPackageProgress(QString strPackageID, qlonglong iComplete, qlonglong iTotal);
    void slot_downloadPackageFinish(QString strPackageID, bool bResult);
    void slot_downloadPackageThumbnailsFinish(QString strPackageID, bool bResult);
    void slot_addEmojiPacket(int iCode, EmojiPacketDetail emojiPacket);

private:
    void initStyle();
    void setBackground(const QString &path);
    void showOperateButton(bool enabled, const QString &text);
    void showProgressBox();

    Ui::EmotionDetail *ui;
    EmojiPacketDetail m_packet;
    QString m_backgroundPath;
};

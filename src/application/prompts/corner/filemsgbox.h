#pragma once

#include "records/messages/messagedata.h"

#include <QMap>
#include <QPixmap>
#include <QWidget>

namespace Ui {
class FileMsgBox;
}
class QTimer;
struct FriendData;

// The corner notice of a file arriving in a conversation: the sender or the
// group, what kind of file notice it is, the file's icon and name, and
// receive, save as (download) and reject, which go to the chat panel. One
// window at a time; it closes 6 s after it shows or after the pointer leaves
// it, and deletes itself when closed. GUI thread only.
class FileMsgBox : public QWidget
{
    Q_OBJECT

public:
    // The live notice, made hidden when none is.
    static FileMsgBox *instance();
    ~FileMsgBox() override;

    void setdata(const QString &jid, const MessageData &message);
    // Closes the notice when `id` is its conversation or empty.
    void closeFileMsgBox(const QString &id);
    // The file-type icon of a file name (cached per suffix).
    static QPixmap getFileIcon(const QString &strFileName);

public slots:
    void slot_updatevcard(const QMap<QString, FriendData> &mapData);
    void slot_timeout();
    void slot_close();
    void slot_accept();
    void slot_save();
    void slot_reject();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    FileMsgBox();
    void retranslateForm();
    void fitButton(QWidget *button);
    void answer(const QString &action);

    Ui::FileMsgBox *ui;
    QTimer *m_pTimer = nullptr;
    MessageData m_msg;
    QString m_strJid;
};

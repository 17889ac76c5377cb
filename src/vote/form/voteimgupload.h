#pragma once

#include <QString>
#include <QWidget>

namespace Ui {
class VoteImgUpLoad;
}
struct HttpResponseData;
struct HttpTransferRequest;

// One option of the vote creation form: its text (at most 20 characters), a
// delete button inside the text edit that the form shows while deleting is
// allowed, and the square button with which a picture is attached. A chosen
// picture is uploaded to object storage at once; a row under the text shows
// the upload's progress, a refusal (10 MiB or more) or a failure. The object
// id of the last successful upload is what the option carries.
//
// An upload cannot be cancelled: the transfer client has no parent and ends
// on its own when the editor is gone.
class VoteImgUpLoad : public QWidget
{
    Q_OBJECT

public:
    // Pictures of this size or more are refused before any transfer.
    static constexpr qint64 kMaxPictureBytes = 10 * 1024 * 1024;

    explicit VoteImgUpLoad(QWidget *parent = nullptr);
    ~VoteImgUpLoad() override;

    QString text() const;
    bool isTextEmpty() const;
    bool isPictureEmpty() const;
    // Text that is not blank, and no upload under way.
    bool isComplete() const;
    QString objectId() const;
    void setDeleteVisible(bool visible);
    void setOptionNumber(int n);

    // What follows the picture dialog: refuses the file or starts its upload.
    void uploadPicture(const QString &path);
    // The upload order for a picture (transfer type 1).
    static HttpTransferRequest uploadRequest(const QString &path, const QString &taskKey);
    // The MD5 of the path in upper-case hex, then the moment as
    // "yyyyMMddhhmmsszzz".
    static QString taskKeyOf(const QString &path, const QDateTime &moment);

signals:
    void signal_delete();
    void signal_textChange();
    void signal_imgBeginUpLoad();

public slots:
    void slot_uploadPic();
    void slot_uploadPictureDone(const HttpResponseData &repData);
    void slot_httpProgress(QString key, qint64 sent, qint64 total);
    void slot_textChanged(QString text);
    void slot_cancelUploadPic();

protected:
    void changeEvent(QEvent *event) override;

private:
    QString selectPicture();
    void startUpload(const QString &taskKey, const QString &path);
    void showUploadFailed();
    void setRowTexts();

    Ui::VoteImgUpLoad *ui;
    QString m_strObjectId;
    qint64 m_nFileSize = 0;
    QString m_strTaskKey;
    // The picture being uploaded, and the one whose upload gave m_strObjectId.
    QString m_strUploadingPath;
    QString m_strUploadedPath;
};

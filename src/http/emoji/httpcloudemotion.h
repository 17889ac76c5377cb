#pragma once

#include "core/serviceclientcall.h"
#include "records/account/cloudemotiondata.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QNetworkReply;

namespace Json {
class Value;
}

// The client of the cloud-emoticon service: the user's own emoticons kept on
// the service (fetch, add, delete, reorder) and the promotion set with its
// switch. One object serves one operation, answers with exactly one result
// signal (a stalled request after the 20 s guard, a 480 included) and then
// deletes itself with its session.
//
// Records from the service name local pictures: the cloud folder plus the
// service's file name, the promotion folder plus the request id and the
// picture's suffix. Every such name passes safeBaseName, so a listed path
// never leaves its folder; an item whose name is empty is left out.
class HttpCloudEmotion : public QObject
{
    Q_OBJECT

public:
    static constexpr int kGuardMs = 20000;

    enum Operation {
        GetCloudEmotionList = 0,
        AddCloudEmotion = 1,
        DeleteCloudEmotion = 2,
        MoveCloudEmotion = 3,
        GetCloudPromotionEmotionList = 4,
        GetCloudPromotionEnable = 5,
    };

    explicit HttpCloudEmotion(QObject *parent = nullptr);
    ~HttpCloudEmotion() override;

    void getCloudEmotionList(const QString &version);
    void addCloudEmotion(const QList<CloudEmotionData> &records);
    void deleteCloudEmotion(const QStringList &requestIds);
    void moveCloudEmotion(const QStringList &requestIds);
    void getCloudPromotionEmotionList(const QString &version);
    void getCloudPromotionEnable();

    QString cloudFolder() const { return m_cloudFolder; }
    QString promotionFolder() const { return m_promotionFolder; }

signals:
    void signal_getCloudEmotionListFinished(bool bSucced, int nCode,
                                            QList<CloudEmotionData> dataList,
                                            const QString &strVersion);
    void signal_addCloudEmotionFinished(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                                        const QString &strVersion);
    void signal_deleteCloudEmotionFinished(bool bSucced, int nCode, const QString &strVersion);
    void signal_moveCloudEmotionFinished(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                                         const QString &strVersion);
    void signal_getCloudPromotionEmotionListFinished(bool bSucced, int nCode,
                                                     QList<CloudEmotionData> dataList,
                                                     const QString &strVersion);
    void signal_getCloudPromotionEnableFinished(bool bSucced, int nCode, bool bIsEnable,
                                                const QString &strIconId,
                                                const QString &strFileName);

protected slots:
    void slot_requestFinished(QNetworkReply *pReply);
    void slot_oprateTimeOut();

private:
    // What a code-0 reply carried; `read` false when a member had a wrong type.
    struct Payload
    {
        bool read = true;
        QList<CloudEmotionData> records;
        QString version;
        bool enable = false;
        QString iconId;
        QString fileName;
    };

    void start(Operation operation, const QString &url, const ServiceClientCall::Form &body);
    void parseAnswer(const ServiceClientCall::Reply &reply);
    Payload readPayload(const Json::Value &root) const;
    bool readRecords(const Json::Value &data, Payload *payload) const;
    // Emits the operation's signal; a failure carries only the code.
    void emitResult(bool success, int code, const Payload &payload);
    void emitResult(bool success, int code);
    QString transportTag() const;
    QString replyTag(qint64 code) const;
    QString parserName() const;

    ServiceClientCall m_call;
    int m_operation = GetCloudEmotionList;
    QString m_cloudFolder;
    QString m_promotionFolder;
};

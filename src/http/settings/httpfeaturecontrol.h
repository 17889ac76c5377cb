#pragma once

#include "monitor/businesserrorrecord.h"
#include "monitor/httpmonitorrecord.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <json/value.h>

class CHttpSession;
class HttpReplyReader;
class QNetworkReply;

// The client of "listCAuth", the company's feature switches: the switches go
// out as a map from switch name to value text; the participant counts, the
// live-test value and the two watermark flags are stored through CommonFun.
// One object per fetch, made by the feature-switch holder with itself as
// parent. Every fetch ends in one signal_getFeatureListDone (the map empty on
// failure), but for status 480, the login's end, which ends it with none; the
// reply and the client are then deleted. "code" and "roomWatermarkStatus" are
// integers, a boolean read as 0 or 1 and a whole real number as its value. A
// reply that is not JSON or holds wrong types is a failure and changes
// nothing.
class HttpFeatureControl : public QObject
{
    Q_OBJECT

public:
    explicit HttpFeatureControl(QObject *parent = nullptr);
    ~HttpFeatureControl() override;

    Q_INVOKABLE void getFeatureList();

signals:
    void signal_getFeatureListDone(bool bSuccess, QMap<QString, QString> listFeature);

public slots:
    void slot_getFeatureListDone(QNetworkReply *reply);

private:
    // Reads a code-0 reply and stores its values; false, with nothing
    // stored, when a member has a type the reply cannot take.
    static bool applyReply(const Json::Value &root, QMap<QString, QString> *switches);
    void fail(const HttpReplyReader &reader, bool reportFirst);

    CHttpSession *m_session;
    HttpMonitorRecord m_sample;
    qint64 requestStartMs = 0;
    BusinessErrorRecord m_errorRecord;
};

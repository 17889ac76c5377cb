#pragma once

#include <QObject>
#include <QString>

class CHttpSession;
class QNetworkReply;

// Adds an employee to the user's enterprise. One request, one
// signal_OnRequestFinish with the service's code (0 added), or kFailureCode
// (-1) when no usable reply came, a value the service never uses. Then the
// reply and the client are deleted.
class HttpAddEmployee : public QObject
{
    Q_OBJECT

public:
    static constexpr int kFailureCode = -1;

    explicit HttpAddEmployee(QObject *parent = nullptr);

    void addEmployee(const QString &mobile, const QString &employeeName);

signals:
    void signal_OnRequestFinish(int code);

public slots:
    void slot_OnRequestFinish(QNetworkReply *reply);

private:
    CHttpSession *m_session = nullptr;
};

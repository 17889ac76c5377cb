#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// Holds the passport cookie values of the current login: the auth id
// ("imAuthId"), the ticket-granting cookie and the remember-me cookie. One per
// process, made by start-up and kept in the application context. Values come
// in only from replies (the request session copies them out of the shared
// jar); an empty value never replaces a held one, so only clear() empties
// them. GUI thread only.
class CPassportLoginServer : public QObject
{
    Q_OBJECT

public:
    explicit CPassportLoginServer(QObject *parent = nullptr);
    ~CPassportLoginServer() override;

    QString getAuthId() const { return m_authId; }
    QString getTGC() const { return m_tgc; }
    QString getRemCookie() const { return m_remCookie; }
    // Each ignores an empty text.
    void setAuthId(const QString &authId);
    void setTGC(const QString &tgc);
    void setRemCookie(const QString &remCookie);

    // Hooks the API clients call on status 302 and 480; both only log.
    void ManualRefreshAuthID();
    void UserOverdue();

    // Forgets the three values and removes the passport cookies from the
    // request sessions' shared jar. The program never calls it: logout and a
    // switch of user end this process and a new copy logs in, so the values
    // go with the process. Tests use it to begin a case without a login.
    void clear();

signals:
    void signal_RemCookieChanged(const QString &remCookie);
    void signal_UserOverdue();

private:
    // The members after the three values are unused here; they stay for the
    // layout the plug-ins compile against.
    QString m_tgc;
    QString m_remCookie;
    QString m_authId;
    bool m_flag = true;
    QTimer m_timerA;
    QTimer m_timerB;
    QTimer m_timerC;
    QString m_textA;
    QString m_textB;
    int m_number = 0;
    quint8 m_flags[11] = {};
};

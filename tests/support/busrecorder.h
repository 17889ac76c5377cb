#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

// What the stand-ins and the main program's inbound side received on the bus,
// in delivery order, each event decoded by the stand-ins' decode table with
// "receiver" naming who got it ("Main" for PLUGIN_ID_MAIN). Waits on signals,
// never sleeps. Reads a child process's JSON-lines records the same way.
class BusRecorder : public QObject
{
    Q_OBJECT

public:
    explicit BusRecorder(QObject *parent = nullptr);
    ~BusRecorder() override;

    // Follows every loaded stand-in (again after more were loaded).
    void watchPlugins();
    void watch(QObject *standinRoot);
    // Records what reaches PLUGIN_ID_MAIN; with `standIn` the inbound handler
    // is not run. Ends when the recorder is destroyed.
    void watchMain(bool standIn = false);
    // Stands in for the inbound handler: records what reaches PLUGIN_ID_MAIN
    // and frees the records it is handed, as the handler does; the codes in
    // `passOn` go on to the real handler, and stand-ins it loads are followed.
    void standInForMain(const QList<int> &passOn);

    QList<QJsonObject> events() const { return m_events; }
    QList<QJsonObject> eventsFor(const QString &receiver) const;
    // The receivers in delivery order.
    QStringList receivers() const;
    void clear() { m_events.clear(); }

    // Waits until `count` events were recorded in all.
    bool waitForCount(int count, int timeoutMs = 5000);

    // The records a stand-in of another process appended to `path`.
    static QList<QJsonObject> readRecordFile(const QString &path);

signals:
    void recorded(const QJsonObject &event);

private slots:
    void take(const QJsonObject &event);

private:
    QList<QJsonObject> m_events;
    QList<QObject *> m_watched;
    bool m_watchingMain = false;
};

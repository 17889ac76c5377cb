#pragma once

#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

// Fetches the service's feature switches and hands them to the application
// context; announces each stored list. Owned by the EventManager.
class CFeatureControl : public QObject
{
    Q_OBJECT

public:
    // Makes the feature-switch client of one fetch: a QObject with the signal
    // signal_getFeatureListDone(bool, QMap<QString,QString>) and the invokable
    // getFeatureList(), created with `parent` as its Qt parent.
    using ClientFactory = std::function<QObject *(QObject *parent)>;

    explicit CFeatureControl(QObject *parent = nullptr);

    // Starts one fetch with a new client.
    void requestFeatureList();

    static bool isFeatureEnabled(int number);
    // The size limit for 1 ("MUC_FILE_SIZE") and 3 ("PAN_SIZE") as decimal text.
    static QString getFeatureValue(int number);
    static void setFeatureSwitches(const QMap<QString, QString> &switches);

    static void setClientFactory(ClientFactory factory);

signals:
    void signal_GetFeatureFinished();

public slots:
    void slot_getFeatureListDone(bool bSuccess, QMap<QString, QString> listFeatureList);

private:
    QMap<QString, QString> m_features;
    int m_value = 0;
};

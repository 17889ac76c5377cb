#pragma once

#include "records/messages/httpresponsedata.h"
#include "records/messages/httptransferrequest.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

// The favourites' downloads in flight, by target file. A request for a file
// that is already being fetched joins that transfer instead of starting a
// second one writing the same file; when it ends, every requester gets its
// own report: the transfer's result with the requester's own task id.
//
// A report goes to its receiver only while the receiver lives. An entry
// leaves the table when its transfer has reported. GUI thread only.
class FavoriteTransfers : public QObject
{
    Q_OBJECT

public:
    using Report = std::function<void(const HttpResponseData &)>;

    static FavoriteTransfers *instance();

    // Starts `request` with CHttpFunNew (with `resourceType` set first when
    // not 0), or joins the transfer already fetching its local path.
    void fetch(const HttpTransferRequest &request, QObject *receiver, Report report,
               int resourceType = 0);

    int inFlight() const { return m_transfers.size(); }

private:
    struct Waiter
    {
        QString taskId;
        QPointer<QObject> receiver;
        Report report;
    };

    explicit FavoriteTransfers(QObject *parent = nullptr);
    void finished(const QString &key, const HttpResponseData &result);
    static QString keyOf(const QString &localPath);

    QHash<QString, QList<Waiter>> m_transfers; // by cleaned target path
};

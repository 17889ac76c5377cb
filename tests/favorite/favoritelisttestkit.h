#pragma once

// What the favourites list, panel, menu and download tests share: the HTTP
// environment with FakeService as the favourites service and object store; a
// logged-in, connected user whose data folder lies in a case folder; the
// core stand-ins and TalkPanel on the bus, recorded; favourites as the
// service sends them and as records; and the list requests the service saw.
#include "records/feed/favoritedata.h"

#include <QByteArray>
#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <QAtomicInt>

#include <memory>

class BusRecorder;
class FakeObjectStore;
class FakeService;
class LoginUserInfo;
namespace HttpTestKit {
class Environment;
}

// The page tests' waits (webpagewait.h): a page may take long on a loaded machine.
#define PAGE_TRY_COMPARE(actual, expected) WEB_TRY_COMPARE_WITH_TIMEOUT(actual, expected, 30000)
#define PAGE_TRY_VERIFY(expression) WEB_TRY_VERIFY_WITH_TIMEOUT(expression, 30000)

namespace FavoriteListTestKit {

// One list request as the service saw it.
struct ListRequest
{
    int pageNo = 0;
    int pageSize = 0;
    QString searchText;
    QString version;
};

class Bed
{
public:
    Bed();
    ~Bed();

    // Starts the environment once per program (the first Bed) and prepares
    // a fresh user and store for the case.
    bool start(QString *error);

    HttpTestKit::Environment &environment();
    FakeService &service();
    FakeObjectStore &store() { return *m_store; }
    QString centreHost() const;

    QString userDir() const;
    QString favoritePicDir() const;
    QString dynamicDir() const;
    QString videoDir() const;

    void setConnected(bool connected);
    // The service's switch list ("WEIBO_TOPIC", "BBS", ...).
    void setSwitches(const QStringList &names);

    // The list route answers pages of `items` by the form's page number and
    // size; "totalCount" is `total`, or the items' count when negative. A
    // search text keeps the items whose JSON holds it, case-insensitively.
    void serveFavorites(const QJsonArray &items, int total = -1);
    // The next list request served by serveFavorites waits at the service's
    // gate (FakeService::releaseGate) with its answer.
    void holdNextListReply();
    // The list route answers `status` with no body.
    void failFavorites(int status);
    QList<ListRequest> listRequests() const;
    // The delete route answers code 0; the codes it was asked for.
    void serveDeletes(int status = 200);
    QStringList deletedCodes() const;

    // The bus: the stand-ins' events of `code` for `receiver`, their args'
    // values in order.
    void startBus();
    QList<QVariantList> received(const QString &receiver, int code) const;
    void clearReceived();

private:
    std::unique_ptr<FakeObjectStore> m_store;
    QString m_storeDir;
    QString m_root;
    std::unique_ptr<LoginUserInfo> m_account;
    BusRecorder *m_recorder = nullptr;
    // Read on the service's thread.
    std::shared_ptr<QAtomicInt> m_holdNext = std::make_shared<QAtomicInt>(0);
};

// Favourite items as the service sends them.
QJsonObject chatItem(qint64 code, int subType, const QString &body, qint64 createTime = 0);
QJsonObject webItem(qint64 code, const QString &title, const QString &img, const QString &link);
QJsonObject serviceItem(qint64 code, const QString &title, const QString &img, const QString &hlink,
                        bool se = false);
QJsonObject mixItem(qint64 code, const QString &title, const QString &firstPicture);
QJsonObject postItem(qint64 code, const QString &text, const QStringList &photoIds,
                     const QString &type = QString(), const QJsonObject &body = QJsonObject());
QJsonObject otherItem(qint64 code, const QString &kind);

// The item read as the list reads it.
FavoriteData favoriteOf(const QJsonObject &item);
// `count` chat favourites with codes from `first` down.
QJsonArray chatItems(int count, qint64 first = 1000);

// A small square picture as PNG bytes.
QByteArray pngPicture(const QColor &colour, int side = 8);
// Writes a small picture, making its folder.
void writePicture(const QString &path, const QColor &colour = Qt::red, int side = 32);

} // namespace FavoriteListTestKit

#pragma once

// What the option tests share: the program folder as working folder, an
// application context with a user whose data folder is a sandbox, option
// records, pictures put into the "votePic" cache, and the viewer requests
// (bus event 4494) the TalkPanel stand-in received.
#include "fakeservice.h"
#include "records/feed/voteinfodata.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class AppContext;
class BusRecorder;
class CModifyConfigFile;
class QWidget;

namespace VoteTestKit {

class Bed
{
public:
    // With `context`, that context (the HTTP test environment's) is used;
    // otherwise a fresh one is installed.
    explicit Bed(AppContext *context = nullptr);
    ~Bed();

    AppContext *context() const { return m_external ? m_external : m_context.get(); }
    QString userDir() const { return m_userDir.path(); }
    QString cacheFolder() const;
    // Writes a picture into the cache under the option's cache name.
    QString cachePicture(const QString &objectId, const QImage &picture) const;
    QString cacheBytes(const QString &objectId, const QByteArray &bytes) const;

    // The core stand-ins and TalkPanel loaded, the bus recorded; `onDemand`
    // names further stand-ins ("FeedPanel.dll") put into the folder, loaded
    // later through the plug-in manager.
    void startBus(const QStringList &onDemand = {});
    void stopBus();
    // Loads one of the `onDemand` stand-ins and records what it receives.
    void loadOnDemand(const QString &fileName);
    // The (current, all) pairs of every 4494 the picture viewer got.
    QList<QPair<QString, QStringList>> viewerRequests() const;
    // The events of `code` the stand-in `standin` ("PeerCore") received.
    QList<QJsonObject> received(const QString &standin, int code) const;
    void clearReceived();
    // The codes of the events the stand-in `name` ("SlabCore") received.
    QList<int> eventCodesFor(const QString &name) const;

    // The user's own id (the launcher test compares it).
    void setMyUserId(const QString &userId);
    void useTheme(const QString &themeName);

private:
    std::shared_ptr<AppContext> m_context;
    AppContext *m_external = nullptr;
    QTemporaryDir m_userDir;
    CModifyConfigFile *m_writer = nullptr;
    QString m_pluginsDir;
    BusRecorder *m_recorder = nullptr;
};

// The signed-in user of the card and form tests.
inline const QString kMe = QStringLiteral("me");

VoteOptionItem option(const QString &optionId, const QString &title, int selectNum = 0,
                      const QString &percentage = QString(), bool chosen = false,
                      const QString &objectId = QString());
VoteInfoData vote(int subType, int voteType, const QList<VoteOptionItem> &options);

// A picture in one colour with a mark in each quarter, so crops can be told apart.
QImage testPicture(int width, int height);
QImage grab(QWidget *widget);
bool near(const QColor &actual, const QColor &expected, int tolerance = 2);

// The fields of a form-encoded request body.
QHash<QString, QString> formFields(const QByteArray &body);
// Deletes the notices the program showed.
void closeNotices();

} // namespace VoteTestKit

// The service stand-in's replies as columns of the data-driven cases.

#pragma once

// What the emoji-pack tests share: the service stand-in with an object store
// that serves the packs' files by id, a signed-in user whose pack folders lie
// in the program's data folder, and packs made to order.
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "emojipack/emojipacketpaths.h"
#include "fakeobjectstore.h"
#include "httptestkit.h"
#include "logprobe.h"
#include "records/account/emojipacketdetail.h"
#include "records/account/loginuserinfo.h"
#include "settings/usersettingdata.h"
#include "testenvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

namespace EmojiPackTest {

class Rig
{
public:
    bool start(QString *error)
    {
        if (!m_environment.start(error))
            return false;
        m_environment.setEnvironmentType(2);
        m_account.userId = QStringLiteral("u86");
        m_environment.context()->setLoginUserInfo(&m_account);
        // The user's own folder, where the store "emojis.db" lies.
        UserSettingData::instance()->strUserDir = TestSupport::makeCaseDir(QStringLiteral("user"));
        const QString logPath
            = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
        HttpTestKit::startLog(m_environment.context(), logPath);
        m_log.setPath(logPath);
        return true;
    }

    // Before every case: no routes, no log, a new store and no pack folders.
    void reset()
    {
        m_environment.setEnvironmentType(2);
        service().releaseGate();
        service().clearReplies();
        service().clearLog();
        m_store.reset();
        m_sandbox = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<FakeObjectStore>(m_sandbox->filePath(QStringLiteral("store")),
                                                    centreHost());
        m_store->install(&service());
        QDir(userPackRoot()).removeRecursively();
        m_log.mark();
    }

    LogProbe &log() { return m_log; }

    FakeService &service() { return m_environment.service(); }
    FakeObjectStore &store() { return *m_store; }
    AppContext *context() { return m_environment.context(); }
    QString centreHost() const { return QUrl(getUrlCenterImDownloadObject()).host(); }

    // The user's emoticon root that holds the pack folders.
    static QString userPackRoot()
    {
        return QDir::cleanPath(CommonFun::getDesignEmotionDir(QStringLiteral("probe")) + "/..");
    }

    // Storage fetches of one object so far.
    int fetches(const QString &objectId)
    {
        int count = 0;
        for (const FakeRequest &request : service().requests(m_store->storageHost())) {
            if (QUrlQuery(request.query).queryItemValue(QStringLiteral("id")) == objectId)
                ++count;
        }
        return count;
    }
    int allFetches() { return service().requests(m_store->storageHost()).size(); }

    // The bytes an object of the pack holds.
    // A 1 x 1 picture of its own colour, with the id after it up to `size`
    // bytes: the download takes only what reads as a picture.
    static QByteArray bytesOf(const QString &objectId, int size = 64)
    {
        QImage picture(1, 1, QImage::Format_RGB32);
        picture.fill(QRgb(qHash(objectId)));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "BMP");
        const QByteArray tail = objectId.toUtf8() + ':';
        while (bytes.size() < size)
            bytes += tail;
        return bytes;
    }

    // A pack of n emojis whose files are all in the store (none on disk).
    EmojiPacketDetail makePack(const QString &id, int emojiCount, int fileSize = 64)
    {
        EmojiPacketDetail pack;
        pack.packetId = id;
        pack.name = id;
        pack.coverId = id + "-cover";
        pack.coverName = QStringLiteral("cover.png");
        pack.backgroundId = id + "-bg";
        pack.backgroundName = QStringLiteral("background.png");
        pack.diagramId = id + "-diagram";
        pack.diagramName = QStringLiteral("diagram.gif");
        for (int i = 0; i < emojiCount; ++i) {
            EmojiDetail emoji;
            emoji.index = i;
            emoji.packetId = id;
            emoji.emojiId = QStringLiteral("%1-e%2").arg(id).arg(i);
            emoji.emojiName = QStringLiteral("%1-%2.gif").arg(id).arg(i);
            emoji.thumbnailId = QStringLiteral("%1-t%2").arg(id).arg(i);
            emoji.thumbnailName = QStringLiteral("%1-%2.png").arg(id).arg(i);
            pack.emojis.append(emoji);
        }
        for (const QString &object : objectIds(pack))
            m_store->putObject(object, bytesOf(object, fileSize));
        return pack;
    }

    static QStringList objectIds(const EmojiPacketDetail &pack)
    {
        QStringList ids { pack.coverId, pack.backgroundId, pack.diagramId };
        for (const EmojiDetail &emoji : pack.emojis)
            ids << emoji.thumbnailId << emoji.emojiId;
        return ids;
    }

    // Every file of the pack written to disk as the download would.
    static void writePackFiles(const EmojiPacketDetail &pack)
    {
        writeFile(EmojiPacketPaths::coverPath(pack), bytesOf(pack.coverId));
        writeFile(EmojiPacketPaths::backgroundPath(pack), bytesOf(pack.backgroundId));
        writeFile(EmojiPacketPaths::diagramPath(pack), bytesOf(pack.diagramId));
        for (const EmojiDetail &emoji : pack.emojis) {
            writeFile(EmojiPacketPaths::thumbnailPath(emoji), bytesOf(emoji.thumbnailId));
            writeFile(EmojiPacketPaths::picturePath(emoji), bytesOf(emoji.emojiId));
        }
    }

    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    HttpTestKit::Environment m_environment;
    LoginUserInfo m_account;
    LogProbe m_log;
    std::unique_ptr<QTemporaryDir> m_sandbox;
    std::unique_ptr<FakeObjectStore> m_store;
};

} // namespace EmojiPackTest

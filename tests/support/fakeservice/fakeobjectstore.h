#pragma once

#include "fakereply.h"
#include "fakerequest.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

class FakeService;

// A real object store behind a FakeService: the IM centre's file API on the
// centre host and the storage on a host of its own, objects kept as files in
// a folder.
//
// Centre routes: "/center/im/uploadFile.do" and "/center/im/uploadEmojiFile.do"
// hand out upload tickets of the scheme chosen (vessa: PUT with
// "authorization" and "date"; the other: POST with a "req_params" query);
// "/center/im/downloadObject.do" answers 302 to a signed storage URL of the
// "objectId" or "requestId" asked for; "/center/im/vessaCallback.do",
// "/center/im/getObjectId.do" (the object an other-scheme upload stored),
// "/center/cloud/getDownloadUrl.do", "/center/cloud/dumpOfflineFile.do" and
// "/center/groupshare/share.do" answer as the service does.
//
// Storage: an upload is checked against its ticket and only the multipart
// part's bytes are stored. Downloads need a signed URL (HMAC-SHA256 over path
// and expiry with a key made at random per store): 403 when the signature is
// bad or expired, 404 for an unknown object; "Range: bytes=N-" gives 206 with
// "Content-Range" (416 past the end) unless ranges are switched off or an
// "If-Range" names another version than the object's ETag. Bodies
// are sent as they are (no compression), optionally paced per object.
//
// Everything here is safe to call from any thread: the routes run on the
// service's thread.
class FakeObjectStore
{
public:
    enum class Scheme { Vessa, Other };

    FakeObjectStore(const QString &folder, const QString &centreHost,
                    const QString &storageHost = QStringLiteral("storage.tovane.test"));
    ~FakeObjectStore();
    FakeObjectStore(const FakeObjectStore &) = delete;
    FakeObjectStore &operator=(const FakeObjectStore &) = delete;

    // One more host that answers the centre routes (the devservice serves
    // every environment's centre).
    void addCentreHost(const QString &host);
    // Routes the centre and storage paths of `service` to this store. The
    // store must outlive the routes (remove them or stop the service first).
    void install(FakeService *service);

    // The scheme of the tickets handed out next.
    void setScheme(Scheme scheme);
    // Tickets say "needUpload": "false" (the store holds the file already).
    void setNeedUpload(bool need);
    // Ranges answered (true) or ignored with the whole object (false).
    void setRangesHonoured(bool honoured);
    // Every object is sent with its ETag (its SHA-1, quoted); a ranged GET
    // whose "If-Range" names another gets the whole object (true), or the
    // range all the same, as a store that ignores "If-Range" does (false).
    void setIfRangeHonoured(bool honoured);

    // Stores an object and returns its id.
    QString putObject(const QByteArray &bytes);
    QString putObject(const QString &objectId, const QByteArray &bytes);
    bool hasObject(const QString &objectId) const;
    QByteArray objectBytes(const QString &objectId) const;
    QString objectPath(const QString &objectId) const;
    // SHA-1 of the stored object as lower-case hex; empty when absent.
    QString objectSha1(const QString &objectId) const;
    QStringList objectIds() const;
    // The file name the multipart part of the object's upload named.
    QString uploadedFileName(const QString &objectId) const;
    // The ticket request id an upload was stored under ("" when unknown).
    QString objectOfRequest(const QString &requestId) const;

    // A vessa upload opened without the centre's step, for a plain PUT of a
    // multipart body: its URL and the "authorization" and "date" it must carry.
    struct VessaUpload
    {
        QString requestId;
        QString url;
        QString authorization;
        QString date;
    };
    VessaUpload openVessaUpload();

    // A signed GET URL valid for `seconds` (negative: already expired).
    QString signedUrl(const QString &objectId, qint64 seconds = 3600) const;
    QString storageHost() const { return m_storageHost; }

    // Pacing of an object's download (see FakeReply).
    void setPacing(const QString &objectId, const FakeReply &pacing);

    // The file of an object in the folder: the id itself when it is a plain
    // name (letters, digits, "-", "_", "." not first), else "hex-" and its
    // UTF-8 in hex; so objects can be put into the folder by hand.
    static QString objectFileName(const QString &objectId);
    static QString objectIdOfFile(const QString &fileName);

private:
    struct Ticket
    {
        Scheme scheme = Scheme::Vessa;
        QString authorization;
        QString date;
        QString accessKeyId;
        QString userId;
        QString objectId; // set once stored
    };

    FakeReply ticket(const FakeRequest &request);
    // A new vessa ticket under a new request id; the caller holds m_mutex.
    VessaUpload addVessaTicket();
    FakeReply redirectToObject(const FakeRequest &request);
    FakeReply vessaCallback(const FakeRequest &request);
    FakeReply objectIdOf(const FakeRequest &request);
    FakeReply downloadUrl(const FakeRequest &request);
    FakeReply vessaPut(const FakeRequest &request);
    FakeReply otherPost(const FakeRequest &request);
    FakeReply objectGet(const FakeRequest &request);
    QString store(const QByteArray &bytes, const QString &partName);
    QByteArray signature(const QString &path, qint64 expires) const;

    QString m_folder;
    QStringList m_centreHosts;
    QString m_storageHost;
    QByteArray m_key;
    mutable QMutex m_mutex;
    Scheme m_scheme = Scheme::Vessa;
    bool m_needUpload = true;
    bool m_rangesHonoured = true;
    bool m_ifRangeHonoured = true;
    int m_counter = 0;
    QHash<QString, Ticket> m_tickets; // by request id
    QHash<QString, QString> m_partNames; // by object id
    QHash<QString, FakeReply> m_pacing; // by object id
};

#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches an update package and checks it before anything may run it: the
// package streams into "<name>.part" of the target folder, then
// "<address>.sig" (an RSA SHA-256 signature as `openssl dgst -sha256 -sign`
// writes it) is fetched and verified against the update key over the file.
// Only a verified package takes its name, replacing an older one; any failure
// deletes the ".part" and leaves the older package as it was. Each address
// is http or https. A redirect is followed at most 10 times, never back to an
// address of the same transfer, only to the address's own host or one of the
// service's hosts, and never from https to http. TLS is verified and the
// system proxy is used. A transfer that sends nothing for the stall limit
// (60 s, scaled by TimeoutScale) or ends short of its declared length fails,
// and so does an answer other than a 200 (a redirect's or an error's page,
// never written, only counted) that passes 64 KiB or is not over within the
// stall limit from its head, however steadily its bytes come;
// and so does a package larger than the package bound (1 GiB): refused at
// once when its length says so, stopped there when it comes without one.
// The package and its signature are asked for as stored ("Accept-Encoding:
// identity"), never inflated: the bound counts what is held, and the
// signature is over the bytes as they were signed.
// When the first address fails to deliver, the second is tried.
class UpdatePackageFetch : public QObject
{
    Q_OBJECT

public:
    static constexpr int kStallMs = 60000;
    static constexpr qint64 kMaxSignatureBytes = 64 * 1024;
    static constexpr qint64 kMaxPackageBytes = Q_INT64_C(1024) * 1024 * 1024;
    static constexpr int kMaxRedirects = 10;

    explicit UpdatePackageFetch(QObject *parent = nullptr);
    ~UpdatePackageFetch() override;

    // `folder` must exist; `name` is the package's file name there.
    void start(const QList<QUrl> &addresses, const QString &folder, const QString &name,
               const QByteArray &publicKeyPem);

    // Lowers the package bound (tests); a larger value is ignored.
    void setMaxPackageBytes(qint64 bytes);

    // The verified package's path, after finished(true).
    QString packagePath() const { return m_folder + QLatin1Char('/') + m_name; }

signals:
    // Exactly once per start. `reason` says why a package was refused.
    void fetched(const QUrl &address, qint64 bytes);
    void finished(bool verified, const QString &reason);

private:
    enum class Stage { Package, Signature };

    void fetchNext(const QString &lastFailure);
    void request(const QUrl &address);
    void send(const QUrl &address);
    // True when the reply is a redirect now followed; a refused one sets m_refusal.
    bool followRedirect(QNetworkReply *reply);
    void onHeaders();
    void onReadyRead();
    void onFinished();
    void onStall();
    QString transferFailure(QNetworkReply *reply) const;
    QString tooLarge() const;
    void verifyAndPlace();
    void fail(const QString &reason);
    void discardPart();

    QNetworkAccessManager *m_network;
    QNetworkReply *m_reply = nullptr;
    QList<QUrl> m_addresses;
    QUrl m_current;
    QString m_folder;
    QString m_name;
    QByteArray m_key;
    QFile m_part;
    QByteArray m_signature;
    Stage m_stage = Stage::Package;
    qint64 m_received = 0;
    qint64 m_maxPackageBytes = kMaxPackageBytes;
    QUrl m_answering; // the address whose answer is arriving
    QSet<QUrl> m_visited; // by this transfer, redirects included
    int m_redirects = 0;
    QString m_refusal; // why the transfer was stopped on purpose
    bool m_stalled = false;
    bool m_overflow = false;
    bool m_isPage = false; // the answer arriving is no 200: its body is only counted
    bool m_done = false;
    QTimer m_stallTimer;
};

#pragma once

#include "core/serviceclientcall.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

class QNetworkReply;

// The client of a group chat room's shared files: lists them a page at a
// time, searches them, registers a stored file as shared with the room and
// removes a shared file. The endpoints come from "allurl.ini" in the working
// directory, read afresh for every request (keys "/sharefiledown/theurl",
// "/sharefileup/theurl", "/sharefiledele/theurl"); a missing file or key
// posts to an empty URL, which fails as a network error.
//
// One operation per client, ending in exactly one of its signals (an empty
// body and 10 s without an answer included, as failures); the client then
// deletes itself. A status 480 ends in the failure signal after the passport
// server has been told. Every reply goes to the monitor as a sample.
class HttpShareFile : public QObject
{
    Q_OBJECT

public:
    // Room id -> the room's file records, each a map of texts.
    using FileRecord = QMap<QString, QVariant>;
    using FileListing = QMap<QString, QList<QMap<QString, QVariant>>>;

    static constexpr int kTimeoutMs = 10000;

    explicit HttpShareFile(QObject *parent = nullptr);
    ~HttpShareFile() override;

    void getMucPageFileInfo(const QString &roomId, const QString &index, const QString &page);
    void searchFileInfo(const QString &roomId, const QString &index, const QString &page,
                        const QString &value);
    void uploadMucShareFile(const QString &downloadId, const QString &fileName,
                            const QString &roomId, const QString &fileSize);
    void deleteMucShareFile(const QString &roomId, const QString &fileId);

    static QString buildUploadBody(const QString &downloadId, const QString &fileName,
                                   const QString &roomId, const QString &fileSize);

signals:
    void signal_deleteSuccess(QString strRoomJid, QString fileid);
    void signal_deleteFailed(QString strRoomJid, QString fileid);
    void signal_searchFileInfoRecved(QString strRoomJid,
                                     QMap<QString, QList<QMap<QString, QVariant>>> fileInfos);
    void signal_searchfileInfosFailed(QString roomjid);
    void signal_mucpageFileInfoRecved(QString strRoomJid,
                                      QMap<QString, QList<QMap<QString, QVariant>>> fileInfos);
    void signal_downPagefileInfosFailed(QString roomjid);
    void signal_mucShareFileUploadSuccess(QString roomjid, QString deleid, QString fileid);
    void signal_mucShareFileUploadFailed(QString roomjid, QString fileid);

private slots:
    void slot_timeout();
    void slot_UpLoadFinished(QNetworkReply *pReply);
    void slot_DownLoadFinished(QNetworkReply *pReply);
    void slot_DownLoadAllFinished(QNetworkReply *pReply);
    void slot_DeleLoadFinished(QNetworkReply *pReply);

private:
    enum Kind { None = 0, Share = 1, Listing = 2, Delete = 3 };

    void send(int kind, const QString &key, const QString &body,
              void (HttpShareFile::*replySlot)(QNetworkReply *));
    // The common part of the reply slots: the text to parse, or nothing when
    // the operation has failed already (its failure signal is then emitted).
    std::optional<QString> takeReply(QNetworkReply *reply, bool loginRedirectOnly);
    void emitFailure();
    void parseFileListReply(const QString &text);
    void parseUploadReply(const QString &text);
    void parseDeleteReply(const QString &text);
    // The code of a reply as decimal text; empty when it does not read.
    static QString codeTextOf(const Json::Value &root, bool parsed);

    QString m_roomId;
    QString m_fileId;
    QString m_downloadId;
    int m_type = None;
    bool m_search = false;
    ServiceClientCall m_call;
};

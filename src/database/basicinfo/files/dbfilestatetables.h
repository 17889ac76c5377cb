#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// The four file-state tables a message file keeps beside its messages:
// "filedisplayinfo", "filestatuslocalinfo", "videoinfo" and
// "filereceviestatus". basicInfo.db and an agent's agentDataNew.db hold
// them alike; each owner says which connections to use, whether its
// videoinfo has the duration column and which failures it logs.
class DBFileStateTables
{
public:
    // A failure's log entry is its text followed by the driver's error text;
    // a null text logs nothing.
    struct LogTexts
    {
        const char *saveDisplayStatus = nullptr;
        const char *updateDisplayStatus = nullptr;
        const char *saveFileStatus = nullptr;
        const char *updateFileStatus = nullptr;
        const char *saveReceiveStatus = nullptr;
    };

    using Connection = QSqlDatabase (*)();

    DBFileStateTables(Connection writeConnection, Connection readConnection,
                      bool hasVideoDuration, const LogTexts &logTexts);
    // Logs nothing.
    DBFileStateTables(Connection writeConnection, Connection readConnection,
                      bool hasVideoDuration);

    // Updates the stored status of the message, else inserts it.
    bool saveDisplayStatus(const QString &msgId, const QString &status) const;
    bool updateDisplayStatus(const QString &msgId, const QString &status) const;
    QString displayStatus(const QString &msgId) const;
    bool hasDisplayStatus(const QString &msgId) const;

    // Status index 0 downloadstatus, 1 savetocloud, 2 transmit; a new row
    // has "0" in the other two (in all three for another index, which
    // cannot update a stored row).
    bool saveFileStatus(const QString &fileId, int statusIndex, int status) const;
    bool updateFileStatus(const QString &fileId, int statusIndex, int status) const;
    // 0 without a row or for another index.
    int fileStatus(const QString &fileId, int statusIndex) const;
    bool hasFileStatus(const QString &fileId) const;

    // Insert only: a stored message keeps its row. The duration is stored
    // only where the table has its column.
    bool saveVideo(const QString &msgId, const QString &videoUrl, const QString &picUrl,
                   const QString &videoName, const QString &picName,
                   const QString &duration) const;
    // False without a row, which leaves the out values untouched.
    bool videoUrls(const QString &msgId, QString &videoUrl, QString &picUrl) const;
    bool videoNames(const QString &msgId, QString &videoName, QString &picName) const;
    bool videoDuration(const QString &msgId, QString &duration) const;

    // Insert only: the first status of a file stays.
    bool saveReceiveStatus(const QString &fileId, const QString &status) const;
    bool hasReceiveStatus(const QString &fileId, const QString &status) const;

private:
    bool write(const QString &sql, const QVariantList &values, const char *logText) const;
    // Runs a one-row reader; false without a row.
    bool readRow(const QString &sql, const QString &key, int columns, QString *first,
                 QString *second) const;
    int count(const QString &sql, const QString &key) const;

    Connection m_writeConnection;
    Connection m_readConnection;
    bool m_hasVideoDuration;
    LogTexts m_logTexts;
};

#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class DbMendWorkFolder;

// The repair program's work: from its four arguments ("datapath:",
// "agentDataPath:", "repariType:", "environment:", each value after the first
// colon) the files its code names; each of them that exists and does not pass
// SQLite's integrity check is rebuilt from a copy (DbMendRebuild) and
// replaced, only once the rebuilt file holds every row the copy reads and
// passes the check. A journal left by a crash is rolled back on the copy
// first, as the program would roll it back; a file sound after that is
// sound. The damaged file and its side files stay beside it as
// "<name>.damaged-<yyyyMMddhhmmss>". A link is repaired through: the file it
// names is rebuilt and replaced in its own folder.
class DbMendRepair
{
public:
    // False, with `error` set, for arguments that are not the four expected.
    bool parseArguments(const QStringList &arguments, QString *error);
    // Repairs what needs it; one line per file in `report`. True when every
    // file is sound afterwards.
    bool run(QStringList *report);

    // The files a repair code names, in order (1 basicInfo.db, 2
    // localDataNew.db, 3 agentDataNew.db, 4 the first two, 5 all three; the
    // agent file only with an agent folder).
    QStringList filesToCheck() const;

private:
    bool repairFile(const QString &path, QString *outcome);
    bool makeWorkingCopy(const QString &path, std::unique_ptr<DbMendWorkFolder> *work,
                         QString *copy, QString *outcome);
    bool waitUntilUnused(const QString &path);
    bool rebuild(const QString &copyPath, const QString &newPath, QString *error,
                 QStringList *losses);
    bool replaceWithRebuilt(const QString &path, const QString &newPath, QString *error);

    QString m_dataPath;
    QString m_agentDataPath;
    int m_repairType = 0;
};

#pragma once

// A signed-in user "bench" with a fresh basicInfo.db in a temporary folder,
// for the benchmarks of the basic-information tables.
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/db.h"
#include "records/account/loginuserinfo.h"
#include "records/contacts/frienddata.h"
#include "settings/usersettingdata.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

class BenchBasicInfo
{
public:
    BenchBasicInfo()
    {
        m_context.setUserSettings(&m_settings);
        m_context.setLoginUserInfo(&m_account);
        CommonFun::setAppContext(&m_context);
        m_account.userId = QStringLiteral("bench");
        const QString userDir = m_dir.path() + QStringLiteral("/bench");
        m_settings.strBasicInfoDb
            = QFileInfo(userDir + QStringLiteral("/basicInfo.db")).absoluteFilePath();
        m_open = QDir().mkpath(userDir) && DB::openDB(QStringLiteral("bench"), m_dir.path(), true);
    }

    ~BenchBasicInfo()
    {
        DB::closeAllDatabases();
        m_context.releaseDBConnectPool();
        CommonFun::setAppContext(nullptr);
    }

    bool isOpen() const { return m_open; }
    // The folder the user's folder "bench" is in.
    QString root() const { return m_dir.path(); }

    // Contacts "contact0" ... of group "g1", each with a name, its pinyin and
    // an employee code.
    static QList<FriendData> contacts(int count)
    {
        QList<FriendData> list;
        for (int i = 0; i < count; ++i) {
            FriendData data(QStringLiteral("contact%1").arg(i));
            data.groupid = QStringLiteral("g1");
            data.ismyfriend = true;
            data.card.nickName = QStringLiteral("Name %1").arg(i);
            data.card.namePY = QStringLiteral("name%1").arg(i);
            data.card.employeeCode = QStringLiteral("E%1").arg(i);
            list << data;
        }
        return list;
    }

private:
    QTemporaryDir m_dir;
    AppContext m_context;
    UserSettingData m_settings;
    LoginUserInfo m_account;
    bool m_open = false;
};

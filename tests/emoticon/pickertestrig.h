#pragma once

// What the picker's tests share: a signed-in user whose emoticon folder lies
// in the program's data folder, the service stand-in as the proxy, and
// pictures made to order.
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "custom/emoticonpaths.h"
#include "emoticontestkit.h"
#include "httptestkit.h"
#include "panel/cimageselect.h"
#include "records/account/gifemoticon.h"
#include "records/account/loginuserinfo.h"
#include "records/contacts/myprofiledata.h"
#include "settings/usersettingdata.h"
#include "testenvironment.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>

namespace PickerTest {

// The picker panel, and its child of that name.
inline CImageSelect *panel()
{
    return CImageSelect::instance();
}

template<typename T = QWidget> T *child(const char *name)
{
    return panel()->findChild<T *>(QLatin1String(name));
}

class Rig
{
public:
    bool start(QString *error)
    {
        if (!m_environment.start(error))
            return false;
        m_account.userId = QStringLiteral("u87");
        m_environment.context()->setLoginUserInfo(&m_account);
        MyProfileData profile;
        profile.card.userId = m_account.userId;
        m_environment.context()->setMyProfile(profile);
        QDir().mkpath(EmoticonPaths::userFolder(m_account.userId));
        // The user's settings file, where the dialogs' folders are kept.
        UserSettingData *settings = UserSettingData::instance();
        settings->strNewConfigIni
            = TestSupport::makeCaseDir(QStringLiteral("settings")) + QStringLiteral("/newConfig.ini");
        m_environment.context()->setUserSettings(settings);
        return true;
    }

    AppContext *context() const { return m_environment.context(); }
    FakeService &service() { return m_environment.service(); }

private:
    HttpTestKit::Environment m_environment;
    LoginUserInfo m_account;
};

// A square PNG of one colour.
inline QString writeSquare(const QString &path, int side, QColor colour = Qt::red)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    image.save(path, "PNG");
    return path;
}

// The program's two-frame GIF, copied to path.
inline QString writeGif(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    QFile::copy(TestSupport::resourcesDir() + QStringLiteral("/images/SearchFriend/keim_Loading.gif"),
                path);
    return path;
}

inline GIFEMOTICON record(const QString &path, const QString &shortcut = QString(),
                          const QString &requestId = QString(), const QString &time = QString())
{
    GIFEMOTICON result;
    result.imagePath = path;
    result.shortcut = shortcut;
    result.requestId = requestId;
    result.imageTime = time;
    return result;
}

// Puts a group's records into the context, as the loader would.
inline void publishGroup(const QString &group, const QList<GIFEMOTICON> &records)
{
    CommonFun::getAppContext()->updateEmoticonList(
        [&](QMap<QString, QList<GIFEMOTICON>> &table) { table.insert(group, records); });
}

} // namespace PickerTest

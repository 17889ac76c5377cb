// The user's own card: name, avatar and frame, the account files the login
// window reads, the other-company accounts and the login report.
#include "cmainwindownew.h"

#include "ui_cmainwindownew.h"

#include "account/httpgetvcardbymobile.h"
#include "accounts/callluserinfodb.h"
#include "basicinfo/contacts/dblocalfriend.h"
#include "core/commonfun.h"
#include "core/safebasename.h"
#include "maineventprocess.h"
#include "mainwindowlog.h"
#include "records/account/loginconfigdata.h"
#include "records/contacts/frienddata.h"
#include "settings/chttpsubmitlog.h"
#include "settings/usersettingdata.h"
#include "workers/basicinfodboperatethread.h"

#include <QFileInfo>
#include <QFontMetrics>

#include <memory>

namespace {

// Looks the path up afresh on each call and gives an empty string while there are no user
// settings.
QString usersInfoIni()
{
    UserSettingData *settings = CommonFun::getUserSettings();
    return settings ? settings->strUsersInfoIni : QString();
}

} // namespace

// Sets the label, the tool tip and m_strOwnFullName together. The label may hold a shortened text,
// so code that needs the whole name has to read m_strOwnFullName.
void CMainWindowNew::setOwnName(const QString &name)
{
    // The label shows plain text; the tool tip is rich text, so it gets the
    // name escaped. The full name is kept for a later profile without one.
    m_strOwnFullName = name;
    ui->lblName->setToolTip(name.toHtmlEscaped());
    // The room comes from bgWidget and not from the label: a 210 pixel wide bgWidget leaves 200
    // for the text. It is measured only here, so a later resize does not shorten the name anew
    // until the next call.
    const int width = ui->bgWidget->width() - 10;
    ui->lblName->setText(QFontMetrics(ui->lblName->font()).elidedText(name, Qt::ElideRight, width));
}

// Sets only the name, and from local data: the user's own friend record first, then the saved
// account name if that record gives none. slot_setMyProfileData later replaces it from the
// profile.
void CMainWindowNew::setMyLocalHeadImage()
{
    MAINWINDOW_LOG(3) << "enter CMainWindowNew::setMyLocalHeadImage() ";
    // The unique_ptr owns the record and frees it on every return. The record is only checked
    // here: without a login that has an account name, the label stays as it is.
    const std::unique_ptr<LoginConfigData> record(MainEventProcess::getLoginUserRecord());
    if (!record || record->accountName.isEmpty())
        return;
    const QString userId = CommonFun::getCurrentUserId();
    QString name = DBLocalFriend::getFriendInfoByJid(userId, userId).getShowName();
    if (name.isEmpty())
        name = CAllUserInfoDB::getAccount(userId);
    setOwnName(name);
    MAINWINDOW_LOG(3) << "exist CMainWindowNew::setMyLocalHeadImage() ";
}

void CMainWindowNew::slot_setMyProfileData()
{
    const FriendData profile = MainEventProcess::getMyFriendData();
    const VcardInfo &card = profile.card;
    // Checked before anything is shown or saved, so the profile of someone who is no longer an
    // employee leaves no trace in the account files.
    if (!card.isemployee) {
        MAINWINDOW_LOG(3) << "CMainWindowNew::slot_setMyProfileData(),user dimission,用户已离职，直接退出.";
        slot_exitWithoutNotice();
        return;
    }

    QString name = card.nickName;
    // Without a nickname, a name already on display is kept, taken from m_strOwnFullName because
    // the label text may end in an ellipsis. Only an empty label takes the profile's show name.
    if (name.isEmpty())
        name = ui->lblName->text().isEmpty() ? profile.getShowName() : m_strOwnFullName;
    setOwnName(name);

    const QString ini = usersInfoIni();
    QString lastUser;
    // A profile without a photo name leaves the present picture and the saved path alone. lastUser
    // is then not read either and stays empty, which matters at the end of this function.
    if (!card.photoName.isEmpty()) {
        const QString picture
            = MainEventProcess::getHeadImage(profile.jid, card.photoName, 0, QString());
        ui->lblPhoto->setHeadImage(picture);
        // The photo name from the card is saved, not the path of the picture shown.
        CommonFun::setConfigValue(ini, QStringLiteral("/accounts/lastpath"), card.photoName, 1);
        lastUser = CommonFun::readConfigValue(ini, QStringLiteral("/accounts/lastuser"), QString())
                       .toString();
        // The saved account's picture is written on the database's thread.
        if (BasicInfoDBOperateThread *worker = BasicInfoDBOperateThread::instance())
            worker->upDatePhotoUrl(CommonFun::getCurrentUserId(), card.photoName);
    }

    QString frame;
    UserSettingData *settings = CommonFun::getUserSettings();
    // The frame name becomes a file name: anything but a plain name shows no frame.
    if (!card.lableObjectID.isEmpty() && settings && isPlainFileName(card.lableObjectID)) {
        const QString path = settings->strUserDir + QStringLiteral("/HeadLabelImg/")
                             + card.lableObjectID;
        // A frame already on disk is used at once. A missing one is requested, and the avatar
        // shows no frame for now; slot_UpdateFrdLabelHead can set it afterwards.
        if (QFileInfo::exists(path))
            frame = path;
        else
            MainEventProcess::getHeadImage(profile.jid, path, 0, QString());
    }
    // Called with an empty path too, so a frame from an earlier profile does not stay when the new
    // one has none.
    ui->lblPhoto->setHeadFrame(frame);

    const QString userId = CommonFun::getCurrentUserId();
    CAllUserInfoDB::saveUserInfo(card.companyCode, card.employeeCode, card.mobile, userId);
    CAllUserInfoDB::setLastLogin(userId, card.mobile);

    // Empty when no last user is stored or when the card had no photo name. Employee code and
    // company code are written together, so the two entries describe the same account.
    if (lastUser.isEmpty()) {
        CommonFun::setConfigValue(ini, QStringLiteral("/accounts/lastuser"), card.employeeCode, 1);
        CommonFun::setConfigValue(ini, QStringLiteral("/accounts/lastenterprise"),
                                  card.companyCode, 1);
    }
}

void CMainWindowNew::updateMultiInfo()
{
    MAINWINDOW_LOG(3) << "enter CMainWindowNew::updateMultiInfo() ";
    const QString mobile = MainEventProcess::getMyFriendData().card.mobile;
    auto *client = new HttpGetVcardByMobile;
    // Connected before the request goes out, so the answer cannot be missed. It arrives later in
    // slot_getVcardByMobileFinish; this function does not wait for it.
    connect(client, &HttpGetVcardByMobile::signal_OnRequestFinish, this,
            &CMainWindowNew::slot_getVcardByMobileFinish);
    client->getVcardByMobile(mobile);
    MAINWINDOW_LOG(3) << "exist CMainWindowNew::updateMultiInfo() ";
}

void CMainWindowNew::slot_getVcardByMobileFinish(bool ok, int, QList<MULTIPLEVCARD> vcards, QString)
{
    // A failed request keeps the list from before, while a successful one replaces it, even with
    // an empty list.
    if (ok)
        CommonFun::setMultipleVcardList(vcards);
}

void CMainWindowNew::submitLoginTypeLog(int loginType)
{
    MAINWINDOW_LOG(3) << "entry CMainWindowNew::submitLoginTypeLog():" << loginType;
    auto *client = new CHttpSubmitLog;
    client->submitLoginTypeLog(loginType);
    MAINWINDOW_LOG(3) << "exit CMainWindowNew::submitLoginTypeLog()";
}

void CMainWindowNew::slot_updateFrdHead(QString jid, QString path)
{
    // The signal carries the id of whoever's picture changed; for another person's id the user's
    // own avatar must not change.
    if (jid == CommonFun::getCurrentUserId())
        ui->lblPhoto->setHeadImage(path);
}

void CMainWindowNew::slot_UpdateFrdLabelHead(QString jid, QString path)
{
    // The same filter as for the picture, but for the frame around it.
    if (jid == CommonFun::getCurrentUserId())
        ui->lblPhoto->setHeadFrame(path);
}

// Face thresholds, the face look-up and the network limit at login.
#include "cmainwindownew.h"

#include "accounts/callluserinfodb.h"
#include "core/commonfun.h"
#include "face/httpfacedetect.h"
#include "faceunregtips.h"
#include "mainwindowlog.h"
#include "windowplacement.h"

#include <QCoreApplication>
#include <QSettings>

// Sends face requests through HttpFaceDetect and records what comes back. The threshold request
// carries the version kept in the ini file, and a good reply stores new values with their version
// for the next request. The person look-up becomes the current user's registered flag and, for
// some codes, a tip window. Each request has its own client, which its finish signal also
// schedules for deletion.
void CMainWindowNew::getARFaceThreshold()
{
    MAINWINDOW_LOG(3) << "entry CMainWindowNew::getARFaceThreshold()";
    // The application's child: one still waiting when the program ends goes
    // with it, its request aborted.
    auto *client = new HttpFaceDetect(QCoreApplication::instance());
    connect(client, &HttpFaceDetect::signal_aRFaceThresholdFinish, this,
            &CMainWindowNew::slot_aRFaceThresholdFinish);
    // The thresholds answer once (their reply or their time-out).
    connect(client, &HttpFaceDetect::signal_aRFaceThresholdFinish, client,
            &QObject::deleteLater);
    QSettings ini(CommonFun::getNewIMInfoIniPath(), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    const QString stored = ini.value(QStringLiteral("face/version")).toString();
    bool ok = false;
    // A missing or non-numeric version is sent as -1: "12" sends 12, while "" and "12a" both send
    // -1.
    const qint64 version = stored.toLongLong(&ok);
    client->getARFaceThreshold(!stored.isEmpty() && ok ? version : -1);
}

void CMainWindowNew::slot_aRFaceThresholdFinish(bool bSuccess, int nCode, qlonglong nVersion,
                                                QString strMsg, QString strClarityScore,
                                                QString strAngleScore, QString strBrightScore,
                                                QString strConfidence)
{
    MAINWINDOW_LOG(3) << "entry CMainWindowNew::slot_aRFaceThresholdFinish() bSuccess" << bSuccess
                      << " nCode" << nCode << " nVersion" << nVersion << " strMsg" << strMsg;
    // A failed reply leaves the stored values and their version alone, so the next request sends
    // the same version again.
    if (!bSuccess || nCode != 0)
        return;
    QSettings ini(CommonFun::getNewIMInfoIniPath(), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    // strMsg is more than log text here: it is the value kept as the threshold.
    ini.setValue(QStringLiteral("face/threshold"), strMsg);
    ini.setValue(QStringLiteral("face/clarityScore"), strClarityScore);
    ini.setValue(QStringLiteral("face/angleScore"), strAngleScore);
    ini.setValue(QStringLiteral("face/brightScore"), strBrightScore);
    ini.setValue(QStringLiteral("face/confidence"), strConfidence);
    ini.setValue(QStringLiteral("face/version"), nVersion);
}

// The reply slot records the result for CommonFun::getCurrentUserId(), not for userId, so pass the
// current user's id, as loginSuccess does.
void CMainWindowNew::findPersonFace(const QString &userId)
{
    MAINWINDOW_LOG(3) << "entry CMainWindowNew::findPersonFace():" << userId;
    auto *client = new HttpFaceDetect(QCoreApplication::instance());
    connect(client, &HttpFaceDetect::signal_findPersonFaceFinish, this,
            &CMainWindowNew::slot_findPersonFaceFinish);
    // The look-up answers once (its reply or its time-out); the client does
    // not free itself after it.
    connect(client, &HttpFaceDetect::signal_findPersonFaceFinish, client, &QObject::deleteLater);
    client->findPerson(userId);
    MAINWINDOW_LOG(3) << "exit CMainWindowNew::findPersonFace():" << userId;
}

void CMainWindowNew::slot_findPersonFaceFinish(bool bSuccess, int nCode, QString strMsg,
                                               QString strRequestId)
{
    MAINWINDOW_LOG(3) << "entry CMainWindowNew::slot_findPersonFaceFinish(): req:" << strRequestId
                      << " msg:" << strMsg;
    // A failed request says nothing about registration and leaves the flag as it was. So does a
    // successful one whose code is neither 0 nor one of the three below.
    if (bSuccess) {
        if (nCode == 0) {
            CAllUserInfoDB::setUserRegistered(CommonFun::getCurrentUserId(), true);
        } else if (nCode == 17 || nCode == 28 || nCode == 37) {
            CAllUserInfoDB::setUserRegistered(CommonFun::getCurrentUserId(), false);
            auto *tips = new FaceUnregTips;
            WindowPlacement::centreOnMainWindow(tips);
            tips->show();
            tips->activateWindow();
        }
    }
    MAINWINDOW_LOG(3) << "exit CMainWindowNew::slot_findPersonFaceFinish()";
}

void CMainWindowNew::slot_checkNetworkLimitedDone(bool bSuccess, bool bLimited)
{
    // When the check fails, the last known limit stays in force.
    if (bSuccess)
        CommonFun::setNetworkLimited(bLimited);
}

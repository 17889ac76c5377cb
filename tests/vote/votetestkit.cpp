#include "votetestkit.h"

#include "busrecorder.h"
#include "controlstestkit.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/pluginmanager.h"
#include "noticewidget.h"
#include "records/contacts/myprofiledata.h"
#include "settings/cmodifyconfigfile.h"
#include "settings/usersettingdata.h"
#include "shared/voteoptionpicture.h"
#include "skinchange/colourthemes.h"
#include "standinbed.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QPainter>
#include <QUrlQuery>
#include <QWidget>

namespace VoteTestKit {

Bed::Bed(AppContext *context)
    : m_external(context)
{
    // A context passed in is only borrowed: m_context stays empty and context() returns the
    // external one, so only the working folder needs setting here.
    if (m_external)
        QDir::setCurrent(ControlsTestKit::programFolder());
    else
        m_context = ControlsTestKit::installContext();
    // The settings object comes from instance() and is not deleted by the bed. Each new bed
    // overwrites both paths with its own temporary folder.
    UserSettingData *settings = UserSettingData::instance();
    settings->strUserDir = m_userDir.path();
    settings->strNewConfigIni = m_userDir.filePath(QStringLiteral("newConfig.ini"));
    this->context()->setUserSettings(settings);
    m_writer = new CModifyConfigFile;
    this->context()->setModifyConfigFile(m_writer);
    ControlsTestKit::useSkin(ControlsTestKit::skinNamed(QStringLiteral("ThemeGreen")));
}

Bed::~Bed()
{
    // The bus stops first, so events delivered by stopBus still find the settings and the writer
    // in the context.
    stopBus();
    // The bed owns the writer and the context holds a plain pointer to it, so that pointer is
    // cleared before the delete.
    context()->setModifyConfigFile(nullptr);
    delete m_writer;
    context()->setUserSettings(nullptr);
}

QString Bed::cacheFolder() const
{
    return VoteOptionPicture::cacheFolder();
}

QString Bed::cachePicture(const QString &objectId, const QImage &picture) const
{
    // PNG whatever the name says: the loader reads pictures by their content.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return cacheBytes(objectId, bytes);
}

QString Bed::cacheBytes(const QString &objectId, const QByteArray &bytes) const
{
    // mkpath also succeeds when the folder exists, so repeated calls are fine. Opening for writing
    // truncates, so a second write under the same object id replaces the first. The path is
    // returned whether or not the file could be opened.
    QDir().mkpath(cacheFolder());
    const QString path = VoteOptionPicture::cachePath(objectId);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

void Bed::startBus(const QStringList &onDemand)
{
    // A second call changes nothing, even with other names in `onDemand`. The folder made by the
    // first start is also kept across stopBus, so its set of files is fixed for the life of the
    // bed.
    if (m_recorder)
        return;
    if (m_pluginsDir.isEmpty())
        m_pluginsDir = StandinBed::makePluginsDir(
            QStringLiteral("vote"),
            StandinBed::coreFiles() << QStringLiteral("TalkPanel.dll") << onDemand);
    // The folder has to be set before the manager loads from it, and the recorder watches only
    // after the loads, when the plug-ins are there to be watched.
    PluginManager::setPluginsDirectory(m_pluginsDir);
    PluginManager::instance()->loadPlugin();
    PluginManager::instance()->loadPluginDllInst(QStringLiteral("TalkPanel.dll"));
    m_recorder = new BusRecorder;
    m_recorder->watchPlugins();
}

void Bed::loadOnDemand(const QString &fileName)
{
    PluginManager::instance()->loadPluginDllInst(fileName);
    // This plug-in was not loaded when startBus called watchPlugins, so the recorder has to look
    // again. Without a running bus the file is loaded but nothing is recorded.
    if (m_recorder)
        m_recorder->watchPlugins();
}

void Bed::stopBus()
{
    if (!m_recorder)
        return;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    delete m_recorder;
    // The null pointer is what marks the bus as stopped; startBus and the queries test it.
    m_recorder = nullptr;
    StandinBed::reset();
}

QList<QPair<QString, QStringList>> Bed::viewerRequests() const
{
    QList<QPair<QString, QStringList>> requests;
    if (!m_recorder)
        return requests;
    for (const QJsonObject &event : m_recorder->eventsFor(QStringLiteral("TalkPanel"))) {
        if (event.value(QStringLiteral("code")).toInt() != 4494)
            continue;
        // Each argument is an object with a "value". For args [{value:"b"},{value:["a","b"]}] the
        // pair is "b" and the list a, b. Missing arguments give an empty string and an empty list,
        // as at() returns an undefined value past the end.
        const QJsonArray args = event.value(QStringLiteral("args")).toArray();
        QStringList all;
        for (const QJsonValue &value :
             args.at(1).toObject().value(QStringLiteral("value")).toArray())
            all << value.toString();
        requests.append({ args.at(0).toObject().value(QStringLiteral("value")).toString(), all });
    }
    return requests;
}

QList<QJsonObject> Bed::received(const QString &standin, int code) const
{
    QList<QJsonObject> found;
    if (!m_recorder)
        return found;
    for (const QJsonObject &event : m_recorder->eventsFor(standin)) {
        // An event without a "code" reads as 0, so asking for code 0 would also find those.
        if (event.value(QStringLiteral("code")).toInt() == code)
            found.append(event);
    }
    return found;
}

void Bed::clearReceived()
{
    if (m_recorder)
        m_recorder->clear();
}

QList<int> Bed::eventCodesFor(const QString &name) const
{
    QList<int> codes;
    if (m_recorder) {
        for (const QJsonObject &event : m_recorder->eventsFor(name))
            codes << event.value(QStringLiteral("code")).toInt();
    }
    return codes;
}

void Bed::setMyUserId(const QString &userId)
{
    MyProfileData profile;
    profile.card.userId = userId;
    CommonFun::setMyProfileData(profile);
}

void Bed::useTheme(const QString &themeName)
{
    // A theme from the built list wins; a name not found there goes to skinNamed, which the
    // constructor uses as well.
    for (const SysUIData &theme : ColourThemes::build()) {
        if (theme.themeName == themeName) {
            ControlsTestKit::useSkin(theme);
            return;
        }
    }
    ControlsTestKit::useSkin(ControlsTestKit::skinNamed(themeName));
}

VoteOptionItem option(const QString &optionId, const QString &title, int selectNum,
                      const QString &percentage, bool chosen, const QString &objectId)
{
    VoteOptionItem item;
    item.optionId = optionId;
    item.title = title;
    item.selectNum = selectNum;
    item.totalPercentage = percentage;
    item.optionSelect = chosen;
    item.objectId = objectId;
    return item;
}

VoteInfoData vote(int subType, int voteType, const QList<VoteOptionItem> &options)
{
    VoteInfoData info;
    info.voteId = QStringLiteral("v1");
    info.voteTitle = QStringLiteral("Lunch");
    info.userId = QStringLiteral("launcher");
    // The sub type is narrowed to eight bits, so it has to lie between -128 and 127. The vote
    // count below is fixed at 12, whatever the options' own numbers add up to.
    info.voteSubType = qint8(subType);
    info.voteType = voteType;
    info.voteStatus = 1;
    info.voteNum = 12;
    info.options = options;
    return info;
}

QImage testPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    // The image starts uninitialised, so the two bands must cover it fully: for height 5 they take
    // 2 and 3 rows. The half-transparent green then tints the left half, giving four distinct
    // quarters: about (120,120,40) above (40,120,120) on the left, plain red above blue on the
    // right.
    painter.fillRect(0, 0, width, height / 2, QColor(200, 40, 40));
    painter.fillRect(0, height / 2, width, height - height / 2, QColor(40, 40, 200));
    painter.fillRect(0, 0, width / 2, height, QColor(40, 200, 40, 128));
    return picture;
}

QImage grab(QWidget *widget)
{
    return ControlsTestKit::grabImage(widget);
}

bool near(const QColor &actual, const QColor &expected, int tolerance)
{
    return ControlsTestKit::near(actual, expected, tolerance);
}

QHash<QString, QString> formFields(const QByteArray &body)
{
    QHash<QString, QString> fields;
    // Percent escapes are decoded after the split, so "a=%26" gives "&", while a plus sign stays a
    // plus. Of a repeated name the last value wins: "a=1&a=2" gives 2.
    for (const auto &pair : QUrlQuery(QString::fromUtf8(body)).queryItems(QUrl::FullyDecoded))
        fields.insert(pair.first, pair.second);
    return fields;
}

void closeNotices()
{
    // topLevelWidgets returns a list of its own, so deleting a notice does not disturb the loop.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<NoticeWidget *>(top))
            delete top;
    }
}

} // namespace VoteTestKit

// The remote-assistance popup: showing and withdrawing a request, the
// answers to the chat panel and the contact plug-in, the tray's pending
// request, the inbound rows, a replaced request and the urgent-message mode.
#include "busrecorder.h"
#include "corner/cornerpopupframe.h"
#include "corner/cornerpopups.h"
#include "corner/vncmsgbox.h"
#include "popuptestkit.h"
#include "pushbuttonex.h"
#include "testmain.h"
#include "tray/systemtraymanager.h"

#include <QLabel>
#include <QTextDocument>

using namespace PopupTestKit;

namespace {

TrayNoticeData assistNotice(int kind, const QString &requestId,
                            const QString &name = QStringLiteral("张伟"))
{
    TrayNoticeData data;
    data.kind = kind;
    data.number1 = 42;
    data.requestId = requestId;
    data.invitationId = requestId;
    data.name = name;
    return data;
}

// As the contact plug-in sends it: event 4617 with a heap copy.
void requestThroughTray(const TrayNoticeData &data)
{
    sendToMain(4617, payload(qint64(quintptr(new TrayNoticeData(data)))));
}

VNCMsgBox *assistBox()
{
    return VNCMsgBox::instance();
}

QLabel *assistLabel(const char *name)
{
    return assistBox()->findChild<QLabel *>(QLatin1String(name));
}

} // namespace

class TestRemoteAssist : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void notices_data();
    void notices();
    void longNameKeepsRequestWords();
    void accept();
    void refuse();
    void endedRow_data();
    void endedRow();
    void allReadDismisses();
    void closeAndTimeoutKeepRequest();
    void replacedRequestIsRefused();
    void sameRequestOnlyRefreshes();
    void urgentModeView();

private:
    Bed *m_bed = nullptr;
};

void TestRemoteAssist::initTestCase()
{
    m_bed = new Bed(QStringLiteral("remoteassist"));
    QVERIFY(CornerPopups::install());
}

void TestRemoteAssist::cleanupTestCase()
{
    delete m_bed;
}

void TestRemoteAssist::init()
{
    assistBox()->dismiss();
    QVERIFY(!SystemTrayManager::instance()->hasRemoteNotice());
    m_bed->clear();
}

void TestRemoteAssist::notices_data()
{
    QTest::addColumn<int>("firstKind");
    QTest::addColumn<int>("secondKind");
    QTest::addColumn<QString>("secondId");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("pending");
    QTest::newRow("kind 1 shows") << 1 << -1 << QString() << true << true;
    QTest::newRow("kind 0 never shows") << 0 << -1 << QString() << false << false;
    QTest::newRow("kind 2 never shows") << 2 << -1 << QString() << false << false;
    QTest::newRow("withdrawn") << 1 << 0 << "r1" << false << false;
    QTest::newRow("another id withdrawn") << 1 << 0 << "r9" << true << true;
}

void TestRemoteAssist::notices()
{
    QFETCH(int, firstKind);
    QFETCH(int, secondKind);
    QFETCH(QString, secondId);
    QFETCH(bool, shown);
    QFETCH(bool, pending);
    requestThroughTray(assistNotice(firstKind, QStringLiteral("r1")));
    if (secondKind >= 0)
        requestThroughTray(assistNotice(secondKind, secondId));
    QCOMPARE(assistBox()->isVisible(), shown);
    QCOMPARE(SystemTrayManager::instance()->hasRemoteNotice(), pending);
    if (shown) {
        QCOMPARE(assistLabel("lbl_text")->text(), QStringLiteral("张伟requestremote"));
        QCOMPARE(assistLabel("Sender_lab")->text(), QStringLiteral("remotetip"));
        QVERIFY(assistLabel("img_icon")->styleSheet().contains("ic_tray_control.png"));
        QVERIFY(!assistBox()->findChild<PushButtonEx *>("Lookup_btn")->isVisibleTo(assistBox()));
    }
}

void TestRemoteAssist::longNameKeepsRequestWords()
{
    const QString name = QString(80, QChar(0x5F20)) + QStringLiteral("<b>x</b>");
    requestThroughTray(assistNotice(1, QStringLiteral("r1"), name));
    const QString text = assistLabel("lbl_text")->text();
    QVERIFY(text.endsWith(QChar(0x2026) + QStringLiteral("requestremote")));
    QCOMPARE(assistLabel("lbl_text")->textFormat(), Qt::PlainText);
    QTextDocument tip;
    tip.setHtml(assistLabel("lbl_text")->toolTip());
    QCOMPARE(tip.toPlainText(), name + QStringLiteral("requestremote"));
}

void TestRemoteAssist::accept()
{
    requestThroughTray(assistNotice(1, QStringLiteral("r1")));
    assistBox()->slot_accept();
    QVERIFY(m_bed->waitFor(QStringLiteral("TalkPanel"), 4572));
    const QList<QJsonObject> asked = m_bed->received(QStringLiteral("TalkPanel"), 4252);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(arg(asked.first(), 0).toString(), QStringLiteral("r1"));
    for (int i = 1; i < 4; ++i)
        QCOMPARE(arg(asked.first(), i).toString(), QString());
    QCOMPARE(arg(asked.first(), 4).toBool(), false);
    const QJsonObject accepted = m_bed->received(QStringLiteral("TalkPanel"), 4572).first();
    QCOMPARE(arg(accepted, 0).toObject().value("requestId").toString(), QStringLiteral("r1"));
    QVERIFY(freedOnce(accepted));
    const QStringList codes = [&] {
        QStringList list;
        for (const QJsonObject &event : m_bed->recorder()->eventsFor("TalkPanel"))
            list.append(QString::number(event.value("code").toInt()));
        return list;
    }();
    QCOMPARE(codes.indexOf("4252") < codes.indexOf("4572"), true);
    QVERIFY(!assistBox()->isVisible());
    QVERIFY(!SystemTrayManager::instance()->hasRemoteNotice());
}

void TestRemoteAssist::refuse()
{
    requestThroughTray(assistNotice(1, QStringLiteral("r1")));
    assistBox()->slot_refuse();
    QVERIFY(m_bed->waitFor(QStringLiteral("PeerCore"), 4616));
    QVERIFY(m_bed->waitFor(QStringLiteral("TalkPanel"), 4571));
    const QJsonObject toContacts = m_bed->received(QStringLiteral("PeerCore"), 4616).first();
    const QJsonObject toChat = m_bed->received(QStringLiteral("TalkPanel"), 4571).first();
    for (const QJsonObject &event : { toContacts, toChat }) {
        QCOMPARE(arg(event, 0).toObject().value("requestId").toString(), QStringLiteral("r1"));
        QVERIFY(freedOnce(event));
    }
    QVERIFY(!assistBox()->isVisible());
    QVERIFY(!SystemTrayManager::instance()->hasRemoteNotice());
}

void TestRemoteAssist::endedRow_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("shown");
    QTest::newRow("the shown request") << "r1" << false;
    QTest::newRow("another request") << "r9" << true;
}

void TestRemoteAssist::endedRow()
{
    QFETCH(QString, id);
    QFETCH(bool, shown);
    requestThroughTray(assistNotice(1, QStringLiteral("r1")));
    sendToMain(4573, payload(qint64(quintptr(new TrayNoticeData(assistNotice(3, id))))));
    QCOMPARE(assistBox()->isVisible(), shown);
    QVERIFY(!SystemTrayManager::instance()->hasRemoteNotice());
}

void TestRemoteAssist::allReadDismisses()
{
    requestThroughTray(assistNotice(1, QStringLiteral("r1")));
    sendToMain(4520, payload(QString(), QString()));
    QVERIFY(!assistBox()->isVisible());
    QVERIFY(!SystemTrayManager::instance()->hasRemoteNotice());
}

void TestRemoteAssist::closeAndTimeoutKeepRequest()
{
    requestThroughTray(assistNotice(1, QStringLiteral("r1")));
    assistBox()->slot_close();
    QVERIFY(!assistBox()->isVisible());
    QVERIFY(SystemTrayManager::instance()->hasRemoteNotice());
    // What a hover on the tray icon does: shown again for the scaled 1 s.
    assistBox()->popupActivated();
    QVERIFY(assistBox()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!assistBox()->isVisible(), 1000);
    QVERIFY(SystemTrayManager::instance()->hasRemoteNotice());
    assistBox()->popupAtCorner();
    QTRY_VERIFY_WITH_TIMEOUT(!assistBox()->isVisible(), 2000); // the scaled 5 s
    QVERIFY(SystemTrayManager::instance()->hasRemoteNotice());
    QVERIFY(m_bed->recorder()->eventsFor("TalkPanel").isEmpty());
}

void TestRemoteAssist::replacedRequestIsRefused()
{
    requestThroughTray(assistNotice(1, QStringLiteral("r1")));
    requestThroughTray(assistNotice(1, QStringLiteral("r2"), QStringLiteral("王芳")));
    QVERIFY(m_bed->waitFor(QStringLiteral("TalkPanel"), 4571));
    QCOMPARE(arg(m_bed->received(QStringLiteral("TalkPanel"), 4571).first(), 0)
                 .toObject()
                 .value("requestId")
                 .toString(),
             QStringLiteral("r1"));
    QCOMPARE(assistBox()->requestId(), QStringLiteral("r2"));
    QVERIFY(assistBox()->isVisible());
    QVERIFY(SystemTrayManager::instance()->hasRemoteNotice());
}

void TestRemoteAssist::sameRequestOnlyRefreshes()
{
    requestThroughTray(assistNotice(1, QStringLiteral("r1")));
    requestThroughTray(assistNotice(1, QStringLiteral("r1"), QStringLiteral("王芳")));
    QTest::qWait(50);
    QVERIFY(m_bed->recorder()->events().isEmpty());
    QCOMPARE(assistLabel("lbl_text")->text(), QStringLiteral("王芳requestremote"));
}

void TestRemoteAssist::urgentModeView()
{
    DingMsgData message;
    message.sessionId = QStringLiteral("s1");
    message.createrJid = kZhang;
    message.msgContent = QStringLiteral("a<b> & \"c\"");
    assistBox()->setDingMsgData(message);
    QCOMPARE(assistLabel("lbl_text")->text(), message.msgContent);
    QCOMPARE(assistLabel("Sender_lab")->text(), QStringLiteral("张伟newReceiveBiu"));
    QVERIFY(!assistLabel("img_icon")->isVisibleTo(assistBox()));
    assistBox()->slot_lookup();
    QVERIFY(m_bed->waitFor(QStringLiteral("TalkPanel"), 4832));
    const QJsonObject sent = m_bed->received(QStringLiteral("TalkPanel"), 4832).first();
    QCOMPARE(arg(sent, 0).toObject().value("sessionId").toString(), QStringLiteral("s1"));
    QCOMPARE(arg(sent, 1).toInt(), 0);
    QVERIFY(freedOnce(sent));
    QVERIFY(!assistBox()->isVisible());
}

TOVANE_TEST_MAIN(TestRemoteAssist, QApplication)
#include "tst_remote_assist.moc"

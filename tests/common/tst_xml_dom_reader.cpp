// The DOM reader every XML file and reply goes through: documents nested
// deeper than the limit are refused with one warning, before Qt's recursive
// parser could overflow the stack; everything else reads as Qt reads it.
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"
#include "logsupport/logcapture.h"
#include "xml/xmldomreader.h"

#include "testmain.h"

#include <QBuffer>
#include <QDomDocument>
#include <QtTest>

namespace {

// `depth` nested elements <e>, the innermost holding "x".
QByteArray nested(int depth)
{
    // A depth of 2 gives "<e><e>x</e></e>", so the depth equals the number of elements open around
    // the text.
    return QByteArray("<e>").repeated(depth) + "x" + QByteArray("</e>").repeated(depth);
}

} // namespace

// Each row of documents_data runs against one context and one log, both set up once for the whole
// run. documents() finds its own log entries by a name built from the row's tag, and it matches by
// substring: "doc-60,000 levels" is also part of "doc-60,000 levels left open". The shorter name
// therefore has to run first, before the longer one has logged anything.
class TestXmlDomReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void documents_data();
    void documents();

private:
    AppContext m_context;
    LogCapture m_log;
};

void TestXmlDomReader::initTestCase()
{
    m_log.bind(&m_context,
               TestSupport::makeCaseDir(QStringLiteral("log")) + QStringLiteral("/Debug.log"));
}

void TestXmlDomReader::cleanupTestCase()
{
    // Leaves no global pointer to m_context, which is a member and dies with the test object.
    CommonFun::setAppContext(nullptr);
    delete m_log.thread;
    delete m_log.writer;
}

void TestXmlDomReader::documents_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("namespaces");
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("warned");
    // This row and the next pin the limit from both sides: 32 levels still read, 33 are refused.
    QTest::newRow("32 levels") << nested(32) << false << true << false;
    QTest::newRow("33 levels") << nested(33) << false << false << true;
    QTest::newRow("60,000 levels") << nested(60000) << false << false << true;
    // No end tag ever comes, so the depth has to be noticed from the opening tags alone.
    QTest::newRow("60,000 levels left open") << QByteArray("<e>").repeated(60000) << false << false
                                             << true;
    // 20,000 elements but two levels deep: counting elements instead of open levels would refuse
    // this.
    QTest::newRow("many shallow siblings")
        << "<r>" + QByteArray("<e>x</e>").repeated(20000) + "</r>" << false << true << false;
    // Fails as a read but not for its depth, so no warning is expected.
    QTest::newRow("not well-formed") << QByteArray("<r><e></r>") << false << false << false;
    QTest::newRow("declaration, comment and instruction")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- c --><r><?pi x?>x</r>")
        << false << true << false;
    QTest::newRow("undeclared prefix") << QByteArray("<a:r>x</a:r>") << false << true << false;
    QTest::newRow("undeclared prefix, namespaces")
        << QByteArray("<a:r>x</a:r>") << true << false << false;
}

void TestXmlDomReader::documents()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, namespaces);
    QFETCH(bool, read);
    QFETCH(bool, warned);
    const QString what = QStringLiteral("doc-") + QString::fromLatin1(QTest::currentDataTag());

    // The three inputs agree.
    QDomDocument fromBytes;
    QCOMPARE(XmlDomReader::setContent(&fromBytes, xml, what, namespaces), read);
    QDomDocument fromText;
    QCOMPARE(XmlDomReader::setContent(&fromText, QString::fromUtf8(xml), what, namespaces), read);
    // The buffer reads from xml itself, not from a copy, so xml must stay unchanged while it is in
    // use.
    QBuffer buffer(&xml);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QDomDocument fromDevice;
    QCOMPARE(XmlDomReader::setContent(&fromDevice, &buffer, what, namespaces), read);
    if (read) {
        QCOMPARE(fromBytes.toByteArray(), fromText.toByteArray());
        QCOMPARE(fromBytes.toByteArray(), fromDevice.toByteArray());
        QVERIFY(!fromBytes.documentElement().isNull());
    } else {
        QVERIFY(fromBytes.documentElement().isNull());
    }

    // One warning per refused read, naming the document.
    int warnings = 0;
    bool arrived = false;
    for (const LogFileText::Entry &entry : m_log.entriesUpToNow(&arrived)) {
        if (entry.message.contains(what)) {
            QCOMPARE(entry.level, QStringLiteral("WARN"));
            QVERIFY2(entry.message.contains(QLatin1String("deeper than 32")),
                     qPrintable(entry.message));
            ++warnings;
        }
    }
    // Without this, a count of 0 could merely mean that the log had not caught up.
    QVERIFY(arrived);
    // Three, because the same document is read as bytes, as text and from a device.
    QCOMPARE(warnings, warned ? 3 : 0);
}

TOVANE_TEST_MAIN(TestXmlDomReader, QCoreApplication)

#include "tst_xml_dom_reader.moc"

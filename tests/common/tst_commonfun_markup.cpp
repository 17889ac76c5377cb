/*
 * Runs two text transforms over tables of input and expected markup. Both take the string by
 * reference and rewrite it, so each test compares its own argument after the call. The link rows
 * build their expected text with a small lambda, which keeps the anchor format in one place.
 */
#include "testmain.h"

#include "core/commonfun.h"

#include <QtTest>

// The markup helpers that prepare message and notice text for rich text:
// pairs of blanks kept as non-breaking spaces, web addresses made links.
class TestCommonFunMarkup : public QObject
{
    Q_OBJECT

private slots:
    void spacesToNbsp_data();
    void spacesToNbsp();
    void linkifyUrls_data();
    void linkifyUrls();
};

// Pairs are taken from left to right without overlap, so three blanks become one converted pair
// and one plain blank.
void TestCommonFunMarkup::spacesToNbsp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no pair") << "a b c"
                             << "a b c";
    QTest::newRow("pair") << "a  b"
                          << "a&nbsp;&nbsp;b";
    QTest::newRow("three blanks") << "a   b"
                                  << "a&nbsp;&nbsp; b";
    QTest::newRow("four blanks") << "    "
                                 << "&nbsp;&nbsp;&nbsp;&nbsp;";
    QTest::newRow("empty") << ""
                           << "";
}

void TestCommonFunMarkup::spacesToNbsp()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    CommonFun::spacesToNbsp(text);
    QCOMPARE(text, expected);
}

void TestCommonFunMarkup::linkifyUrls_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("expected");

    // The two-argument arg() fills both places in one pass, so a percent sign in the address is
    // not taken for a place marker. An empty style still leaves the blank before the closing
    // bracket.
    const auto link = [](const QString &url, const QString &style = QString()) {
        return QStringLiteral("<a onfocus='this.blur()' href='web://urllink//%1' %2>%1</a>")
            .arg(url, style);
    };
    // Text without an address comes back untouched, even its pair of blanks; the row with two
    // addresses does get its pair converted.
    QTest::newRow("no address, blanks kept") << "a  b" << QString() << "a  b";
    QTest::newRow("no address, entities kept") << "a&nbsp;&nbsp;b" << QString() << "a&nbsp;&nbsp;b";
    QTest::newRow("empty") << "" << QString() << "";
    QTest::newRow("www address ends at a blank") << "see www.tovane.test/a?b=1 now" << QString()
                                                 << "see " + link("www.tovane.test/a?b=1") + " now";
    QTest::newRow("style") << "http://x.test"
                           << "class=\"c\"" << link("http://x.test", "class=\"c\"");
    QTest::newRow("scheme in capitals")
        << "HTTPS://X.TEST/P" << QString() << link("HTTPS://X.TEST/P");
    QTest::newRow("two addresses and a pair of blanks")
        << "ftp://a.test  and https://b.test/x#y," << QString()
        << link("ftp://a.test") + "&nbsp;&nbsp;and " + link("https://b.test/x#y,");
    // The address stops at the ampersand of the entity.
    QTest::newRow("address before an entity pair") << "http://a.test&nbsp;&nbsp;next" << QString()
                                                   << link("http://a.test") + "&nbsp;&nbsp;next";
    QTest::newRow("inside a word") << "xhttp://a.test" << QString() << "x" + link("http://a.test");
    // The quote ends the address. Were it kept, it would close the href attribute and the rest
    // would be read as markup.
    QTest::newRow("no link markup from the text")
        << "http://a.test/'onclick" << QString() << link("http://a.test/") + "'onclick";
}

void TestCommonFunMarkup::linkifyUrls()
{
    QFETCH(QString, text);
    QFETCH(QString, style);
    QFETCH(QString, expected);
    CommonFun::linkifyUrls(text, style);
    QCOMPARE(text, expected);
}

TOVANE_TEST_MAIN(TestCommonFunMarkup, QCoreApplication)
#include "tst_commonfun_markup.moc"

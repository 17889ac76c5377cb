#include "testmain.h"

#include "pinyin/cchcharactertopp.h"

#include <QtTest>

// Chinese to pinyin through the GB2312 table: whole readings and initials.
class TestPinyin : public QObject
{
    Q_OBJECT

private slots:
    void syllableForCode_data();
    void syllableForCode();
    void toPinyin_data();
    void toPinyin();
    void initials_data();
    void initials();
};

void TestPinyin::syllableForCode_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QByteArray>("syllable");

    // Level 1 in ranges by reading, level 2 one character each.
    QTest::newRow("first of level 1") << 1601u << QByteArray("A");
    QTest::newRow("end of the first range") << 1602u << QByteArray("A");
    QTest::newRow("next range") << 1603u << QByteArray("AI");
    QTest::newRow("BANG ends") << 1689u << QByteArray("BANG");
    QTest::newRow("last of level 1") << 5589u << QByteArray("ZUO");
    QTest::newRow("unassigned end of zone 55") << 5590u << QByteArray("?");
    QTest::newRow("first of level 2") << 5601u << QByteArray("CHU");
    QTest::newRow("level 2") << 5706u << QByteArray("ER");
    QTest::newRow("last of level 2") << 8794u << QByteArray("ZHA");
    QTest::newRow("zone 88") << 8801u << QByteArray("?");
    QTest::newRow("symbol zone") << 101u << QByteArray("?");
    QTest::newRow("zero") << 0u << QByteArray("?");
    QTest::newRow("huge") << 4000000000u << QByteArray("?");
}

void TestPinyin::syllableForCode()
{
    QFETCH(uint, code);
    QFETCH(QByteArray, syllable);
    QCOMPARE(pinyinSyllableForCode(code), syllable);
}

void TestPinyin::toPinyin_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("firstCharOnly");
    QTest::addColumn<QString>("pinyin");

    QTest::newRow("啊") << "啊" << false << "a";
    QTest::newRow("座") << "座" << false << "zuo";
    QTest::newRow("level 2") << "亍" << false << "chu";
    QTest::newRow("name with Latin letters") << "张三 Li" << false << "zhangsan li";
    QTest::newRow("first character only") << "张三" << true << "zhang";
    QTest::newRow("second reading in level 1") << "长" << false << "chang";
    QTest::newRow("full-width comma") << "，" << false << "?";
    QTest::newRow("not in GBK") << "a😀b" << false << "a?b";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("digits") << "12#" << false << "12#";
}

void TestPinyin::toPinyin()
{
    QFETCH(QString, text);
    QFETCH(bool, firstCharOnly);
    QFETCH(QString, pinyin);
    QCOMPARE(CChCharacterToPP::toPinyin(text, firstCharOnly), pinyin);
    QCOMPARE(CChCharacterToPP::instance()->toPinyin(text, firstCharOnly), pinyin);
}

void TestPinyin::initials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("initials");

    QTest::newRow("name") << "张三abc"
                          << "zsabc";
    QTest::newRow("capitals") << "ABC"
                              << "abc";
    QTest::newRow("full-width comma") << "张，"
                                      << "z?";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPinyin::initials()
{
    QFETCH(QString, text);
    QFETCH(QString, initials);
    QCOMPARE(CChCharacterToPP::toPinyinInitials(text), initials);
}

TOVANE_TEST_MAIN(TestPinyin, QCoreApplication)
#include "tst_pinyin.moc"

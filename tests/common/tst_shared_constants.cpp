/*
 * Checks the shared separators, level names, status words and group-name keys against literal
 * values. Records are joined into upload text and split again, which shows that the separators
 * don't disturb each other. The key test runs with a live translator, because the constants must
 * hold the untranslated key even when a translation of it exists.
 */
#include "constants/sharedconstants.h"
#include "testmain.h"
#include "testpaths.h"

#include <QTranslator>

class TestSharedConstants : public QObject
{
    Q_OBJECT

private slots:
    void recordLines_data();
    void recordLines();
    void levelNames_data();
    void levelNames();
    void statusWords();
    void translationKeysKeepTheirKeys();
};

// upload is the exact text expected, with fields parted by "|" and records by "#@#".
void TestSharedConstants::recordLines_data()
{
    QTest::addColumn<QList<QStringList>>("records");
    QTest::addColumn<QString>("upload");

    QTest::newRow("one field") << QList<QStringList>{{"a"}} << "a";
    QTest::newRow("two records") << QList<QStringList>{{"a", "b"}, {"c", "d", "e"}}
                                 << "a|b#@#c|d|e";
    // The empty field must stay as two adjacent separators, or the fields after it would move up
    // by one place.
    QTest::newRow("empty field") << QList<QStringList>{{"a", "", "b"}} << "a||b";
    // A list field of two items joined with "#$#" is one "|"-separated field.
    QTest::newRow("list field")
        << QList<QStringList>{{"x", QStringList{"i1", "i2"}.join(LIST_SEPARATOR), "y"}}
        << "x|i1#$#i2|y";
    // Joining no items gives an empty text, yet the field still counts: the first record ends in
    // "|" and splits back into "x" and an empty field.
    QTest::newRow("empty list field")
        << QList<QStringList>{{"x", QStringList{}.join(LIST_SEPARATOR)}, {"z"}} << "x|#@#z";
}

void TestSharedConstants::recordLines()
{
    QFETCH(QList<QStringList>, records);
    QFETCH(QString, upload);

    QStringList lines;
    for (const QStringList &fields : records)
        lines << fields.join(FIELD_SEPARATOR);
    const QString joined = lines.join(RECORD_SEPARATOR);
    QCOMPARE(joined, upload);
    // A trailing separator would split into one more, empty record.
    QVERIFY(!joined.endsWith(RECORD_SEPARATOR));

    // Split back: records, then fields.
    const QStringList splitLines = joined.split(RECORD_SEPARATOR);
    // Compared before the loop, which indexes both lists with the same i.
    QCOMPARE(splitLines.size(), records.size());
    for (int i = 0; i < records.size(); ++i)
        QCOMPARE(splitLines.at(i).split(FIELD_SEPARATOR), records.at(i));

    // None of the record, field and list separators may contain the one between form fields, or
    // the body would fall into more than two parts.
    const QString body = QStringLiteral("data=") + joined + FORM_FIELD_SEPARATOR + "sign=s";
    QCOMPARE(body.split(FORM_FIELD_SEPARATOR).size(), 2);
}

void TestSharedConstants::levelNames_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("name");
    // Levels outside 1 to 6 have no name and give an empty text, tested one step beyond each end
    // and at 0.
    QTest::newRow("-1") << -1 << QString();
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("1") << 1 << "TRACE";
    QTest::newRow("2") << 2 << "DEBUG";
    QTest::newRow("3") << 3 << "INFO";
    QTest::newRow("4") << 4 << "WARN";
    QTest::newRow("5") << 5 << "ERROR";
    QTest::newRow("6") << 6 << "FATAL";
    QTest::newRow("7") << 7 << QString();
}

void TestSharedConstants::levelNames()
{
    QFETCH(int, level);
    QFETCH(QString, name);
    QCOMPARE(logLevelName(level), name);
    QCOMPARE(logLevelName(level).isEmpty(), name.isEmpty());
}

void TestSharedConstants::statusWords()
{
    QCOMPARE(QStringList({STATUS_ERROR, STATUS_EMPTY, STATUS_INFO, STATUS_SUCCESS, STATUS_WARNING}),
             QStringList({"error", "empty", "info", "success", "warning"}));
}

void TestSharedConstants::translationKeysKeepTheirKeys()
{
    QTranslator translator;
    QVERIFY2(translator.load(TestPaths::inBuildTree(TRANSLATION_KEYS_QM)), TRANSLATION_KEYS_QM);
    // From here on tr() finds the translations, which the comparisons below depend on.
    QVERIFY(QCoreApplication::installTranslator(&translator));

    // The keys are written out as they are stored, uneven spelling included, since a corrected
    // letter would no longer match. Two constants share the key groupNameFrequenceContacters.
    const struct { const QString &constant; const char *key; } keys[] = {
        {GROUP_NAME_NEW_FRIEND, "groupNameNewFriend"},
        {GROUP_NAME_FREQUENCE_CONTACTERS, "groupNameFrequenceContacters"},
        {FREQUENCE_CONTACTERS_GROUP_NAME, "groupNameFrequenceContacters"},
        {GROUP_NAME_SERVICE, "service"},
        {GROUP_NAME_LIVE_CONF_NOTICE, "liveConfNotice"},
        {GROUP_NAME_ROOM_NOTICE, "groupNameRoomNotice"},
        {GROUP_NAME_CONF_NOTICE, "groupNameconfNotice"},
        {GROUP_NAME_MUC_NOTICE, "mucnotice"},
        {GROUP_NAME_MUC_DEALT_WITH, "mucDealtWith"},
        {GROUP_NAME_SYSTEM_NOTICE, "systemNotice"},
    };
    for (const auto &entry : keys) {
        const QString key = QString::fromLatin1(entry.key);
        QCOMPARE(entry.constant, key);
        // The translator is live: the same key translated now differs.
        const QString translated = QObject::tr(entry.key);
        // If the lookup gave the key back, the comparison above would pass without showing that
        // the constant escaped translation.
        QVERIFY2(translated != key, entry.key);
        QVERIFY(!translated.isEmpty());
    }
    // Uninstalled while the local object still exists.
    QCoreApplication::removeTranslator(&translator);
}

TOVANE_TEST_MAIN(TestSharedConstants, QCoreApplication)
#include "tst_shared_constants.moc"

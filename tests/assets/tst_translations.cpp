/*
 * Checks the translation catalogues from two sides. One side loads the catalogue files with
 * QTranslator and looks up known keys; the other runs the check-tr script as a child process and
 * reads its exit code and standard error. The script is run once without arguments, where it must
 * succeed, and once on a small source and header written for the purpose, where it must report
 * particular keys and stay silent about others.
 */
#include "testmain.h"
#include "testpaths.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTranslator>

namespace {

struct CheckResult
{
    // Stays at -1 unless a run supplies a code, a value that matches neither the 0 nor the 1 the
    // tests expect.
    int exitCode = -1;
    QString errors;
};

CheckResult runCheckTr(const QStringList &arguments)
{
    QProcess check;
    // The script path comes first because the program started is the Python interpreter; the
    // caller's arguments follow it.
    check.start(QStringLiteral(ASSET_PYTHON),
                QStringList { TestPaths::inBuildTree(SOURCE_DIR "/tools/check-tr") } + arguments);
    check.waitForFinished(60000);
    // A crashed script has no meaningful exit code, so it is reported as -1.
    return { check.exitStatus() == QProcess::NormalExit ? check.exitCode() : -1,
             QString::fromUtf8(check.readAllStandardError()) };
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void cataloguesGiveTheTableTexts_data();
    void cataloguesGiveTheTableTexts();
    void qtCatalogue();
    void checkPassesOnTheTree();
    void checkNamesAKeyWithoutText();
};

void TestTranslations::cataloguesGiveTheTableTexts_data()
{
    // Qt Test runs the slot of the same name without _data once for each row, and QFETCH there
    // finds the columns by these names.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");

    QTest::newRow("zh_CN QObject") << "zh_CN" << "QObject" << "groupNameNewFriend" << "新的好友";
    QTest::newRow("zh_CN set key") << "zh_CN" << "QObject" << "lumexemotion" << "默认表情";
    QTest::newRow("zh_CN class") << "zh_CN" << "MessageContentData" << "agreed" << "已同意";
    QTest::newRow("zh_CN time word") << "zh_CN" << "QObject" << "yesterday" << "昨天";
    QTest::newRow("zh_TW") << "zh_TW" << "QObject" << "systemNotice" << "系統通知";
    QTest::newRow("uk") << "uk" << "QObject" << "lgToday" << "Сьогодні";
    QTest::newRow("ja") << "ja" << "MessageContentData" << "approved" << "承認";
    // A key in another context than the table's stays untranslated.
    QTest::newRow("other context") << "zh_CN" << "SomeWindow" << "agreed" << "agreed";
}

void TestTranslations::cataloguesGiveTheTableTexts()
{
    QFETCH(QString, language);
    QFETCH(QString, context);
    QFETCH(QString, key);
    QFETCH(QString, text);

    QTranslator catalogue;
    // QTranslator adds the .qm suffix itself and may fall back to shorter names, such as IM_zh for
    // IM_zh_CN. A successful load therefore does not prove the language; the text comparison does.
    QVERIFY(catalogue.load(QStringLiteral("IM_") + language,
                           TestSupport::resourcesDir() + QStringLiteral("/Language")));
    QCoreApplication::installTranslator(&catalogue);
    // When no installed catalogue has the key in this context, translate() returns the key itself,
    // which is the result the "other context" row expects.
    const QString translated = QCoreApplication::translate(context.toUtf8().constData(),
                                                           key.toUtf8().constData());
    // QCOMPARE leaves the function on a mismatch, so the catalogue is uninstalled before it and
    // cannot affect a later row.
    QCoreApplication::removeTranslator(&catalogue);
    QCOMPARE(translated, text);
}

void TestTranslations::qtCatalogue()
{
    QTranslator catalogue;
    QVERIFY(catalogue.load(QStringLiteral("qt_zh_CN"),
                           TestSupport::resourcesDir() + QStringLiteral("/Language")));
    // Only presence and content are checked here; no single Qt text is compared.
    QVERIFY(!catalogue.isEmpty());
}

void TestTranslations::checkPassesOnTheTree()
{
    const CheckResult result = runCheckTr({});
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
}

void TestTranslations::checkNamesAKeyWithoutText()
{
    const QString dir = TestSupport::makeCaseDir(QStringLiteral("checktr"));
    QFile source(dir + QStringLiteral("/somewindow.cpp"));
    QVERIFY(source.open(QIODevice::WriteOnly));
    source.write("#include \"somewindow.h\"\n\n"
                 "void SomeWindow::retranslate()\n{\n"
                 "    // tr(\"commentedOutKey\") is no key\n"
                 "    m_title->setText(tr(\"groupNameNewFriend\"));\n"
                 "    m_button->setText(tr(\"noTextForThisKey\"));\n"
                 "    m_label->setText(QObject::tr(\"systemNotice\"));\n}\n\n"
                 "void PlainPanel::retranslate()\n{\n"
                 "    m_title->setText(tr(\"groupNameNewFriend\"));\n}\n");
    // Closing writes out the buffered text before the script, a separate process, reads the file.
    source.close();
    // SomeWindow has its own tr(); PlainPanel's is QWidget's.
    QFile header(dir + QStringLiteral("/somewindow.h"));
    QVERIFY(header.open(QIODevice::WriteOnly));
    header.write("class SomeWindow : public QWidget\n{\n    Q_OBJECT\n};\n\n"
                 "class PlainPanel : public QWidget\n{\npublic:\n    void retranslate();\n};\n");
    header.close();

    const CheckResult result = runCheckTr({ dir });
    // Exactly 1 is required, so a crash, reported as -1, does not pass for a finding.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errors.contains(QStringLiteral(
                 "somewindow.cpp:7: key \"noTextForThisKey\" (context SomeWindow)")),
             qPrintable(result.errors));
    // The message must also name the table in which the text has to be added.
    QVERIFY2(result.errors.contains(QStringLiteral("data/translations/translations.tsv")),
             qPrintable(result.errors));
    // The table's QObject key does not serve another class's context.
    QVERIFY2(result.errors.contains(QStringLiteral("\"groupNameNewFriend\" (context SomeWindow)")),
             qPrintable(result.errors));
    QVERIFY2(result.errors.contains(QStringLiteral(
                 "somewindow.cpp:13: key \"groupNameNewFriend\": tr() of PlainPanel, which has "
                 "no Q_OBJECT")),
             qPrintable(result.errors));
    QVERIFY(!result.errors.contains(QStringLiteral("commentedOutKey")));
    // QObject::tr() names its context explicitly, so this key is looked up under QObject, where
    // the table has it, although the call stands in SomeWindow.
    QVERIFY(!result.errors.contains(QStringLiteral("systemNotice")));
}

TOVANE_TEST_MAIN(TestTranslations, QCoreApplication)
#include "tst_translations.moc"

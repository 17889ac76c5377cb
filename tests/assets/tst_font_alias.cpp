/*
 * Checks that the program's own fontconfig file maps Windows font families to an installed Chinese
 * font and makes the icon font known by name. Most direct checks ask Qt which family a name ends
 * up with and whether real glyphs exist. Two cases depend on the environment a process starts
 * with, so the test sets a variable, runs a named child case, restores the variable and reads the
 * child's exit code.
 */
#include "platform.h"
#include "testmain.h"

#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QPainterPath>
#include <QRawFont>

namespace {

const QString kStandIn = QStringLiteral("WenQuanYi Micro Hei");

QString resolvedFamily(const QString &family)
{
    // QFont keeps the name it was asked for; QFontInfo gives the family actually matched, which is
    // what an alias changes.
    return QFontInfo(QFont(family, 12)).family();
}

// The icon font resolves by its family name alone, from the program's folder.
bool iconFontResolves()
{
    QFont font(QStringLiteral("tovaneimiconfont"));
    font.setPixelSize(16);
    return QFontInfo(font).family() == QLatin1String("tovaneimiconfont")
        && QRawFont::fromFont(font).supportsCharacter(0xE62Cu);
}

} // namespace

// A process whose caller chose its own font configuration keeps it.
TOVANE_CHILD_CASE(callersFontConfigStays)
{
    Q_UNUSED(args);
    if (qgetenv("FONTCONFIG_FILE") != "/etc/fonts/fonts.conf")
        return 1;
    // The call must decline and leave the variable alone. Each failing step has its own exit code,
    // so the parent's comparison with 0 shows which one broke.
    if (Platform::useProgramFontConfig(TestSupport::resourcesDir()))
        return 2;
    return qgetenv("FONTCONFIG_FILE") == "/etc/fonts/fonts.conf" ? 0 : 3;
}

// A fresh home without a font cache still finds the aliases and the icon font.
TOVANE_CHILD_CASE(freshFontCache)
{
    Q_UNUSED(args);
    // Guards the premise: with a font cache already present the case would prove nothing about a
    // fresh home.
    if (QDir(qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/fontconfig")).exists())
        return 1;
    if (resolvedFamily(QStringLiteral("Microsoft YaHei")) != kStandIn)
        return 2;
    return iconFontResolves() ? 0 : 3;
}

class TestFontAlias : public QObject
{
    Q_OBJECT

private slots:
    void windowsFamiliesResolveToTheStandIn_data();
    void windowsFamiliesResolveToTheStandIn();
    void styledLabelDrawsChinese();
    void iconFontWithoutAddingIt();
    void callersFontConfigStays();
    void freshHomeWithoutFontCache();
};

void TestFontAlias::windowsFamiliesResolveToTheStandIn_data()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("Microsoft YaHei") << QStringLiteral("Microsoft YaHei");
    QTest::newRow("lower case") << QStringLiteral("microsoft yahei");
    QTest::newRow("Chinese name") << QStringLiteral("微软雅黑");
    QTest::newRow("SimSun") << QStringLiteral("SimSun");
}

void TestFontAlias::windowsFamiliesResolveToTheStandIn()
{
    QFETCH(QString, family);
    // If the variable pointed elsewhere, a system alias could make the next check pass by chance.
    QVERIFY(qEnvironmentVariable("FONTCONFIG_FILE").startsWith(TestSupport::resourcesDir()));
    QCOMPARE(resolvedFamily(family), kStandIn);
}

void TestFontAlias::styledLabelDrawsChinese()
{
    QLabel label(QStringLiteral("中文"));
    label.setStyleSheet(QStringLiteral("QLabel{font: 12px '微软雅黑';}"));
    // Style sheet fonts are applied when the widget is polished, which otherwise waits until it is
    // shown.
    label.ensurePolished();
    QCOMPARE(QFontInfo(label.font()).family(), kStandIn);
    const QRawFont raw = QRawFont::fromFont(label.font());
    QVERIFY(raw.supportsCharacter(QChar(0x4E2D)) && raw.supportsCharacter(QChar(0x6587)));
    // Real glyphs: the two characters differ, unlike two empty boxes.
    const QVector<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("中文"));
    QCOMPARE(glyphs.size(), 2);
    QVERIFY(glyphs.at(0) != 0 && glyphs.at(1) != 0 && glyphs.at(0) != glyphs.at(1));
    QVERIFY(!raw.pathForGlyph(glyphs.at(0)).isEmpty());
}

void TestFontAlias::iconFontWithoutAddingIt()
{
    QVERIFY(iconFontResolves());
}

void TestFontAlias::callersFontConfigStays()
{
    const QByteArray own = qgetenv("FONTCONFIG_FILE");
    qputenv("FONTCONFIG_FILE", "/etc/fonts/fonts.conf");
    const TestSupport::ChildResult child
        = TestSupport::runChild(QStringLiteral("callersFontConfigStays"));
    // Restored before the checks, since a failing one returns at once and would leave later tests
    // with the changed variable.
    qputenv("FONTCONFIG_FILE", own);
    QVERIFY2(!child.crashed, child.standardError.constData());
    QCOMPARE(child.exitCode, 0);
}

void TestFontAlias::freshHomeWithoutFontCache()
{
    const QString cache = TestSupport::makeCaseDir(QStringLiteral("cache"));
    const QByteArray own = qgetenv("XDG_CACHE_HOME");
    // The child inherits this variable, so it starts with an empty cache folder.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    const TestSupport::ChildResult child = TestSupport::runChild(QStringLiteral("freshFontCache"));
    qputenv("XDG_CACHE_HOME", own);
    QVERIFY2(!child.crashed, child.standardError.constData());
    QCOMPARE(child.exitCode, 0);
}

TOVANE_TEST_MAIN(TestFontAlias, QApplication)
#include "tst_font_alias.moc"

/*
 * Checks that web pages see the same font aliases and icon font as the widgets do. Text widths
 * measured in a canvas stand for the font in use: an alias must measure exactly like its target,
 * and the icon glyph must fill one em. The scripts run asynchronously, so each measurement waits
 * for its callback.
 */
#include "testmain.h"

#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace {

// Runs a script in the page and waits for its result.
QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    // The callback arrives through the event loop, which this wait keeps running. After a timeout
    // the result is an empty QVariant, which textWidth turns into 0.
    QTest::qWaitFor([&] { return done; }, 30000);
    return result;
}

double textWidth(QWebEnginePage *page, const QString &family, const QString &text)
{
    return evaluate(page, QStringLiteral("(function(){var c=document.createElement('canvas')"
                                         ".getContext('2d');c.font=\"100px '%1'\";"
                                         "return c.measureText('%2').width;})()")
                              .arg(family, text))
        .toDouble();
}

} // namespace

class TestFontAliasWeb : public QObject
{
    Q_OBJECT

private slots:
    void pagesUseTheAliasesAndTheIconFont();
};

void TestFontAliasWeb::pagesUseTheAliasesAndTheIconFont()
{
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.setHtml(QStringLiteral("<html><body><span id='icon' style=\"font-family:"
                                "'tovaneimiconfont';font-size:100px\">&#xe62c;</span>"
                                "</body></html>"));
    QVERIFY(loaded.wait(60000));
    QVERIFY(loaded.first().first().toBool());

    // The Windows family is measured as the stand-in it is an alias of.
    const QString chinese = QStringLiteral("中文测试");
    const double standIn = textWidth(&page, QStringLiteral("WenQuanYi Micro Hei"), chinese);
    // Rules out a failed measurement, since two widths of 0 would compare as equal below.
    QVERIFY(standIn > 0);
    QCOMPARE(textWidth(&page, QStringLiteral("Microsoft YaHei"), chinese), standIn);
    QCOMPARE(textWidth(&page, QStringLiteral("微软雅黑"), chinese), standIn);

    // The icon font's glyphs are one em wide; the text font's digits are not.
    const QString icon = QStringLiteral("\\ue62c");
    QCOMPARE(qRound(textWidth(&page, QStringLiteral("tovaneimiconfont"), icon)), 100);
    QVERIFY(qRound(textWidth(&page, QStringLiteral("tovaneimiconfont"), "0")) != 100);
    // Measures the same glyph as laid out in the page, so the font is checked for HTML text as
    // well as for the canvas.
    QCOMPARE(qRound(evaluate(&page, QStringLiteral("document.getElementById('icon')"
                                                   ".getBoundingClientRect().width"))
                        .toDouble()),
             100);
}

TOVANE_TEST_MAIN(TestFontAliasWeb, QApplication)
#include "tst_font_alias_web.moc"

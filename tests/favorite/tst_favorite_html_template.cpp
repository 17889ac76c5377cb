// The favourites' HTML templates: read once per process (again while they
// could not be read) and filled in one pass, so that inserted text is never
// taken for a placeholder.
#include "common/favoritehtmltemplate.h"
#include "testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Rows of fill() state what one pass over a template yields, and the other tests follow one
// temporary file through rewriting and removal to show when its text is read again. The kept text
// outlives a test, so the tests depend on init() emptying it.
class TestFavoriteHtmlTemplate : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs this before each test function and each data row.
    void init() { FavoriteHtmlTemplate::clearCache(); }

    void fill_data();
    void fill();
    void templateIsReadOncePerProcess();
    void unreadableTemplateIsReadAgain();
    void filledUsesTheKeptText();

private:
    static void write(const QString &path, const QByteArray &content);
};

// Truncating makes a second write replace the first, and the file is closed on return, so the next
// read sees the whole content. A failed check leaves only this helper; the calling test runs on
// with the failure recorded.
void TestFavoriteHtmlTemplate::write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
}

void TestFavoriteHtmlTemplate::fill_data()
{
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<FavoriteHtmlTemplate::Values>("values");
    QTest::addColumn<QString>("expected");

    const FavoriteHtmlTemplate::Values text { { "@Text@", "hi" } };
    QTest::newRow("every occurrence")
        << "<p>@Text@</p><i>@Text@</i>" << text << "<p>hi</p><i>hi</i>";
    QTest::newRow("case-sensitive") << "@text@ @TEXT@ @Text@" << text << "@text@ @TEXT@ hi";
    QTest::newRow("no value: left as it is") << "@Text@ @FILE_NAME@" << text << "hi @FILE_NAME@";
    // Replacing key by key would give "b|b", because the "@B@" put in for "@A@" would be replaced
    // in its turn.
    QTest::newRow("a value naming a placeholder is not scanned again")
        << "@A@|@B@" << FavoriteHtmlTemplate::Values { { "@A@", "@B@" }, { "@B@", "b" } }
        << "@B@|b";
    // Scanning inserted text again would never end here, as each round brings two more
    // placeholders.
    QTest::newRow("a value naming itself")
        << "@Text@" << FavoriteHtmlTemplate::Values { { "@Text@", "@Text@@Text@" } }
        << "@Text@@Text@";
    QTest::newRow("adjacent placeholders")
        << "@A@@B@" << FavoriteHtmlTemplate::Values { { "@A@", "a" }, { "@B@", "b" } } << "ab";
    // "@example.com @" has no value, so its last @ must remain free to open "@Text@".
    QTest::newRow("stray @ before a placeholder")
        << "mail me@example.com @Text@ 5@" << text << "mail me@example.com hi 5@";
    // "@X@" has no value; only "@X" is copied, and the second @ then starts "@Text@".
    QTest::newRow("unknown placeholder's closing @ opens the next") << "@X@Text@" << text << "@Xhi";
    QTest::newRow("empty value") << "[@Text@]" << FavoriteHtmlTemplate::Values { { "@Text@", "" } }
                                 << "[]";
    // Regular expression replacement or QString::arg() could alter these marks; the value has to
    // arrive unchanged, without HTML escaping.
    QTest::newRow("values with replacement syntax")
        << "@Text@" << FavoriteHtmlTemplate::Values { { "@Text@", "$1 \\1 %1 &amp;" } }
        << "$1 \\1 %1 &amp;";
    QTest::newRow("no values") << "@Text@" << FavoriteHtmlTemplate::Values {} << "@Text@";
    QTest::newRow("empty template") << "" << text << "";
    QTest::newRow("non-Latin text around and inside")
        << QString::fromUtf8("收藏@Text@。")
        << FavoriteHtmlTemplate::Values { { "@Text@", QString::fromUtf8("你好@") } }
        << QString::fromUtf8("收藏你好@。");
}

void TestFavoriteHtmlTemplate::fill()
{
    QFETCH(QString, templateText);
    QFETCH(FavoriteHtmlTemplate::Values, values);
    QFETCH(QString, expected);
    QCOMPARE(FavoriteHtmlTemplate::fill(templateText, values), expected);
}

void TestFavoriteHtmlTemplate::templateIsReadOncePerProcess()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Message_Favorite.html");
    write(path, QString::fromUtf8("<div>@Text@ 收藏</div>").toUtf8());
    QCOMPARE(FavoriteHtmlTemplate::text(path), QString::fromUtf8("<div>@Text@ 收藏</div>"));

    // Neither new content nor removal of the file reaches a text already kept.
    write(path, "<p>changed</p>");
    QCOMPARE(FavoriteHtmlTemplate::text(path), QString::fromUtf8("<div>@Text@ 收藏</div>"));
    QFile::remove(path);
    QCOMPARE(FavoriteHtmlTemplate::text(path), QString::fromUtf8("<div>@Text@ 收藏</div>"));
}

void TestFavoriteHtmlTemplate::unreadableTemplateIsReadAgain()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("FavoriteFile.html");
    QCOMPARE(FavoriteHtmlTemplate::text(path), QString());
    // An empty file counts like a missing one: its empty text is not kept, so the later content is
    // found.
    write(path, "");
    QCOMPARE(FavoriteHtmlTemplate::text(path), QString());
    write(path, "<div>@FILE_NAME@</div>");
    QCOMPARE(FavoriteHtmlTemplate::text(path), QString("<div>@FILE_NAME@</div>"));
}

void TestFavoriteHtmlTemplate::filledUsesTheKeptText()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.html");
    write(path, "<b>@Text@</b>");
    QCOMPARE(FavoriteHtmlTemplate::filled(path, { { "@Text@", "one" } }), QString("<b>one</b>"));
    // The template is kept, not the filled result: the new value appears inside the old <b>
    // markup.
    write(path, "<i>@Text@</i>");
    QCOMPARE(FavoriteHtmlTemplate::filled(path, { { "@Text@", "two" } }), QString("<b>two</b>"));
    QCOMPARE(FavoriteHtmlTemplate::filled(dir.filePath("missing.html"), { { "@Text@", "x" } }),
             QString());
}

TOVANE_TEST_MAIN(TestFavoriteHtmlTemplate, QCoreApplication)
#include "tst_favorite_html_template.moc"

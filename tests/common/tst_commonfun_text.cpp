/*
 * Checks the text helpers of CommonFun, and the letter table behind its pinyin initials, against
 * fixed expected values with Qt Test. Functions ending in _data fill rows of input and expected
 * output, and the function of the same name fetches one row at a time and compares. The mention
 * rewrite is tested twice: against hand-written rows, and against a regular expression that serves
 * as reference over many generated texts. Those mention tests share a context and a settings
 * object, which have to be installed with the wanted colour before the rewrite is called.
 */
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "pinyin/pinyininitials.h"
#include "settings/usersettingdata.h"
#include "testmain.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <memory>

namespace {

// The mention rewrite as a regular expression, applied the slow way: the
// reference the linear scan must agree with.
QString recolorByExpression(QString html, const QString &colour)
{
    // Group 1 takes the id and group 2 the shown name with its @. Since [^>]* also accepts quotes,
    // an id or style may run over stray apostrophes up to the next >, and the linear scan has to
    // reproduce exactly that.
    static const QRegularExpression mention(
        QStringLiteral("<a\\shref='metion://urllink//([^>]*)'[^>]*style='[^>]*'>(@[^<]*)</a>"));
    // The text is searched again from the start after each replacement. The loop ends because
    // every pass swaps an anchor for a span, and the span contains no new anchor opening.
    for (QRegularExpressionMatch match = mention.match(html); match.hasMatch();
         match = mention.match(html)) {
        // A copy of the match is taken before html changes. Looking it up with indexOf finds the
        // match itself: the same text further left would have matched there first.
        const QString whole = match.captured(0);
        html.replace(
            html.indexOf(whole), whole.size(),
            QStringLiteral("<span style='color:%1'>%2</span>").arg(colour, match.captured(2)));
    }
    // A text without any match comes back unchanged, which the callers use to tell whether
    // something was rewritten.
    return html;
}

// Builds one well-formed anchor as the rewrite expects it, adding the @ before the name itself, so
// callers pass "Ann" and not "@Ann".
QString mention(const QString &id, const QString &name)
{
    // Both values go into a single arg call, which fills the places in one pass. Chained calls
    // would also replace a %1 or %2 that happened to be inside the id.
    return QStringLiteral("<a href='metion://urllink//%1' style='color:blue;'>@%2</a>")
        .arg(id, name);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and pairs each with its _data
// slot by name, so renaming one of a pair without the other cuts a test off from its rows.
class TestCommonFunText : public QObject
{
    Q_OBJECT

private slots:
    void quoteSqlValue_data();
    void quoteSqlValue();
    void formatFileSize_data();
    void formatFileSize();
    void formatDuration_data();
    void formatDuration();
    void zeroPad4_data();
    void zeroPad4();
    void validFileNames_data();
    void validFileNames();
    void fileNames();
    void isVersionLower_data();
    void isVersionLower();
    void dates_data();
    void dates();
    void separatedListContains_data();
    void separatedListContains();
    void isSearchKeyLongEnough_data();
    void isSearchKeyLongEnough();
    void randomTexts();
    void sequenceTextCounts();

    void iconSets_data();
    void iconSets();

    void displayWidth_data();
    void displayWidth();
    void wrap_data();
    void wrap();
    void truncate_data();
    void truncate();
    void escapeIfRichText_data();
    void escapeIfRichText();
    void mentions_data();
    void mentions();
    void mentionsAgreeWithTheExpression();
    void unclosedMentionFinishesAtOnce();
    void mentionsNeedAContext();
    void sha1HexUpper();
    void statusGlyphs_data();
    void statusGlyphs();
    void scrambleStaysPrintable();

    void markup_data();
    void markup();
    void numbersAndSpeed_data();
    void numbersAndSpeed();
    void pinyinInitials_data();
    void pinyinInitials();
    void pinyinTableHasOnlyLegalLetters();
    void colourText_data();
    void colourText();

private:
    // Makes the rewrite use the given colour; each test that expects a span calls it first, as the
    // colour left by an earlier test would otherwise still apply.
    void installContext(const QColor &colour);

    // Null until the first installContext call, then kept for as long as the test object lives,
    // because CommonFun is handed only the raw pointer.
    std::unique_ptr<AppContext> m_context;
    // Lent to the context by address. Later tests change the colour here without handing the
    // object over again.
    UserSettingData m_settings;
};

// Plain literals in the rows are turned into QString by Qt Test, so "" arrives as an empty string
// and not a null one. The null case therefore needs its own row with QString().
void TestCommonFunText::quoteSqlValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("apostrophe") << "O'Brien"
                                << "'O''Brien'";
    QTest::newRow("empty") << ""
                           << "''";
    // A null string must still give a complete SQL literal, two apostrophes, and not an empty
    // piece that would break the statement around it.
    QTest::newRow("null") << QString() << "''";
    // Each apostrophe is doubled on its own: the two inside become four, and the enclosing pair is
    // added around them. A pair already present is not taken as escaped.
    QTest::newRow("two quotes in a row") << "a''b"
                                         << "'a''''b'";
    // After doubling, no apostrophe in the value can end the literal, so the OR stays text inside
    // it.
    QTest::newRow("injection attempt stays a literal") << "x' OR '1'='1"
                                                       << "'x'' OR ''1''=''1'";
    QTest::newRow("other characters untouched") << "a\"b\\c;"
                                                << "'a\"b\\c;'";
}

void TestCommonFunText::quoteSqlValue()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(CommonFun::quoteSqlValue(value), expected);
    // The same rows also serve quoteIfNotEmpty, which puts double quotes around the value but,
    // unlike the SQL variant, leaves empty and null input empty. Quotes inside the value are not
    // escaped.
    QCOMPARE(CommonFun::quoteIfNotEmpty(value),
             value.isEmpty() ? QString() : QLatin1Char('"') + value + QLatin1Char('"'));
}

void TestCommonFunText::formatFileSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("expected");
    // The casts are needed because Qt Test checks the type of each streamed value against its
    // column, and a plain int does not fit a qint64 column.
    QTest::newRow("0") << qint64(0) << "0B";
    QTest::newRow("negative") << qint64(-5) << "-5B";
    QTest::newRow("1023") << qint64(1023) << "1023B";
    QTest::newRow("1024") << qint64(1024) << "1KB";
    // Trailing zeros are dropped but fractions are kept: 1536 / 1024 = 1.5, while 1024 gives 1KB
    // and not 1.0KB.
    QTest::newRow("1536") << qint64(1536) << "1.5KB";
    QTest::newRow("998 KiB") << qint64(998 * 1024) << "998KB";
    // The step to the next unit comes at 999, not at 1024. 999 KiB is about 0.976 MiB, yet 1MB is
    // expected, so a size just below the next unit is shown as one whole unit.
    QTest::newRow("999 KiB") << qint64(999 * 1024) << "1MB";
    QTest::newRow("1023 KiB") << qint64(1047552) << "1MB";
    // The cast cuts 12897484.8 down to 12897484 bytes, which is 12.3 MiB again once rounded to
    // three digits.
    QTest::newRow("12.3 MiB") << qint64(12.3 * 1048576) << "12.3MB";
    QTest::newRow("999 MiB") << qint64(999) * 1048576 << "1GB";
    // The cast stands before the multiplication on purpose: 3 * 1073741824 is 3221225472, more
    // than a 32-bit int can hold.
    QTest::newRow("3 GiB") << qint64(3) * 1073741824 << "3GB";
    // GB is the largest unit, so 1500 does not move on to another one. With few significant digits
    // the number then switches to exponent form.
    QTest::newRow("1500 GiB") << qint64(1500) * 1073741824 << "1.5e+03GB";
}

void TestCommonFunText::formatFileSize()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, expected);
    QCOMPARE(CommonFun::formatFileSize(bytes), expected);
}

void TestCommonFunText::formatDuration_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << qint64(0) << "00:00";
    QTest::newRow("59") << qint64(59) << "00:59";
    QTest::newRow("61") << qint64(61) << "01:01";
    // Hours appear only once there is a whole one; 59 and 61 seconds give two parts, 3600 gives
    // three.
    QTest::newRow("3600") << qint64(3600) << "01:00:00";
    QTest::newRow("3661") << qint64(3661) << "01:01:01";
    // Hours are not wrapped into days and may take more than two digits: 360000 / 3600 = 100.
    QTest::newRow("360000") << qint64(360000) << "100:00:00";
    // Negative parts are left out.
    QTest::newRow("-61") << qint64(-61) << "";
}

void TestCommonFunText::formatDuration()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, expected);
    QCOMPARE(CommonFun::formatDuration(seconds), expected);
}

void TestCommonFunText::zeroPad4_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("7") << 7 << "0007";
    QTest::newRow("42") << 42 << "0042";
    QTest::newRow("999") << 999 << "0999";
    QTest::newRow("1234") << 1234 << "1234";
    // Four is a minimum width; longer numbers are not cut.
    QTest::newRow("12345") << 12345 << "12345";
    // The zeros fill up the finished text, sign included: "-5" has two characters, so two zeros go
    // in front of the minus.
    QTest::newRow("-5") << -5 << "00-5";
}

void TestCommonFunText::zeroPad4()
{
    QFETCH(int, number);
    QFETCH(QString, expected);
    QCOMPARE(CommonFun::zeroPad4(number), expected);
}

void TestCommonFunText::validFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cleaned");
    QTest::newRow("forbidden characters") << "a:b*c"
                                          << "a_b_c";
    // The nine characters that Windows forbids in file names; each is replaced by its own
    // underscore, so the length stays the same.
    QTest::newRow("all nine") << "\\/:*?\"<>|"
                              << "_________";
    // Only forbidden characters and dot-only names are changed. Leading or trailing blanks and
    // reserved device names pass through as they are.
    QTest::newRow("device name and blanks kept") << " CON.txt "
                                                 << " CON.txt ";
    QTest::newRow("plain") << "report.pdf"
                           << "report.pdf";
    QTest::newRow("empty") << ""
                           << "";
    // Names made only of dots would name a folder or its parent.
    QTest::newRow("dot") << "."
                         << "_";
    QTest::newRow("two dots") << ".."
                              << "__";
    QTest::newRow("three dots") << "..."
                                << "___";
    // The slash becomes an underscore, so the result no longer consists of dots alone and its two
    // dots can stay.
    QTest::newRow("parent through a folder") << "folder/.."
                                             << "folder_..";
    QTest::newRow("parent behind a slash") << "/.."
                                           << "_..";
    QTest::newRow("hidden file") << ".profile"
                                 << ".profile";
    QTest::newRow("dots around a name") << "..a.."
                                        << "..a..";
    // The blank between the dots is enough to make this an ordinary name; only an unbroken run of
    // dots is replaced.
    QTest::newRow("dots and blank") << ". ."
                                    << ". .";
}

void TestCommonFunText::validFileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, cleaned);
    QCOMPARE(CommonFun::toValidFileName(name), cleaned);
}

void TestCommonFunText::fileNames()
{
    QCOMPARE(CommonFun::toFileUrl(QStringLiteral("C:/a b/c.txt")),
             QStringLiteral("file:///C:/a b/c.txt"));
}

void TestCommonFunText::isVersionLower_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("lower");
    // As text "3" would sort after "10"; compared as numbers 3 is below 10, so 6.3.9 is the lower
    // one.
    QTest::newRow("numeric, not text") << "6.3.9"
                                       << "6.10.0" << true;
    QTest::newRow("higher") << "6.10.0"
                            << "6.3.9" << false;
    QTest::newRow("equal") << "1.2.3"
                           << "1.2.3" << false;
    // Only the parts that both versions have decide. 1.2 and 1.2.1 agree in the first two, so
    // neither counts as lower than the other, as the next row shows for the reverse order.
    QTest::newRow("prefix is not lower") << "1.2"
                                         << "1.2.1" << false;
    QTest::newRow("longer is not lower") << "1.2.1"
                                         << "1.2" << false;
    // "x" is read as 0, and 0 < 1 makes the version lower.
    QTest::newRow("non-number counts 0") << "1.x"
                                         << "1.1" << true;
    // The empty part has to keep its place: 1, 0, 5 against 1, 0, 6 is lower. If it were skipped,
    // 5 would meet 0 and the answer would be false.
    QTest::newRow("empty part counts 0") << "1..5"
                                         << "1.0.6" << true;
}

void TestCommonFunText::isVersionLower()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, lower);
    QCOMPARE(CommonFun::isVersionLower(a, b), lower);
}

// The candidate is judged against the reference. The strict flag decides only about equal days:
// strict says false for them, loose says true.
void TestCommonFunText::dates_data()
{
    QTest::addColumn<QDateTime>("reference");
    QTest::addColumn<QDateTime>("candidate");
    QTest::addColumn<bool>("earlierStrict");
    QTest::addColumn<bool>("earlierLoose");
    QTest::addColumn<bool>("notLater");
    // A fixed moment in the middle of a day, so that the small steps of seconds below stay on the
    // same date.
    const QDateTime noon(QDate(2024, 6, 15), QTime(12, 0, 0));
    // The month alone would say later, 12 against 6. This row and the next fail if month or day is
    // compared without the year deciding first.
    QTest::newRow("previous year, later month")
        << noon << QDateTime(QDate(2023, 12, 31), QTime(23, 0)) << true << true << true;
    QTest::newRow("next year, earlier month")
        << noon << QDateTime(QDate(2025, 1, 1), QTime(0, 0)) << false << false << false;
    QTest::newRow("earlier day") << noon << noon.addDays(-1) << true << true << true;
    QTest::newRow("later day") << noon << noon.addDays(1) << false << false << false;
    QTest::newRow("same day, earlier time") << noon << noon.addSecs(-60) << false << true << true;
    // Milliseconds do not count: 12:00:00.500 is not later than 12:00:00, while one full second,
    // in the next row, is.
    QTest::newRow("same second, later millisecond")
        << noon << noon.addMSecs(500) << false << true << true;
    // The columns part here: by date the day is still the same, so loose holds, but by time the
    // candidate is already later.
    QTest::newRow("same day, a second later") << noon << noon.addSecs(1) << false << true << false;
}

void TestCommonFunText::dates()
{
    QFETCH(QDateTime, reference);
    QFETCH(QDateTime, candidate);
    QFETCH(bool, earlierStrict);
    QFETCH(bool, earlierLoose);
    QFETCH(bool, notLater);
    QCOMPARE(CommonFun::isEarlierDate(reference.date(), candidate.date(), true), earlierStrict);
    QCOMPARE(CommonFun::isEarlierDate(reference.date(), candidate.date(), false), earlierLoose);
    QCOMPARE(CommonFun::isNotLaterDateTime(reference, candidate), notLater);
}

void TestCommonFunText::separatedListContains_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("contains");
    // Trimming applies to the list as a whole and to the item, but not to the elements after
    // splitting. So " a,b " holds "a", while "a, b" holds " b" and not "b".
    QTest::newRow("list trimmed") << " a,b "
                                  << "a" << true;
    QTest::newRow("item trimmed") << " a,b "
                                  << "a " << true;
    QTest::newRow("elements keep their spaces") << "a, b"
                                                << "b" << false;
    QTest::newRow("case-sensitive") << "a,B"
                                    << "b" << false;
    QTest::newRow("empty list") << "  "
                                << "a" << false;
    // The item is empty after trimming and is never found, even though splitting "a,,b" gives an
    // empty element.
    QTest::newRow("empty item") << "a,,b"
                                << " " << false;
    QTest::newRow("whole element only") << "abc,d"
                                        << "ab" << false;
}

void TestCommonFunText::separatedListContains()
{
    QFETCH(QString, list);
    QFETCH(QString, item);
    QFETCH(bool, contains);
    QCOMPARE(CommonFun::separatedListContains(list, QStringLiteral(","), item), contains);
}

// The rows show a different minimum for each kind of text: four characters for digits alone,
// minChinese for ideographs alone, and two for letters or a mixture.
void TestCommonFunText::isSearchKeyLongEnough_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minChinese");
    QTest::addColumn<bool>("enough");
    QTest::newRow("3 digits") << "123" << 1 << false;
    QTest::newRow("4 digits") << "1234" << 1 << true;
    QTest::newRow("one ideograph, minimum 1") << "中" << 1 << true;
    QTest::newRow("one ideograph, minimum 2") << "中" << 2 << false;
    QTest::newRow("two letters") << "ab" << 3 << true;
    QTest::newRow("one letter") << "a" << 1 << false;
    // The minimum of 5 does not apply because the text is not made of ideographs only; two mixed
    // characters are enough.
    QTest::newRow("mixed") << "中1" << 5 << true;
    // An empty key is refused even with a minimum of 0.
    QTest::newRow("empty") << "" << 0 << false;
    // Neither ASCII digits nor ideographs, so these two characters are judged like a mixture and
    // pass in spite of the minimum of 9.
    QTest::newRow("full-width digits are not digits") << "１２" << 9 << true;
}

void TestCommonFunText::isSearchKeyLongEnough()
{
    QFETCH(QString, text);
    QFETCH(int, minChinese);
    QFETCH(bool, enough);
    QCOMPARE(CommonFun::isSearchKeyLongEnough(text, minChinese), enough);
    // The expected value is derived from the text, not from a column. A new row with ASCII letters
    // must be added to this condition as well.
    QCOMPARE(CommonFun::containsAsciiLetter(text),
             text == QLatin1String("ab") || text == QLatin1String("a"));
}

void TestCommonFunText::randomTexts()
{
    const QString alphabet
        = QStringLiteral("zxcvbnmlkjhgfdsaqwertyuiopQWERTYUIOPASDFGHJKLZXCVBNM1234567890");
    const QString first = CommonFun::randomString(16);
    const QString second = CommonFun::randomString(16);
    QCOMPARE(first.size(), 16);
    // Catches a generator that is seeded anew from the clock in whole seconds at each call, which
    // would return the same text twice.
    QVERIFY2(first != second, "two texts made within one second must differ");
    const QString many = CommonFun::randomString(2000);
    for (const QChar c : many)
        QVERIFY2(alphabet.contains(c), qPrintable(QString(c)));
    QCOMPARE(CommonFun::randomString(0), QString());
    QCOMPARE(CommonFun::randomString(-3), QString());

    // Limits of zero and below give 0 and do not divide by the limit; with a limit of 1, zero is
    // the only possible value.
    QCOMPARE(CommonFun::randomBelow(0), qint64(0));
    QCOMPARE(CommonFun::randomBelow(-7), qint64(0));
    QCOMPARE(CommonFun::randomBelow(1), qint64(0));
    qint64 largest = 0;
    for (int i = 0; i < 2000; ++i) {
        const qint64 small = CommonFun::randomBelow(3);
        QVERIFY(small >= 0 && small < 3);
        const qint64 big = CommonFun::randomBelow(qint64(1) << 40);
        // However large the limit, results stay below 32768, that is within 15 bits, so callers
        // cannot expect numbers spread over 2^40.
        QVERIFY(big >= 0 && big < 32768);
        largest = qMax(largest, big);
    }
    // With 2000 draws spread evenly, all of them staying in the lower half is practically
    // impossible, so a failure here means a narrowed range.
    QVERIFY(largest > 16384); // the whole range is used
}

// The starting number is unknown, since other code may have drawn from the counter before.
// Everything is therefore measured from the first value, and nothing between these calls may take
// a number.
void TestCommonFunText::sequenceTextCounts()
{
    const qulonglong first = CommonFun::nextSequenceText().toULongLong();
    QCOMPARE(CommonFun::nextSequenceText().toULongLong(), first + 1);
    // Message ids take numbers of the same counter.
    QCOMPARE(CommonFun::nextLocalMessageId(), QStringLiteral("impc%1").arg(first + 2));
    QCOMPARE(CommonFun::nextSequenceText().toULongLong(), first + 3);
}

// The online column is for getFileTypeIconPath and the icon column for the two other sets. They
// differ only for names without a suffix, where the first gives the unknown icon and the others a
// folder.
void TestCommonFunText::iconSets_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("online");
    QTest::addColumn<QString>("icon");
    QTest::newRow("suffix lower-cased") << "Report.PDF"
                                        << ""
                                        << "pdf.png"
                                        << "pdf.png";
    QTest::newRow("no suffix") << "/a/README"
                               << ""
                               << "unknow.png"
                               << "folder.png";
    // A dot with nothing after it counts as no suffix, not as an unknown one.
    QTest::newRow("trailing dot") << "name."
                                  << ""
                                  << "unknow.png"
                                  << "folder.png";
    QTest::newRow("video shares audio") << "movie.mp4"
                                        << ""
                                        << "audio.png"
                                        << "audio.png";
    QTest::newRow("music") << "song.mp3"
                           << ""
                           << "music.png"
                           << "music.png";
    // The type is looked at before the suffix, otherwise this would be pdf.png. The next row
    // spells it in lower case, so the comparison ignores case.
    QTest::newRow("html package beats suffix") << "x.pdf"
                                               << "HtmlPkg"
                                               << "html.png"
                                               << "html.png";
    QTest::newRow("html package beats no suffix") << "x"
                                                  << "htmlpkg"
                                                  << "html.png"
                                                  << "html.png";
    QTest::newRow("last suffix only") << "archive.tar.gz"
                                      << ""
                                      << "zip.png"
                                      << "zip.png";
    QTest::newRow("unknown") << "notes.md"
                             << ""
                             << "unknow.png"
                             << "unknow.png";
    // The dot belongs to a folder. Searching the whole path for the last dot would give the suffix
    // "2/readme" and the unknown icon in all sets.
    QTest::newRow("dot in folder") << "/v1.2/readme"
                                   << ""
                                   << "unknow.png"
                                   << "folder.png";
    QTest::newRow("words") << "a.DOCX"
                           << ""
                           << "word.png"
                           << "word.png";
    QTest::newRow("sheets") << "a.xls"
                            << ""
                            << "excel.png"
                            << "excel.png";
    QTest::newRow("slides") << "a.ppt"
                            << ""
                            << "ppt.png"
                            << "ppt.png";
    QTest::newRow("pictures") << "a.tif"
                              << ""
                              << "pic.png"
                              << "pic.png";
    QTest::newRow("sources") << "a.h"
                             << ""
                             << "txt.png"
                             << "txt.png";
    QTest::newRow("visio") << "a.vsd"
                           << ""
                           << "visio.png"
                           << "visio.png";
    QTest::newRow("programs") << "a.bat"
                              << ""
                              << "bat.png"
                              << "bat.png";
    QTest::newRow("outlook") << "a.pst"
                             << ""
                             << "outlook.png"
                             << "outlook.png";
    QTest::newRow("forms") << "a.form"
                           << ""
                           << "form.png"
                           << "form.png";
    QTest::newRow("documents") << "a.fdoc"
                               << ""
                               << "fdoc.png"
                               << "fdoc.png";
}

void TestCommonFunText::iconSets()
{
    QFETCH(QString, path);
    QFETCH(QString, type);
    QFETCH(QString, online);
    QFETCH(QString, icon);
    QCOMPARE(CommonFun::getFileTypeIconPath(path, type), "Resources/images/mucOnlineDoc/" + online);
    QCOMPARE(CommonFun::getIconSetFileTypeIconPath(path, type), "images/icon/" + icon);
    QCOMPARE(CommonFun::getWdSetFileTypeIconPath(path, type), "images/wd/" + icon);
}

// Ideographs from U+4E00 to U+9FA5 count two columns and every other UTF-16 unit counts one, even
// if a font draws it wide.
void TestCommonFunText::displayWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::newRow("mixed") << "ab中文" << 6;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("ideographic full stop") << "。" << 1;
    // Both ends of the range belong to it and the next code point does not: 2 + 2 + 1 = 5.
    QTest::newRow("range ends") << QString(QChar(0x4E00)) + QChar(0x9FA5) + QChar(0x9FA6) << 5;
    // A surrogate pair is counted unit by unit, 1 + 1, and so happens to match the width of an
    // ideograph.
    QTest::newRow("emoji is two code units") << QString::fromUtf8("\xF0\x9F\x98\x80") << 2;
}

void TestCommonFunText::displayWidth()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QCOMPARE(CommonFun::getDisplayWidth(text), width);
    QCOMPARE(CommonFun::getDisplayWidthOf(text), width);
}

void TestCommonFunText::wrap_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("at 4") << "中文中文中文" << 4 << "中文\n中文\n中文";
    QTest::newRow("fits exactly") << "中文中文中文" << 12 << "中文中文中文";
    // A line is closed once its width reaches the limit, so it may exceed it by one column: after
    // two ideographs the width is 4, below 5, and the third still goes in, making 6.
    QTest::newRow("ideograph crosses the limit") << "中文中文中文" << 5 << "中文中\n文中文";
    QTest::newRow("letters") << "abcde" << 2 << "ab\ncd\ne";
    QTest::newRow("shorter than a line") << "abc" << 10 << "abc";
    // The break is put only between characters; a last line that is exactly full gets none after
    // it.
    QTest::newRow("two full lines") << "abcd" << 2 << "ab\ncd";
    QTest::newRow("width 1") << "abc" << 1 << "a\nb\nc";
    // With a limit of zero or less no line could ever hold anything, so the text comes back
    // unwrapped.
    QTest::newRow("width 0") << "abc" << 0 << "abc";
    QTest::newRow("negative width") << "abc" << -4 << "abc";
    QTest::newRow("empty") << "" << 3 << "";
    // The first half of the pair brings the width to 2, the limit. Breaking there would split the
    // surrogates, so the second half is taken along first.
    QTest::newRow("face across a line end stays whole")
        << QStringLiteral("a\U0001F600b") << 2 << QStringLiteral("a\U0001F600\nb");
}

void TestCommonFunText::wrap()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(CommonFun::wrapTextByDisplayWidth(text, width), expected);
}

void TestCommonFunText::truncate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxWidth");
    QTest::addColumn<QString>("expected");
    // Unlike wrapping, cutting never goes over the limit: 2 + 2 = 4 is more than 3, so the
    // ideograph is dropped and one column stays unused.
    QTest::newRow("ideograph does not fit") << "ab中" << 3 << "ab";
    QTest::newRow("ideograph fits") << "ab中" << 4 << "ab中";
    QTest::newRow("zero") << "ab" << 0 << "";
    QTest::newRow("longer than text") << "ab" << 10 << "ab";
    // One column is left, enough for one half of the pair only. A lone surrogate is not valid
    // text, so both halves go.
    QTest::newRow("face across the width: cut whole")
        << QStringLiteral("ab\U0001F600") << 3 << "ab";
    QTest::newRow("face within the width")
        << QStringLiteral("ab\U0001F600c") << 4 << QStringLiteral("ab\U0001F600");
}

void TestCommonFunText::truncate()
{
    QFETCH(QString, text);
    QFETCH(int, maxWidth);
    QFETCH(QString, expected);
    QCOMPARE(CommonFun::truncateToDisplayWidth(text, maxWidth), expected);
}

// The text is either left alone or escaped as a whole. A lone > does not cause escaping, but once
// a < or an entity does, > and quotes are replaced too.
void TestCommonFunText::escapeIfRichText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "hello world"
                           << "hello world";
    QTest::newRow("greater-than renders as itself") << "a > b"
                                                    << "a > b";
    QTest::newRow("less-than starts a tag") << "a < b"
                                            << "a &lt; b";
    QTest::newRow("bold element") << "<b>x</b>"
                                  << "&lt;b&gt;x&lt;/b&gt;";
    // The entity is shown literally: its ampersand is escaped again, so the reader sees the
    // characters that were typed.
    QTest::newRow("entity") << "&amp; \"q\""
                            << "&amp;amp; &quot;q&quot;";
    QTest::newRow("chinese") << "中文"
                             << "中文";
}

void TestCommonFunText::escapeIfRichText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(CommonFun::escapeIfRichText(text), expected);
}

// Only the first call creates and registers the context; later ones just store the colour. This
// works because the context reads the settings through the pointer it was given: the red expected
// by a later test appears without another setUserSettings call.
void TestCommonFunText::installContext(const QColor &colour)
{
    m_settings.clrChatFontColor = colour;
    if (!m_context) {
        m_context = std::make_unique<AppContext>();
        // The settings go in before the context is registered, so CommonFun never sees a context
        // without them.
        m_context->setUserSettings(&m_settings);
        CommonFun::setAppContext(m_context.get());
    }
}

void TestCommonFunText::mentions_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    // The hex digits are in lower case, the way QColor::name() writes 0x12, 0xAB, 0x9C.
    const QString span = QStringLiteral("<span style='color:#12ab9c'>%1</span>");
    QTest::newRow("none") << "<p>hello <a href='http://x'>@me</a></p>"
                          << "<p>hello <a href='http://x'>@me</a></p>";
    // The whole anchor with its own style is replaced; only the name with its @ survives, the id
    // is lost.
    QTest::newRow("one") << "hi " + mention("u1", "Ann") + " there"
                         << "hi " + span.arg("@Ann") + " there";
    QTest::newRow("two in a row") << mention("u1", "Ann") + mention("u2", "Bob")
                                  << span.arg("@Ann") + span.arg("@Bob");
    // This and the next two rows each break one condition of the pattern, and the anchor must then
    // come back untouched, not half rewritten.
    QTest::newRow("name must start with @") << "<a href='metion://urllink//u1' style='x'>Ann</a>"
                                            << "<a href='metion://urllink//u1' style='x'>Ann</a>";
    QTest::newRow("style required") << "<a href='metion://urllink//u1' class='x'>@Ann</a>"
                                    << "<a href='metion://urllink//u1' class='x'>@Ann</a>";
    QTest::newRow("case-sensitive") << "<A href='metion://urllink//u1' style='x'>@Ann</A>"
                                    << "<A href='metion://urllink//u1' style='x'>@Ann</A>";
    // Any single white space may separate the tag name from href, and an empty style value is
    // accepted.
    QTest::newRow("tab before href")
        << "<a\thref='metion://urllink//u' style=''>@x</a>" << span.arg("@x");
}

void TestCommonFunText::mentions()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    installContext(QColor(0x12, 0xAB, 0x9C));
    QCOMPARE(CommonFun::recolorMentionLinks(html), expected);
}

// Compares the scan with recolorByExpression on every generated text. The colour must be the same
// on both sides: Qt::red there and #ff0000 here.
void TestCommonFunText::mentionsAgreeWithTheExpression()
{
    installContext(QColor(Qt::red));
    // Every sequence of up to five pieces: whole anchors, anchors cut at
    // each part, anchors that run into one another, stray quotes and tags.
    const QStringList pieces = {
        QStringLiteral("<a href='metion://urllink//"),
        QStringLiteral("u1'"),
        QStringLiteral(" style='c'"),
        QStringLiteral(">"),
        QStringLiteral("@n</a>"),
        QStringLiteral("'"),
        QStringLiteral("<"),
        QStringLiteral("style='"),
    };
    int checked = 0;
    int rewritten = 0;
    // A std::function is needed so that the lambda can call itself by name. A failing QCOMPARE
    // returns only from the current call, not from the test, and leaves that text and its
    // extensions out of the count.
    const std::function<void(int, const QString &)> build = [&](int depth, const QString &html) {
        const QString expected = recolorByExpression(html, QStringLiteral("#ff0000"));
        QCOMPARE(CommonFun::recolorMentionLinks(html), expected);
        ++checked;
        rewritten += expected != html;
        if (depth == 5)
            return;
        for (const QString &piece : pieces)
            build(depth + 1, html + piece);
    };
    build(0, QString());
    // A complete anchor already uses up all five pieces, so the sequences above cannot hold two of
    // them. This loop adds texts with one to three whole mentions in a row.
    for (int n : { 1, 2, 3 }) {
        QString html;
        for (int i = 0; i < n; ++i)
            html
                += QStringLiteral("x ") + mention(QString::number(i), QStringLiteral("N%1").arg(i));
        QCOMPARE(CommonFun::recolorMentionLinks(html),
                 recolorByExpression(html, QStringLiteral("#ff0000")));
    }
    // Eight pieces in up to five places: 1 + 8 + 64 + 512 + 4096 + 32768 = 37449. Changing the
    // pieces or the depth means working out this number again.
    QCOMPARE(checked, 37449);
    // Guards against an empty agreement, where both sides simply return every text unchanged.
    QVERIFY(rewritten > 0);
}

void TestCommonFunText::unclosedMentionFinishesAtOnce()
{
    installContext(QColor(Qt::red));
    // An anchor that opens and never closes, followed by a long body full of
    // the characters the expression's parts fight over.
    QString html = QStringLiteral("<a href='metion://urllink//u1");
    // Each repetition offers another place where the id could end and the style could begin, so a
    // backtracking search has thousands of splits to try before it can give up.
    for (int i = 0; i < 20000; ++i)
        html += QStringLiteral("' style='a ");
    html += QStringLiteral(">@");
    // Here the anchors are well formed up to the name, but the next < belongs to another opening
    // and not to </a>. Each one has to be rejected without reading the rest of the text again.
    for (int i = 0; i < 20000; ++i)
        html += QStringLiteral("<a href='metion://urllink//x' style='y'>@z");
    // Backtracking without end would hang here until the test's time-out.
    const QString result = CommonFun::recolorMentionLinks(html);
    // No anchor is ever closed, so nothing may be rewritten.
    QCOMPARE(result, html);
}

// Without a context there is no colour to use, and the result is an empty text, not the original
// html. Callers that show the result would lose the message.
void TestCommonFunText::mentionsNeedAContext()
{
    AppContext *installed = CommonFun::getAppContext();
    CommonFun::setAppContext(nullptr);
    const QString result = CommonFun::recolorMentionLinks(mention("u", "x"));
    // Put back before the comparison, since a failing QCOMPARE leaves the function at once and
    // would leave later tests without a context.
    CommonFun::setAppContext(installed);
    QCOMPARE(result, QString());
}

// The digest is written as 40 upper-case hexadecimal digits. The last expected value is computed
// from the three UTF-8 bytes, so only a wrong encoding of the input can make it differ.
void TestCommonFunText::sha1HexUpper()
{
    QCOMPARE(CommonFun::sha1HexUpper(QStringLiteral("abc")),
             QStringLiteral("A9993E364706816ABA3E25717850C26C9CD0D89D"));
    QCOMPARE(CommonFun::sha1HexUpper(QString()),
             QStringLiteral("DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"));
    // UTF-8 bytes, not UTF-16.
    QCOMPARE(
        CommonFun::sha1HexUpper(QStringLiteral("中")),
        QString::fromLatin1(
            QCryptographicHash::hash("\xE4\xB8\xAD", QCryptographicHash::Sha1).toHex().toUpper()));
}

// The glyph depends on state and kind together. For kind 0, states outside the known ones, such as
// 9 and -1, fall back to the glyph of state 1, and states 2 and 3 share one.
void TestCommonFunText::statusGlyphs_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("glyph");
    QTest::newRow("online") << 0 << 0 << 0xE628;
    QTest::newRow("state 1") << 1 << 0 << 0xE625;
    QTest::newRow("state 2") << 2 << 0 << 0xE627;
    QTest::newRow("state 3") << 3 << 0 << 0xE627;
    QTest::newRow("state 4") << 4 << 0 << 0xE626;
    QTest::newRow("state 9") << 9 << 0 << 0xE625;
    QTest::newRow("negative state") << -1 << 0 << 0xE625;
    QTest::newRow("kind 1, state 0") << 0 << 1 << 0xE698;
    QTest::newRow("kind 2, state 0") << 0 << 2 << 0xE699;
    QTest::newRow("kind 7, state 0") << 0 << 7 << 0xF624;
    QTest::newRow("kind 1, state 3") << 3 << 1 << 0xE6A1;
    QTest::newRow("kind 2, state 3") << 3 << 2 << 0xE69E;
    QTest::newRow("kind -1, state 3") << 3 << -1 << 0xE62D;
}

void TestCommonFunText::statusGlyphs()
{
    QFETCH(int, state);
    QFETCH(int, kind);
    QFETCH(int, glyph);
    // The column is an int for the sake of the rows; every code fits into 16 bits, so the result
    // is a single QChar.
    QCOMPARE(CommonFun::getStatusGlyph(state, kind), QString(QChar(ushort(glyph))));
}

void TestCommonFunText::scrambleStaysPrintable()
{
    QString ascii;
    // Covers the 96 codes from the blank to 0x7F, so that index i in the result belongs to code
    // 0x20 + i.
    for (ushort c = 0x20; c <= 0x7F; ++c)
        ascii += QChar(c);
    const QString scrambled = CommonFun::scrambleText(ascii + QStringLiteral("中 \n"));
    QCOMPARE(scrambled.size(), ascii.size() + 3);
    QVERIFY(scrambled != ascii + QStringLiteral("中 \n"));
    for (int i = 0; i < ascii.size(); ++i) {
        // The blank and the characters from ! to / are left as they are. The others must land on a
        // visible character, 0x21 to 0x7E, and 0x7F must therefore be moved as well.
        if (ascii.at(i) == QLatin1Char(' ')
            || (ascii.at(i) > QLatin1Char(' ') && ascii.at(i) < QLatin1Char('0'))) {
            QCOMPARE(scrambled.at(i), ascii.at(i)); // outside the ranges
        } else {
            QVERIFY(scrambled.at(i) > QLatin1Char(' ') && scrambled.at(i) < QChar(0x7F));
        }
    }
    QCOMPARE(scrambled.right(3), QStringLiteral("中 \n"));
    // The same input gives the same output on every call, and what follows a character has no
    // influence on it: the text without its last three characters yields the same beginning.
    QCOMPARE(CommonFun::scrambleText(ascii), scrambled.left(ascii.size())); // fixed
}

void TestCommonFunText::markup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("br");
    QTest::addColumn<QString>("nbsp");
    QTest::addColumn<QString>("paragraphs");
    // Splitting at the line breaks gives "a", "" and "b". The empty line gets a <br/> because an
    // empty paragraph would collapse when shown.
    QTest::newRow("empty line between") << "a\n\nb"
                                        << "a<br/><br/>b"
                                        << "a\n\nb"
                                        << "<p>a</p>\n<p><br/></p>\n<p>b</p>\n";
    QTest::newRow("single spaces stay") << "a b c"
                                        << "a b c"
                                        << "a b c"
                                        << "<p>a b c</p>\n";
    // Blanks are replaced in pairs from the left: three give one pair and a single ordinary blank,
    // four give two pairs. Single blanks stay, so lines can still wrap there.
    QTest::newRow("three spaces") << "a   b"
                                  << "a   b"
                                  << "a&nbsp;&nbsp; b"
                                  << "<p>a   b</p>\n";
    QTest::newRow("four spaces") << "    "
                                 << "    "
                                 << "&nbsp;&nbsp;&nbsp;&nbsp;"
                                 << "<p>    </p>\n";
    // Even an empty text makes one paragraph, as splitting it yields one empty line.
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "<p><br/></p>\n";
    // The text must not pass through a later arg call, which would take its %1 for a place to
    // fill.
    QTest::newRow("percent signs are not placeholders") << "%1 %2"
                                                        << "%1 %2"
                                                        << "%1 %2"
                                                        << "<p>%1 %2</p>\n";
}

void TestCommonFunText::markup()
{
    QFETCH(QString, text);
    QFETCH(QString, br);
    QFETCH(QString, nbsp);
    QFETCH(QString, paragraphs);
    // The three converters change their argument in place, so the copy is set back to the original
    // before each one.
    QString changed = text;
    CommonFun::newlinesToBr(changed);
    QCOMPARE(changed, br);
    changed = text;
    CommonFun::spacesToNbsp(changed);
    QCOMPARE(changed, nbsp);
    changed = text;
    CommonFun::textToParagraphs(changed);
    QCOMPARE(changed, paragraphs);

    QCOMPARE(CommonFun::unescapeHtmlEntities(QStringLiteral("&lt;b&gt; &quot;x&quot; &amp;lt;")),
             QStringLiteral("<b> \"x\" &amp;lt;"));
    // &amp; is deliberately not decoded. If it were, this text would become &lt;, and a second
    // pass would turn it into a tag.
    QCOMPARE(CommonFun::unescapeHtmlEntities(QStringLiteral("&amp;lt;")),
             QStringLiteral("&amp;lt;"));
}

void TestCommonFunText::numbersAndSpeed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("withoutPrefix");
    QTest::newRow("+1-2.3") << "+1-2.3"
                            << "123"
                            << "123";
    // The leading 9 goes together with one 0 after it: 90123 becomes 123.
    QTest::newRow("90-123") << "90-123"
                            << "90123"
                            << "123";
    // A 9 alone is removed too and leaves nothing.
    QTest::newRow("9") << "9"
                       << "9"
                       << "";
    // Just one 0 is taken with the 9, so 900 leaves "0". The colon counts as a separator here.
    QTest::newRow("900") << "9:00"
                         << "900"
                         << "0";
    QTest::newRow("no prefix") << "138-0000"
                               << "1380000"
                               << "1380000";
}

void TestCommonFunText::numbersAndSpeed()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QFETCH(QString, withoutPrefix);
    QCOMPARE(CommonFun::removeNumberSeparators(text), plain);
    QCOMPARE(CommonFun::removeNumberSeparatorsAndPrefix(text), withoutPrefix);

    // No elapsed time means no speed; the empty text avoids a division by zero.
    QCOMPARE(CommonFun::formatSpeed(1000, 0), QString());
    // 3072 / 2 = 1536 bytes a second, shown in the same form as a file size.
    QCOMPARE(CommonFun::formatSpeed(3072, 2), QStringLiteral("1.5KB/s"));
    // The division is done in whole numbers, 100 / 3 = 33, so no fraction of a byte appears.
    QCOMPARE(CommonFun::formatSpeed(100, 3), QStringLiteral("33B/s"));
}

void TestCommonFunText::pinyinInitials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("initials");
    QTest::newRow("ideograph, letter, digit") << QString(QChar(0x4E00)) + "a1"
                                              << "YA1";
    // The code points are offsets 0, 1, 3 and 7 from U+4E00, and at these places the table start
    // YDYQSXMWZS has Y, D, Q and W.
    QTest::newRow("table opening")
        << QString(QChar(0x4E00)) + QChar(0x4E01) + QChar(0x4E03) + QChar(0x4E07) << "YDQW";
    QTest::newRow("common words") << "张三李四"
                                  << "ZSLS";
    // U+9FA6 lies one past the last table entry. It is skipped without a placeholder, as are emoji
    // and punctuation in the next rows, so the result can be shorter than the text.
    QTest::newRow("beyond the table") << QString(QChar(0x9FA6)) + "b"
                                      << "B";
    QTest::newRow("emoji adds nothing") << QString::fromUtf8("\xF0\x9F\x98\x80") + "c"
                                        << "C";
    QTest::newRow("punctuation skipped") << "a-b。c"
                                         << "ABC";
    QTest::newRow("empty") << ""
                           << "";
}

void TestCommonFunText::pinyinInitials()
{
    QFETCH(QString, text);
    QFETCH(QString, initials);
    QCOMPARE(CommonFun::getPinyinInitials(text), initials);
}

void TestCommonFunText::pinyinTableHasOnlyLegalLetters()
{
    const QByteArray table(PinyinInitials::table());
    // One letter for each code point from U+4E00 to U+9FA5: 0x9FA5 - 0x4E00 + 1 = 20902. An entry
    // too many or too few would shift all letters behind it.
    QCOMPARE(table.size(), 20902);
    QVERIFY(table.startsWith("YDYQSXMWZS"));
    for (const char letter : table)
        QVERIFY2(letter >= 'A' && letter <= 'Z' && letter != 'I' && letter != 'V', &letter);
    // The two edges of the lookup: the last valid code point maps to the last entry, and the one
    // just before the range gives 0 and must not read in front of the table.
    QCOMPARE(PinyinInitials::letterOf(QChar(0x9FA5)), table.at(20901));
    QCOMPARE(PinyinInitials::letterOf(QChar(0x4DFF)), char(0));
}

void TestCommonFunText::colourText_data()
{
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("rgb");
    QTest::newRow("theme green") << "#34BB9C"
                                 << "52,187,156";
    QTest::newRow("lower case, no hash") << "ff0080"
                                         << "255,0,128";
    // A pair that is not a hexadecimal number counts as 0 and does not spoil the other two.
    QTest::newRow("not hexadecimal") << "#zz0102"
                                     << "0,1,2";
    QTest::newRow("empty") << ""
                           << "0,0,0";
    // Other lengths: the first two, the two from position 2 and the last two.
    QTest::newRow("three digits") << "#abc"
                                  << "171,12,188";
    // The digits 33 are skipped: red is 11, green 22, and blue is taken from the end, 44, giving
    // 17, 34, 68.
    QTest::newRow("eight digits") << "#11223344"
                                  << "17,34,68";
    // The single digit is both the first and the last pair, and nothing stands at position 2,
    // hence 7, 0, 7.
    QTest::newRow("one digit") << "#7"
                               << "7,0,7";
    QTest::newRow("every hash removed") << "##12#34#56"
                                        << "18,52,86";
}

void TestCommonFunText::colourText()
{
    QFETCH(QString, colour);
    QFETCH(QString, rgb);
    QCOMPARE(CommonFun::hexColorToRgbText(colour), rgb);
}

// The moc output has to be included below because the class with Q_OBJECT is declared in this
// source and not in a header.
TOVANE_TEST_MAIN(TestCommonFunText, QGuiApplication)
#include "tst_commonfun_text.moc"

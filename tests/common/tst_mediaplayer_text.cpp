// The media player's texts: its command line, rotation steps, time texts,
// picture-size lines, and numberAfterDash.
#include "media/cmediaplayer.h"
#include "media/mediaplayertext.h"

#include "testmain.h"

// Each test calls a text function directly and compares with a table, so no player is started.
class TestMediaPlayerText : public QObject
{
    Q_OBJECT

private slots:
    void rotationArguments_data();
    void rotationArguments();
    void playerArguments_data();
    void playerArguments();
    void nextQuarterTurn_data();
    void nextQuarterTurn();
    void timeText_data();
    void timeText();
    void positionText();
    void sizeLine_data();
    void sizeLine();
    void numberAfterDash_data();
    void numberAfterDash();
};

// Turns count modulo 4: -1 equals 3, 4 equals 0 and 5 equals 1. No turn gives an empty list rather
// than a filter that does nothing.
void TestMediaPlayerText::rotationArguments_data()
{
    QTest::addColumn<int>("quarterTurns");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("1: 90") << 1 << QStringList { "-vf", "rotate=1" };
    // A left-right mirror followed by an upside-down flip makes a half turn.
    QTest::newRow("2: 180") << 2 << QStringList { "-vf", "mirror", "-flip" };
    // MPlayer's rotate=0 turns and flips, so the rows ab/cd become ac/bd; -flip then gives bd/ac,
    // which is 270 degrees clockwise.
    QTest::newRow("3: 270") << 3 << QStringList { "-vf", "rotate=0", "-flip" };
    QTest::newRow("-1: 270") << -1 << QStringList { "-vf", "rotate=0", "-flip" };
    QTest::newRow("0: none") << 0 << QStringList {};
    QTest::newRow("4: none") << 4 << QStringList {};
    QTest::newRow("5: 90") << 5 << QStringList { "-vf", "rotate=1" };
}

void TestMediaPlayerText::rotationArguments()
{
    QFETCH(int, quarterTurns);
    QTEST(MediaPlayerText::rotationArguments(quarterTurns), "arguments");
}

void TestMediaPlayerText::playerArguments_data()
{
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<qint64>("windowId");
    QTest::addColumn<int>("quarterTurns");
    QTest::addColumn<bool>("noSound");
    QTest::addColumn<QStringList>("arguments");

    // The space shows that the path stays one list element and needs no quoting.
    const QString file = QStringLiteral("/media/a b.mp4");
    // Window id 0 selects audio, and the quarter turn 1 and the no-sound flag given here leave no
    // trace.
    QTest::newRow("audio") << file << qint64(0) << 1 << true
                           << QStringList { "-slave", "-quiet", "-idle", "-ao", "AO", "--", file };
    // The id is 2^32 + 5; cut to 32 bits it would be printed as 5.
    QTest::newRow("video with sound")
        << file << qint64(4294967301) << 0 << false
        << QStringList { "-slave", "-quiet", "-idle",      "-vo", "VO", "-nokeepaspect",
                         "-zoom",  "-wid",   "4294967301", "--",  file };
    // Fixes the order of the optional parts: -nosound before -wid, and the rotation after it, just
    // before "--".
    QTest::newRow("video without sound, quarter turn 2")
        << file << qint64(62914565) << 2 << true
        << QStringList { "-slave",        "-quiet", "-idle",    "-vo",  "VO",
                         "-nokeepaspect", "-zoom",  "-nosound", "-wid", "62914565",
                         "-vf",           "mirror", "-flip",    "--",   file };
    // After "--" the player reads a name that looks like an option as a file.
    QTest::newRow("file named like an option")
        << QStringLiteral("-dumpstream") << qint64(0) << 0 << false
        << QStringList { "-slave", "-quiet", "-idle", "-ao", "AO", "--", "-dumpstream" };
}

void TestMediaPlayerText::playerArguments()
{
    QFETCH(QString, filePath);
    QFETCH(qint64, windowId);
    QFETCH(int, quarterTurns);
    QFETCH(bool, noSound);
    QTEST(MediaPlayerText::playerArguments(filePath, windowId, quarterTurns, noSound,
                                           QStringLiteral("AO"), QStringLiteral("VO")),
          "arguments");
}

// The rows fit adding one and taking the remainder by 4: 2 gives 3, 7 gives 8 and so 0, and -5
// gives -4 and so 0.
void TestMediaPlayerText::nextQuarterTurn_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");

    QTest::newRow("-5") << -5 << 0;
    QTest::newRow("-1") << -1 << 0;
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("2") << 2 << 3;
    QTest::newRow("3") << 3 << 0;
    QTest::newRow("7") << 7 << 0;
}

void TestMediaPlayerText::nextQuarterTurn()
{
    QFETCH(int, from);
    // The function changes its argument in place, so it works on a copy of the row's value.
    int quarterTurns = from;
    CMediaPlayer::nextQuarterTurn(quarterTurns);
    QTEST(quarterTurns, "to");
}

// Seconds are cut, not rounded: 65432 ms is 65 whole seconds, shown as 01:05, and 59999 ms is
// still 00:59. Negative times show as zero.
void TestMediaPlayerText::timeText_data()
{
    QTest::addColumn<double>("milliseconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("65432") << 65432.0 << "01:05";
    QTest::newRow("0") << 0.0 << "00:00";
    QTest::newRow("negative") << -5000.0 << "00:00";
    QTest::newRow("59999") << 59999.0 << "00:59";
    QTest::newRow("60000") << 60000.0 << "01:00";
    QTest::newRow("9 minutes 9 s") << 549000.0 << "09:09";
    // There is no hours part; 6000 seconds are 100 minutes, and the minutes grow to three digits.
    QTest::newRow("6000000: 100 minutes") << 6000000.0 << "100:00";
}

void TestMediaPlayerText::timeText()
{
    QFETCH(double, milliseconds);
    QTEST(MediaPlayerText::timeText(milliseconds), "text");
}

void TestMediaPlayerText::positionText()
{
    // Position and length are cut separately: 400 ms shows as 00:00 beside a length of 00:01.
    QCOMPARE(MediaPlayerText::positionText(400, 1000), QStringLiteral("00:00/00:01"));
    QCOMPARE(MediaPlayerText::positionText(65432, 6000000), QStringLiteral("01:05/100:00"));
}

// Only the first "x" of a line is considered. If it does not sit in a size, the line is rejected
// even when a proper size follows.
void TestMediaPlayerText::sizeLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("isSize");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");

    QTest::newRow("VO line") << "VO: [direct3d] 1280x720 => 1280x720 Planar YV12" << true << "1280"
                             << "720";
    QTest::newRow("VIDEO line") << "VIDEO:  [H264]  320x240  24bpp" << true << "320"
                                << "240";
    QTest::newRow("size at the end") << "size 640x480" << true << "640"
                                     << "480";
    QTest::newRow("x first") << "x 1280x720" << false << ""
                             << "";
    QTest::newRow("first x without a digit after it") << "1x? then 1280x720" << false << ""
                                                      << "";
    QTest::newRow("first x in a word") << "Exiting 1280x720" << false << ""
                                       << "";
    // The first "x" here belongs to "0x7f86..." and has a digit on either side, so digits next to
    // it are not enough to make a size.
    QTest::newRow("pointer address")
        << "[mov,mp4,m4a,3gp,3g2,mj2 @ 0x7f86e5c8ace0]Protocol name not provided" << false << ""
        << "";
    QTest::newRow("pointer address of digits") << "[h264 @ 0x55555]x 320x240" << false << ""
                                               << "";
    // A complete but very short size at the very end is not accepted, unlike 640x480 above.
    QTest::newRow("x too near the end") << "abc 1x2" << false << ""
                                        << "";
    QTest::newRow("answer") << "ANS_LENGTH=1.00" << false << ""
                            << "";
}

void TestMediaPlayerText::sizeLine()
{
    QFETCH(QString, line);
    // Both start empty, so the rows that are not sizes also check that nothing was written to
    // them.
    QString width;
    QString height;
    QTEST(MediaPlayerText::sizeFromLine(line, &width, &height), "isSize");
    QTEST(width, "width");
    QTEST(height, "height");
}

void TestMediaPlayerText::numberAfterDash_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint64>("number");

    QTest::newRow("after the dash") << "video-42" << quint64(42);
    // The text after the first dash is "12-3", which is no number, so the result is the fallback 1
    // and not 12.
    QTest::newRow("only the first dash") << "a-12-3" << quint64(1);
    QTest::newRow("no dash") << "77" << quint64(77);
    // The text is cut at the quote before the dash is looked for, leaving id-123.
    QTest::newRow("cut at a later quote") << "id-123\"-9\"" << quint64(123);
    // Cutting at a quote in first place would leave nothing and give the fallback 1, so that quote
    // is kept and the result is 5.
    QTest::newRow("quote at index 0 is kept") << "\"-5" << quint64(5);
    QTest::newRow("quote at 0 and later") << "\"x-8\"tail" << quint64(8);
    // Whatever cannot be read as a number gives 1, never 0.
    QTest::newRow("no number") << "name-abc" << quint64(1);
    QTest::newRow("nothing after the dash") << "name-" << quint64(1);
    QTest::newRow("empty") << "" << quint64(1);
    // The largest 64-bit unsigned value; reading it as a signed number would fail.
    QTest::newRow("large") << "n-18446744073709551615" << quint64(18446744073709551615ull);
}

void TestMediaPlayerText::numberAfterDash()
{
    QFETCH(QString, text);
    QTEST(::numberAfterDash(text), "number");
}

TOVANE_TEST_MAIN(TestMediaPlayerText, QCoreApplication)
#include "tst_mediaplayer_text.moc"

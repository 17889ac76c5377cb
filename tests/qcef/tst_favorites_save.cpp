/*
 * Sends the page's save call to a new QFavorDynamicCefView, answers the file dialog it opens, and
 * checks what the dialog proposed and what is on disk afterwards. Most tests go through save(),
 * which runs the whole call before it returns; two call PictureExport directly, for the path rules
 * and for a source that changes during the save. All tests share one scratch folder, which is also
 * the working folder and holds the log. Failed saves are checked against that log as well, by the
 * entries added since the save began.
 */
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "dialogcloser.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"
#include "logsupport/logcapture.h"
#include "qcefview/pictureexport.h"
#include "qcefview/qfavordynamiccefview.h"
#include "testmain.h"
#include "testpaths.h"

#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>

#include <atomic>
#include <thread>

#include <unistd.h>

// The scratch folder lies inside the designed emoticons, a folder the
// program keeps pictures in.
inline QString scratchTemplate()
{
    const QString root = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/designEmotion");
    // QTemporaryDir creates only the last folder of its template, so the parent has to exist
    // first.
    QDir().mkpath(root);
    return root + QStringLiteral("/save-XXXXXX");
}

// "slot_saveImage" of the favourites page: the proposed name and filter, what
// is written for each kind of source, cancel, and a replaced target that
// survives a failed save. The page call goes through the meta-object; the
// dialog is Qt's own and is answered by the test.
class TestFavoritesSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pathsAndSuffixes_data();
    void pathsAndSuffixes();
    void pictureWithChineseNameProposesTranslatedName();
    void sourceKinds_data();
    void sourceKinds();
    void cancelWritesNothing();
    void existingTargetIsReplaced();
    void existingTargetSurvivesFailedSave_data();
    void existingTargetSurvivesFailedSave();
    void writesTheFileItChecked_data();
    void writesTheFileItChecked();

private:
    // What the dialog showed before it was answered. If no dialog came or the target could not be
    // entered, proposed holds a text in angle brackets instead, so checks on the name fail with a
    // readable reason.
    struct Answer
    {
        QString proposed;
        QStringList filters;
        QString caption;
        bool chosen = false;
    };
    // Sends "slot_saveImage" for the address; the dialog picks the target (an
    // empty one cancels), and an overwrite question is answered yes.
    Answer save(const QString &address, const QString &target);
    QString path(const QString &name) const { return m_files.filePath(name); }
    static QString fileUrl(const QString &localPath);
    static QByteArray bytesOf(const QString &localPath);

    // Created with the test object, before initTestCase checks it, and removed with everything in
    // it when the object is destroyed.
    QTemporaryDir m_files { scratchTemplate() };
    QTranslator m_catalogue;
    AppContext m_context;
    LogCapture m_log;
};

namespace {

// A GIF's header with a zero byte in it and bytes no decoder would accept.
const char kGif[] = "GIF89a\x01\x00\x01\x00 not really decoded";

// Replaces what the file held before. True only when it could be opened and took all the bytes; it
// is closed on return, so the next step finds them there.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The 12 pixels of another colour in row 3 tell the picture from a plain fill. The format has no
// alpha channel, and pictures read back are converted to it before they are compared.
QImage sample()
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(QColor(30, 140, 200));
    for (int x = 0; x < 12; ++x)
        image.setPixel(x, 3, qRgb(250, 200, 10));
    return image;
}

} // namespace

void TestFavoritesSave::initTestCase()
{
    QVERIFY(m_files.isValid());
    // The expected caption and the proposed Chinese name come from this catalogue, so the tests
    // cannot go on without it.
    QVERIFY(m_catalogue.load(TestPaths::inBuildTree(TOVANE_ZH_CATALOGUE)));
    QCoreApplication::installTranslator(&m_catalogue);
    m_log.bind(&m_context, path(QStringLiteral("Debug.log")));
    // The dialogs open in the scratch folder, never in the build tree.
    QDir::setCurrent(m_files.path());
}

void TestFavoritesSave::cleanupTestCase()
{
    // The catalogue and the context are members of this object, so both are taken back before it
    // is destroyed.
    QCoreApplication::removeTranslator(&m_catalogue);
    CommonFun::setAppContext(nullptr);
    delete m_log.thread;
    delete m_log.writer;
}

QString TestFavoritesSave::fileUrl(const QString &localPath)
{
    // As the page writes it: "file:///" and the path, percent-encoded.
    return QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(localPath, "/"));
}

QByteArray TestFavoritesSave::bytesOf(const QString &localPath)
{
    QFile file(localPath);
    // A marker instead of empty bytes, so that a missing file is not taken for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The dialog runs its own event loop inside the invoked call, so the closer and the timer must be
// in place before that call. When it returns, the dialog has been answered and the tests look at
// the disk at once.
TestFavoritesSave::Answer TestFavoritesSave::save(const QString &address, const QString &target)
{
    Answer answer;
    DialogCloser closer([&](QFileDialog *dialog) {
        // The dialog gives a full path; only the proposed file name is of interest.
        answer.proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        answer.filters = dialog->nameFilters();
        answer.caption = dialog->windowTitle();
        if (target.isEmpty()) {
            dialog->reject();
            return;
        }
        answer.chosen = DialogCloser::choose(dialog, target);
    });
    // Qt's dialog asks before replacing a file: the user says yes.
    QTimer overwrite;
    // The question appears only after the target was accepted, and it blocks in turn, so a
    // repeating timer looks for it. For a new target no question comes and the ticks do nothing.
    overwrite.setInterval(20);
    connect(&overwrite, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    overwrite.start();
    QFavorDynamicCefView view;
    // The slot is looked up by name and argument types at run time, so a changed signature does
    // not fail the build but gives false here.
    const bool invoked = QMetaObject::invokeMethod(
        &view, "onInvokeMethodNotify", Qt::DirectConnection, Q_ARG(int, 1), Q_ARG(int, 1),
        Q_ARG(QString, QStringLiteral("slot_saveImage")),
        Q_ARG(QVariantList, QVariantList { address }));
    if (!invoked || closer.seen() != 1)
        answer.proposed = QStringLiteral("<no dialog>");
    else if (!target.isEmpty() && !answer.chosen)
        answer.proposed = QStringLiteral("<no name field>");
    return answer;
}

void TestFavoritesSave::pathsAndSuffixes_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("file URL") << "file:///tmp/a%20b.png"
                              << "/tmp/a b.png"
                              << ".png";
    // The suffix keeps its case: .JPG does not become .jpg.
    QTest::newRow("Chinese name") << "file:///tmp/%E5%9B%BE.JPG"
                                  << "/tmp/图.JPG"
                                  << ".JPG";
    QTest::newRow("Chinese name not encoded") << "file:///tmp/图 b.png"
                                              << "/tmp/图 b.png"
                                              << ".png";
    // Neither the dot in the folder v1.2 nor the first one in x.tar.gif counts, only the last.
    QTest::newRow("last dot") << "file:///tmp/v1.2/x.tar.gif"
                              << "/tmp/v1.2/x.tar.gif"
                              << ".gif";
    // Kept as it was: the user confirms the name in the dialog.
    QTest::newRow("no dot") << "file:///tmp/picture"
                            << "/tmp/picture"
                            << "/tmp/picture";
    QTest::newRow("plain path") << "/tmp/p.bmp"
                                << "/tmp/p.bmp"
                                << ".bmp";
}

void TestFavoritesSave::pathsAndSuffixes()
{
    QFETCH(QString, address);
    QFETCH(QString, source);
    QFETCH(QString, suffix);
    QCOMPARE(PictureExport::sourcePath(address), source);
    QCOMPARE(PictureExport::suffixOf(source), suffix);
}

void TestFavoritesSave::pictureWithChineseNameProposesTranslatedName()
{
    const QString source = path(QStringLiteral("图片源.png"));
    QVERIFY(sample().save(source));
    const QString target = path(QStringLiteral("saved-chinese.png"));
    const Answer answer = save(fileUrl(source), target);
    QVERIFY2(fileUrl(source).contains(QLatin1String("%E5%9B%BE")), qPrintable(fileUrl(source)));
    // The digits differ from save to save, so a pattern is matched. Only the suffix is taken over
    // from the source; its name 图片源 is not proposed.
    QVERIFY2(
        QRegularExpression(QStringLiteral("^图片\\d{17}\\.png$")).match(answer.proposed).hasMatch(),
        qPrintable(answer.proposed));
    QCOMPARE(answer.caption, QStringLiteral("另存为"));
    QCOMPARE(answer.filters.value(0), QStringLiteral("PNG (*.png)"));
    QCOMPARE(answer.filters.size(), 3);
    // Images of different formats compare as unequal even when they look the same, hence the
    // conversion.
    QCOMPARE(QImage(target).convertToFormat(QImage::Format_RGB32), sample());
}

void TestFavoritesSave::sourceKinds_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("content"); // empty: the sample picture as JPEG
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected"); // "copy", "refused" or the picture type written
    QTest::addColumn<QString>("firstFilter");
    // The explicit length keeps the zero byte inside the header and drops the literal's closing
    // one. As no decoder accepts these bytes, an equal target can only come from a copy.
    QTest::newRow("GIF copied byte for byte")
        << "anim.gif" << QByteArray(kGif, sizeof(kGif) - 1) << "anim-out.gif"
        << "copy"
        << "GIF (*.gif)";
    // The source decides the filter, the target's name the type written: a .jpg saved under a .png
    // name has to become a real PNG.
    QTest::newRow("JPEG chosen as PNG") << "photo.jpg" << QByteArray() << "photo-out.png"
                                        << "png"
                                        << "JPEG (*.jpg *.jpeg)";
    // No filter for an unknown type: the dialog shows Qt's own. Only
    // pictures are written.
    QTest::newRow("no picture, refused")
        << "notes.txt" << QByteArray("plain words\n") << "notes-out.txt"
        << "refused"
        << "All Files (*)";
    // The filter follows the name, the refusal follows the content.
    QTest::newRow("no picture behind a picture name")
        << "fake.png" << QByteArray("not a png") << "fake-out.png"
        << "refused"
        << "PNG (*.png)";
    // Known by its first bytes: a format no page shows is no picture, though
    // one of Qt's handlers reads it.
    QTest::newRow("XBM behind a picture name")
        << "bits.png"
        << QByteArray("#define b_width 8\n#define b_height 2\n"
                      "static char b_bits[] = {\n 0x00, 0x00 };\n")
        << "bits-out.png"
        << "refused"
        << "PNG (*.png)";
    // Only what the page reaches, by an absolute path.
    QTest::newRow("picture outside the page's reach")
        << "outside:photo.png" << QByteArray() << "outside-out.png"
        << "refused"
        << "PNG (*.png)";
    // The file exists and would open from the working folder, so the refusal has to come from the
    // address not being absolute.
    QTest::newRow("relative path against the working folder")
        << "relative:here.png" << QByteArray() << "relative-out.png"
        << "refused"
        << "PNG (*.png)";
}

void TestFavoritesSave::sourceKinds()
{
    QFETCH(QString, source);
    QFETCH(QByteArray, content);
    QFETCH(QString, target);
    QFETCH(QString, expected);
    QFETCH(QString, firstFilter);
    QTemporaryDir outside; // beside every folder the page reaches
    QString address;
    QString sourcePath = path(source);
    // The prefixes are marks for this test alone and are cut off: "outside:" has 8 characters,
    // "relative:" 9.
    if (source.startsWith(QLatin1String("outside:"))) {
        source = source.mid(8);
        sourcePath = outside.filePath(source);
        address = fileUrl(sourcePath);
    } else if (source.startsWith(QLatin1String("relative:"))) {
        source = source.mid(9);
        sourcePath = path(source); // the working folder is the scratch folder
        address = source;
    } else {
        address = fileUrl(sourcePath);
    }
    // The format is named because the suffix would decide otherwise: photo.png and here.png hold
    // JPEG data here.
    if (content.isEmpty())
        QVERIFY(sample().save(sourcePath, "JPEG"));
    else
        QVERIFY(writeBytes(sourcePath, content));
    const Answer answer = save(address, path(target));
    QCOMPARE(answer.filters.value(0), firstFilter);
    QVERIFY(answer.proposed.endsWith(QFileInfo(source).fileName().mid(
        QFileInfo(source).fileName().lastIndexOf(QLatin1Char('.')))));
    if (expected == QLatin1String("refused")) {
        // A target was picked, so its absence below comes from the refusal and not from a
        // cancelled dialog.
        QVERIFY(answer.chosen);
        QVERIFY(!QFile::exists(path(target)));
    } else if (expected == QLatin1String("copy")) {
        QCOMPARE(bytesOf(path(target)), bytesOf(path(source)));
    } else {
        QImageReader reader(path(target));
        // A JPEG merely renamed to .png would be reported as jpeg here.
        QCOMPARE(QString::fromLatin1(reader.format()), expected);
        // Only the size is compared, since the JPEG source has already lost the exact pixels of
        // the sample.
        QCOMPARE(reader.read().size(), sample().size());
    }
}

void TestFavoritesSave::cancelWritesNothing()
{
    const QString source = path(QStringLiteral("cancel.png"));
    QVERIFY(sample().save(source));
    const QStringList before = QDir(m_files.path()).entryList(QDir::Files);
    const Answer answer = save(fileUrl(source), QString());
    // Shows that a dialog did open; without one an unchanged folder would prove nothing.
    QVERIFY(answer.proposed.endsWith(QLatin1String(".png")));
    QCOMPARE(QDir(m_files.path()).entryList(QDir::Files), before);
}

void TestFavoritesSave::existingTargetIsReplaced()
{
    const QString source = path(QStringLiteral("replacing.png"));
    QVERIFY(sample().save(source));
    const QString target = path(QStringLiteral("existing.png"));
    // These bytes are no picture, so the image read back can only be the new one.
    QVERIFY(writeBytes(target, "old content"));
    save(fileUrl(source), target);
    QCOMPARE(QImage(target).convertToFormat(QImage::Format_RGB32), sample());
}

void TestFavoritesSave::existingTargetSurvivesFailedSave_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("missing picture") << "missing.png";
    QTest::newRow("missing GIF") << "missing.gif";
    QTest::newRow("a folder") << "folder.png";
}

void TestFavoritesSave::existingTargetSurvivesFailedSave()
{
    QFETCH(QString, source);
    if (source == QLatin1String("folder.png"))
        QVERIFY(QDir(m_files.path()).mkpath(source));
    const QString target = path(QStringLiteral("kept.png"));
    QVERIFY(writeBytes(target, "kept content"));
    bool arrived = false;
    // The log is shared with the earlier tests and rows, so only the entries after this count are
    // looked at.
    const int earlier = m_log.entriesUpToNow(&arrived).size();
    save(fileUrl(path(source)), target);
    QCOMPARE(bytesOf(target), QByteArray("kept content"));
    // Nothing left beside it either.
    QCOMPARE(QDir(m_files.path()).entryList({ QStringLiteral("kept.png*") }, QDir::Files),
             QStringList { QStringLiteral("kept.png") });
    QStringList warnings;
    for (const LogFileText::Entry &entry : m_log.entriesUpToNow(&arrived).mid(earlier)) {
        if (entry.level == QLatin1String("WARN"))
            warnings << entry.message;
    }
    QVERIFY(arrived);
    // Exactly one warning per failed save, naming the target without its folder.
    QCOMPARE(warnings, QStringList { QStringLiteral("picture not saved to kept.png") });
}

void TestFavoritesSave::writesTheFileItChecked_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("GIF, copied") << ".gif";
    QTest::newRow("PNG, converted") << ".png";
}

// While the save runs, another thread swaps the source again and again
// between a picture of the page's reach and a link to a picture outside it:
// what is written is always the picture that was checked, never the other.
void TestFavoritesSave::writesTheFileItChecked()
{
    QFETCH(QString, suffix);
    QTemporaryDir outside;
    const QString inside = path(QStringLiteral("kept") + suffix);
    const QString secret = outside.filePath(QStringLiteral("secret") + suffix);
    const bool gif = suffix == QLatin1String(".gif");
    const QByteArray gifBytes(kGif, sizeof(kGif) - 1);
    QImage other = sample();
    other.fill(Qt::red);
    QVERIFY(gif ? writeBytes(inside, gifBytes) : sample().save(inside));
    // Both files pass as the same kind of picture, so their contents must differ: the outside one
    // has SECRET appended or is all red.
    QVERIFY(gif ? writeBytes(secret, gifBytes + "SECRET") : other.save(secret));
    const QString source = path(QStringLiteral("swapped") + suffix);
    const QByteArray sourceName = QFile::encodeName(source);
    // Each new source is prepared under this name and then renamed over the old one. A rename
    // replaces its target in one step, so the save never finds the source missing.
    const QByteArray staged = QFile::encodeName(path(QStringLiteral("staged")));
    QVERIFY(QFile::copy(inside, source));

    std::atomic<bool> stop { false };
    std::thread swapper([&] {
        for (bool toLink = true; !stop; toLink = !toLink) {
            ::unlink(staged.constData());
            // The picture goes in as a hard link, which is an ordinary file to whoever opens it;
            // only the outside one is a symbolic link.
            const bool made = toLink
                ? ::symlink(QFile::encodeName(secret).constData(), staged.constData()) == 0
                : ::link(QFile::encodeName(inside).constData(), staged.constData()) == 0;
            if (made)
                ::rename(staged.constData(), sourceName.constData());
        }
    });
    const QStringList reach { QFileInfo(m_files.path()).canonicalFilePath() };
    // Collected instead of checked in the loop: a failing QVERIFY returns at once, and destroying
    // a thread that was not joined ends the whole program.
    QStringList leaked;
    for (int attempt = 0; attempt < 60; ++attempt) {
        const QString target = path(QStringLiteral("out%1").arg(attempt) + suffix);
        // A refusal is a valid result whenever the save meets the link, so only targets that were
        // written are compared.
        if (!PictureExport::writePicture(source, target, suffix, reach))
            continue;
        const bool same = gif ? bytesOf(target) == gifBytes
                              : QImage(target).convertToFormat(QImage::Format_RGB32) == sample();
        if (!same)
            leaked << QFileInfo(target).fileName();
    }
    stop = true;
    swapper.join();
    QVERIFY2(leaked.isEmpty(), qPrintable(leaked.join(QLatin1Char(' '))));
    // The link is refused, the picture itself written.
    QFile::remove(source);
    QVERIFY(QFile::link(secret, source));
    QVERIFY(!PictureExport::writePicture(source, path(QStringLiteral("link") + suffix), suffix,
                                         reach));
    // The loop would also pass if every save were refused; this shows that a picture within the
    // same reach is written.
    QVERIFY(PictureExport::writePicture(inside, path(QStringLiteral("plain") + suffix), suffix,
                                        reach));
}

// The file dialog and the message box are widgets, which need a QApplication.
TOVANE_TEST_MAIN(TestFavoritesSave, QApplication)

#include "tst_favorites_save.moc"

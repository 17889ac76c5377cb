/*
 * Checks how CommonFun builds the picture folders of the logged-in user and how it saves a
 * designed head picture. Both work from the shared UserSettingData record, which init points at a
 * new case folder before each test; single tests then empty or change one field to reach a special
 * case. The folder tests compare the returned text, while the saving tests put pictures down
 * first, save one more and then list the folder to see what was replaced, kept or wrongly touched.
 */
#include "core/commonfun.h"
#include "settings/usersettingdata.h"
#include "testmain.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>

using DirOperation = QString (*)(const QString &);
// Test data columns keep their values in a QVariant, so this function-pointer type has to be
// declared as a metatype before addColumn can take it.
Q_DECLARE_METATYPE(DirOperation)

namespace {

// The expected paths below spell this out as "u1", so a change here needs those texts changed as
// well.
const QString kPictureUserId = QStringLiteral("u1");

// Every file and folder below the directory, relative to it, sorted.
QStringList treeOf(const QString &dir)
{
    QStringList entries;
    // Hidden entries are listed too, so a leftover file whose name starts with a dot would show up
    // in a comparison. A folder that does not exist gives an empty list.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(dir).relativeFilePath(it.next());
    // QDirIterator promises no order, and the tests compare whole lists.
    entries.sort();
    return entries;
}

// A failed QVERIFY returns only from this helper: the test is marked as failed, but its caller
// carries on with the next line.
void writePicture(const QString &path, const QColor &colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(image.save(path));
}

// Red, where the pictures already on disk are blue, so one pixel tells which of them a file holds.
// The 2 to 1 shape differs from the target sizes, so a kept aspect ratio would be noticed.
QPixmap designedPicture()
{
    QPixmap pixmap(40, 20);
    pixmap.fill(Qt::red);
    return pixmap;
}

} // namespace

// The logged-in user's picture folders and the saving of a designed head
// picture, with a case folder as the message-file root.
class TestPictureDirs : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void folders_data();
    void folders();
    void namesFromOutsideStayInside_data();
    void namesFromOutsideStayInside();
    void saveReplacesTheOtherSuffixes();
    void savedPictureHasTheTargetSize();
    void hostileIdsStayInTheFolder_data();
    void hostileIdsStayInTheFolder();
    void failedSaveKeepsThePictures();
    void withoutMessageRootUsesTheUserFilesRoot();
    void beforeLoginNothingAnswersOrIsWritten();

private:
    QString m_root;
    // Ends with a slash, so file names are appended to it directly.
    QString m_headDir;
};

// The record is one instance for the whole run. All four fields are set again here, because
// otherwise an id emptied by one test, or a relative user folder set by another, would reach the
// next test.
void TestPictureDirs::init()
{
    m_root = TestSupport::makeCaseDir(QTest::currentTestFunction());
    UserSettingData *settings = UserSettingData::instance();
    settings->strMsgFilePath = m_root;
    settings->strUserId = kPictureUserId;
    settings->strUserDir = m_root + QLatin1Char('/') + kPictureUserId;
    settings->strDesignHeadImageDir = settings->strUserDir + QLatin1String("/designHeadImage/");
    m_headDir = settings->strDesignHeadImageDir;
}

void TestPictureDirs::folders_data()
{
    // Each row pairs an absolute getter with its relative twin and gives the folder word that both
    // must put behind the user's folder.
    QTest::addColumn<DirOperation>("absolute");
    QTest::addColumn<DirOperation>("relative");
    QTest::addColumn<QString>("word");

    QTest::newRow("Ding") << &CommonFun::getDingMsgPicDir << &CommonFun::getDingMsgPicRelDir
                          << "/picDingMsg/";
    QTest::newRow("urgent") << &CommonFun::getDuuMsgPicDir << &CommonFun::getDuuMsgPicRelDir
                            << "/picDuuMsg/";
    QTest::newRow("colleague circle")
        << &CommonFun::getDynamicPicDir << &CommonFun::getDynamicPicRelDir << "/dynamic/";
    QTest::newRow("favorites") << &CommonFun::getFavoritePicDir << &CommonFun::getFavoritePicRelDir
                               << "/picFavorite/";
}

void TestPictureDirs::folders()
{
    QFETCH(DirOperation, absolute);
    QFETCH(DirOperation, relative);
    QFETCH(QString, word);

    const QString userDir = QFileInfo(m_root).absoluteFilePath() + "/u1";
    QCOMPARE(absolute(QString()), userDir + word);
    QCOMPARE(absolute("2024"), userDir + word + "2024/");
    QCOMPARE(relative(QString()), "../u1" + word);
    QCOMPARE(relative("2024"), "../u1" + word + "2024/");
    // Both forms name one folder: the pages lie one folder below the root.
    const QString pages = m_root + "/pages";
    // cleanPath resolves ".." in the text alone, so neither folder has to exist:
    // root/pages/../u1/dynamic/2024/ becomes root/u1/dynamic/2024, the same as the cleaned
    // absolute form.
    QCOMPARE(QDir::cleanPath(pages + '/' + relative("2024")), QDir::cleanPath(absolute("2024")));
    // A relative root is made absolute.
    UserSettingData::instance()->strUserDir = QStringLiteral("rel/u1");
    QCOMPARE(absolute(QString()), QDir::current().absoluteFilePath("rel/u1") + word);
    // Asking for a folder must not make it, so the case folder is still empty after all these
    // calls.
    QCOMPARE(treeOf(m_root), QStringList());
}

void TestPictureDirs::namesFromOutsideStayInside_data()
{
    // The second column is the one folder name that the first must become. Each separator turns
    // into an underscore, so "/etc" gives "_etc", and a bare ".." gives "__".
    QTest::addColumn<QString>("subDir");
    QTest::addColumn<QString>("part");

    QTest::newRow("parent") << "../x"
                            << ".._x";
    QTest::newRow("dot dot") << ".."
                             << "__";
    QTest::newRow("nested") << "a/b"
                            << "a_b";
    QTest::newRow("absolute") << "/etc"
                              << "_etc";
    QTest::newRow("ordinary name unchanged") << "202401 pics"
                                             << "202401 pics";
}

void TestPictureDirs::namesFromOutsideStayInside()
{
    QFETCH(QString, subDir);
    QFETCH(QString, part);
    const QString userDir = QFileInfo(m_root).absoluteFilePath() + "/u1";
    const QString dir = CommonFun::getFavoritePicDir(subDir);
    QCOMPARE(dir, userDir + "/picFavorite/" + part + "/");
    // Cleaning resolves any ".." that was left in the path. With its closing slash, the prefix
    // demands a place below picFavorite, not picFavorite itself.
    QVERIFY(QDir::cleanPath(dir).startsWith(userDir + "/picFavorite/"));
    QCOMPARE(CommonFun::getDuuMsgPicRelDir(subDir), "../u1/picDuuMsg/" + part + "/");

    // The user's folder name itself goes through the same guard, as it does
    // for strUserDir.
    UserSettingData::instance()->strUserId = QStringLiteral("../other");
    // The relative form takes the user's part from strUserId: strUserDir still ends in "u1" here
    // and does not show in the result. The leading "../" is the getter's own, and ".._other" is
    // the changed id.
    QCOMPARE(CommonFun::getDingMsgPicRelDir(QString()), QString("../.._other/picDingMsg/"));
}

// Saving as PNG must remove the .jpg and .jpeg pictures of the same base name and leave the .bmp.
// "ab.jpg" would be lost if names were matched by their beginning alone, and "b.jpg" if the whole
// folder were cleared.
void TestPictureDirs::saveReplacesTheOtherSuffixes()
{
    writePicture(m_headDir + "a.jpg", Qt::blue);
    writePicture(m_headDir + "a.png", Qt::blue);
    writePicture(m_headDir + "a.jpeg", Qt::blue);
    writePicture(m_headDir + "a.bmp", Qt::blue);
    writePicture(m_headDir + "ab.jpg", Qt::blue);
    writePicture(m_headDir + "b.jpg", Qt::blue);

    const QString path
        = CommonFun::saveDesignHeadImage("a@b.c", designedPicture(), QSize(16, 16), "png");
    QCOMPARE(path, m_headDir + "a.png");
    QCOMPARE(treeOf(m_headDir), QStringList({ "a.bmp", "a.png", "ab.jpg", "b.jpg" }));
    // The earlier a.png was blue; a red pixel shows that it was really written over.
    QCOMPARE(QImage(path).pixelColor(0, 0), QColor(Qt::red));

    // The ".jpg" and ".png" case the other way round.
    const QString jpg
        = CommonFun::saveDesignHeadImage("a", designedPicture(), QSize(16, 16), "jpg");
    // An id without a domain is used whole. This time the a.png saved just before has to give way
    // to a.jpg.
    QCOMPARE(jpg, m_headDir + "a.jpg");
    QCOMPARE(treeOf(m_headDir), QStringList({ "a.bmp", "a.jpg", "ab.jpg", "b.jpg" }));
}

// The size is read back from the file, as the call returns nothing but the path.
void TestPictureDirs::savedPictureHasTheTargetSize()
{
    // The aspect ratio is not kept: 40x20 becomes 30x45.
    const QString path = CommonFun::saveDesignHeadImage("user7@tovane.test", designedPicture(),
                                                        QSize(30, 45), "png");
    QCOMPARE(QFileInfo(path).fileName(), QString("user7.png"));
    QCOMPARE(QImage(path).size(), QSize(30, 45));
}

void TestPictureDirs::hostileIdsStayInTheFolder_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("parent folders") << "../../evil@x.test"
                                    << ".._.._evil.png";
    QTest::newRow("separator") << "a/b"
                               << "a_b.png";
    QTest::newRow("dot dot before the domain") << "..@x"
                                               << "...png";
}

void TestPictureDirs::hostileIdsStayInTheFolder()
{
    // Taken as a path from u1/designHeadImage, "../../evil" would end at "evil" in the root, and
    // the removal of other suffixes would then take evil.jpg with it.
    QFETCH(QString, id);
    QFETCH(QString, fileName);
    // A sibling of the unsafe name outside the folder must survive.
    writePicture(m_root + "/evil.jpg", Qt::blue);
    // Nothing has made the head-picture folder in this test, so the save has to create it. That is
    // why "u1" and "u1/designHeadImage" appear in the tree below.
    const QString path = CommonFun::saveDesignHeadImage(id, designedPicture(), QSize(8, 8), "png");
    QCOMPARE(path, m_headDir + fileName);
    QCOMPARE(
        treeOf(m_root),
        QStringList({ "evil.jpg", "u1", "u1/designHeadImage", "u1/designHeadImage/" + fileName }));
}

void TestPictureDirs::failedSaveKeepsThePictures()
{
    writePicture(m_headDir + "a.jpg", Qt::blue);
    // A folder stands where the picture belongs: the save fails, also as root.
    QVERIFY(QDir().mkpath(m_headDir + "a.png"));
    const QString path
        = CommonFun::saveDesignHeadImage("a@b.c", designedPicture(), QSize(8, 8), "png");
    QCOMPARE(path, QString());
    QCOMPARE(treeOf(m_headDir), QStringList({ "a.jpg", "a.png" }));
    QVERIFY(QFileInfo(m_headDir + "a.png").isDir());
}

void TestPictureDirs::withoutMessageRootUsesTheUserFilesRoot()
{
    // Only the root is emptied. strDesignHeadImageDir still names the case folder, yet the picture
    // is expected under the user files root, so the saving must go by the root.
    UserSettingData::instance()->strMsgFilePath.clear();
    const QString path
        = CommonFun::saveDesignHeadImage("a@b.c", designedPicture(), QSize(8, 8), "png");
    const QString expected = CommonFun::getUserFilesRootDir() + "/u1/designHeadImage/a.png";
    QCOMPARE(path, expected);
    QVERIFY(QFileInfo(expected).isFile());
    // This picture lies under the user files root and not in the case folder, so the test clears
    // it away itself.
    QVERIFY(QFile::remove(expected));
}

void TestPictureDirs::beforeLoginNothingAnswersOrIsWritten()
{
    // An empty user id stands for the time before login. The folder fields stay filled, so the
    // missing id alone must make the getters and the save answer with an empty string.
    UserSettingData::instance()->strUserId.clear();
    for (DirOperation operation :
         { &CommonFun::getDingMsgPicDir, &CommonFun::getDingMsgPicRelDir,
           &CommonFun::getDuuMsgPicDir, &CommonFun::getDuuMsgPicRelDir,
           &CommonFun::getDynamicPicDir, &CommonFun::getDynamicPicRelDir,
           &CommonFun::getFavoritePicDir, &CommonFun::getFavoritePicRelDir }) {
        QCOMPARE(operation(QString()), QString());
        QCOMPARE(operation("sub"), QString());
    }
    QCOMPARE(CommonFun::saveDesignHeadImage("a@b.c", designedPicture(), QSize(8, 8), "png"),
             QString());
    QCOMPARE(treeOf(m_root), QStringList());
}

// QPixmap needs a QGuiApplication; a plain QCoreApplication would not do for the designed picture.
TOVANE_TEST_MAIN(TestPictureDirs, QGuiApplication)
#include "tst_picture_dirs.moc"

// The picture option editor against the object store of the service
// stand-in: the 10 MiB limit, the upload and the object id it leaves, the
// upload order's fields and task key, the progress bar, failed uploads and
// re-uploads, the signals, the picture dialog and the folder it remembers,
// the add button's presses and glyph colours, the placeholder, a language
// change, and hostile files.
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/displayclock.h"
#include "dialogcloser.h"
#include "fakeobjectstore.h"
#include "form/voteimgaddbtn.h"
#include "httptestkit.h"
#include "records/account/loginuserinfo.h"
#include "records/messages/httpresponsedata.h"
#include "records/messages/httptransferrequest.h"
#include "settings/usersettingdata.h"
#include "shared/voteskin.h"
#include "testmain.h"
#include "voteformkit.h"
#include "votetestkit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QTranslator>

using namespace VoteFormKit;

namespace {

// Date and time fill every part down to the milliseconds, so the task key built from this moment
// ends in the 17 digits 20260310143525123 that uploadOrder() checks. init() freezes the display
// clock here. That lets progress() work out the key of a running upload from outside; with a
// running clock the two keys would differ.
const QDateTime kEditorNow(QDate(2026, 3, 10), QTime(14, 35, 25, 123));

// One call of slot_httpProgress() in a progress row: sent is the byte count reported, and ownKey
// chooses between the editor's own task key and one that belongs to no upload of the editor.
struct Report
{
    bool ownKey;
    qint64 sent;
};

// Samples the middle pixel of the thumbnail, (20, 20) for a 40 x 40 picture. A label without a
// picture gives an invalid colour, so isValid() on the result also answers whether a thumbnail is
// shown at all.
QColor thumbnailColour(const VoteImgUpLoad *editor)
{
    const QPixmap picture = part<QLabel>(editor, "label_3")->pixmap(Qt::ReturnByValue);
    if (picture.isNull())
        return QColor();
    const QImage image = picture.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// The editor's own labels of the progress row (its add button has a "label" too).
QLabel *rowLabel(const VoteImgUpLoad *editor, const char *name)
{
    return part<QLabel>(part(editor, "widget_5"), name);
}

// The glyph's colour exists only as text in the label's style sheet, so the tests look for the
// skin's colour string in it instead of comparing pixels.
QString glyphStyle(const VoteImgAddBtn *button)
{
    return part(button, "label")->styleSheet();
}

} // namespace

// QTest stores the column values in QVariant, which needs this registration for addColumn() and
// QFETCH to compile with a list of Report. It has to stand at global scope and after Report is
// defined.
Q_DECLARE_METATYPE(QList<Report>)

class TestVotePictureEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void sizeLimit_data();
    void sizeLimit();
    void uploadOrder();
    void progress_data();
    void progress();
    void failedUpload();
    void failedReUpload();
    void pictureDialog();
    void addButtonPresses();
    void glyphColours();
    void optionNumber();
    void languageChange();
    void hostileFiles_data();
    void hostileFiles();

private:
    QString centreHost() const { return QUrl(getUrlCenterImUploadFile()).host(); }
    QString uploadPath() const { return QUrl(getUrlCenterImUploadFile()).path(); }
    QList<FakeRequest> tickets()
    {
        // Reads the service's log of first-step requests. init() clears that log before each test
        // and each data row, so the sizes compared below count from zero.
        return m_environment.service().requests(centreHost(), uploadPath());
    }
    // Starts an upload and waits for its end.
    void uploadAndWait(VoteImgUpLoad *editor, const QString &path)
    {
        // The spy is made before the upload starts, so an early end is not missed and signals from
        // text typed earlier are not counted. The signal also comes after a failed upload, so
        // callers check the outcome themselves.
        QSignalSpy ended(editor, &VoteImgUpLoad::signal_textChange);
        editor->uploadPicture(path);
        WAIT_VERIFY(ended.count() == 1);
    }
    // The first step of every upload answers 500 from now on.
    void failUploads()
    {
        // The reply already registered for this host and path is removed first, so that the 500 is
        // what answers. The change lasts until the replies are cleared around the next test.
        m_environment.service().removeReply(centreHost(), uploadPath());
        m_environment.service().setReply(centreHost(), uploadPath(), FakeReply().setStatus(500));
    }
    // Only builds a path in this test's own temporary folder; creating the file is left to the
    // caller.
    QString file(const QString &name) const { return m_files->filePath(name); }

    HttpTestKit::Environment m_environment;
    std::unique_ptr<VoteTestKit::Bed> m_bed;
    std::unique_ptr<QTemporaryDir> m_storeDir;
    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<FakeObjectStore> m_store;
    // Lent to the context by plain pointer. As the last member it is destroyed before
    // m_environment, so cleanupTestCase() must take the pointer back first.
    LoginUserInfo m_account;
};

void TestVotePictureEditor::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_environment.setEnvironmentType(2);
    if (!m_environment.context()->getLoginUserInfo())
        m_environment.context()->setLoginUserInfo(&m_account);
    // Set on whichever account the context ends up with, its own or the lent one, because
    // uploadOrder() expects "me" as the user id of the request.
    m_environment.context()->getLoginUserInfo()->userId = QStringLiteral("me");
}

void TestVotePictureEditor::init()
{
    DisplayClock::setFixedNow(kEditorNow);
    m_bed.reset(new VoteTestKit::Bed(m_environment.context()));
    // Replies are cleared before the store is installed at the end of init(); clearing afterwards
    // could take away what the store registers.
    m_environment.service().clearReplies();
    m_environment.service().clearLog();
    // The folders are replaced here and not in cleanup(). By then cleanup() has already destroyed
    // the previous store, so no store is left working on a deleted folder.
    m_storeDir.reset(new QTemporaryDir);
    m_files.reset(new QTemporaryDir);
    m_store.reset(new FakeObjectStore(m_storeDir->path(), centreHost()));
    m_store->install(&m_environment.service());
}

void TestVotePictureEditor::cleanup()
{
    // Replies still running would report to a store and a bed that are about to be destroyed, so
    // the teardown waits for them first. The short wait after it lets the event loop deliver what
    // the last reply left queued.
    WAIT_VERIFY(HttpTestKit::liveReplies() == 0);
    QTest::qWait(20);
    m_environment.service().clearReplies();
    m_store.reset();
    m_bed.reset();
    DisplayClock::useSystemTime();
}

void TestVotePictureEditor::cleanupTestCase()
{
    // Only the lent account is withdrawn; an account the context already had stays in place.
    if (m_environment.context()->getLoginUserInfo() == &m_account)
        m_environment.context()->setLoginUserInfo(nullptr);
}

void TestVotePictureEditor::sizeLimit_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("refused");
    // 10 MiB is 10 * 1024 * 1024 = 10485760 bytes. The limit itself is already refused, so
    // 10485759 is the largest size that uploads, and the two rows pin the comparison from both
    // sides.
    QTest::newRow("10 MiB") << qint64(10485760) << true;
    QTest::newRow("one byte less") << qint64(10485759) << false;
}

void TestVotePictureEditor::sizeLimit()
{
    QFETCH(qint64, bytes);
    QFETCH(bool, refused);
    const QString path = writeSizedPicture(file(QStringLiteral("big.png")), bytes);
    VoteImgUpLoad editor;
    QSignalSpy began(&editor, &VoteImgUpLoad::signal_imgBeginUpLoad);
    QSignalSpy ended(&editor, &VoteImgUpLoad::signal_textChange);
    editor.uploadPicture(path);
    // The refusal is decided inside uploadPicture(), so its message can be checked straight after
    // the call without running the event loop.
    if (refused) {
        QVERIFY(visibleInForm(&editor, "widget_5"));
        QVERIFY(rowLabel(&editor, "label")->isVisibleTo(&editor));
        QCOMPARE(rowLabel(&editor, "label")->text(), VoteImgUpLoad::tr("imgcannotoversix"));
        QVERIFY(!visibleInForm(&editor, "widget_6"));
        QVERIFY(!visibleInForm(&editor, "labFail"));
        // The add button is as it was.
        QVERIFY(visibleInForm(&editor, "widget_7")
                && part(&editor, "widget_7")->findChild<QLabel *>("label")->isVisibleTo(&editor));
        QCOMPARE(began.count(), 0);
        // A request or signal sent by mistake would need the event loop to show up, so the loop
        // runs for 100 ms before the empty log and the zero count are trusted as proof.
        QTest::qWait(100);
        QVERIFY(tickets().isEmpty());
        QCOMPARE(ended.count(), 0);
        QVERIFY(editor.isPictureEmpty());
        return;
    }
    // The start is signalled within uploadPicture() itself, while the end can only come once the
    // event loop runs. That gap is what makes the uploading state with widget_6 visible here.
    QCOMPARE(began.count(), 1);
    QCOMPARE(ended.count(), 0);
    QVERIFY(visibleInForm(&editor, "widget_6"));
    WAIT_VERIFY(ended.count() == 1);
    QCOMPARE(began.count(), 1);
    QVERIFY(!editor.isPictureEmpty());
    QVERIFY(m_store->hasObject(editor.objectId()));
    // Comparing the hashes proves that the stored bytes are those of the file. Both sides are
    // lowered because hex digits may differ in case.
    QCOMPARE(m_store->objectSha1(editor.objectId()).toLower(), CommonFun::fileSha1(path).toLower());
    QVERIFY(!visibleInForm(&editor, "widget_5"));
    QVERIFY(part(&editor, "label_2")->isVisibleTo(&editor));
}

void TestVotePictureEditor::uploadOrder()
{
    const QString path = writePicture(file(QStringLiteral("order.png")));
    // The key is 32 upper-case hex digits followed by 17 decimal ones, 49 characters in all. The
    // first part is the MD5 of the path's UTF-8 bytes and not of the file's contents, so two
    // uploads of the same path differ only by their time.
    const QString key = VoteImgUpLoad::taskKeyOf(path, kEditorNow);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}[0-9]{17}$")).match(key).hasMatch());
    QCOMPARE(
        key.left(32),
        QString::fromLatin1(
            QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5).toHex().toUpper()));
    // Read as 20260310 for the date, 143525 for the time and 123 for the milliseconds of
    // kEditorNow.
    QCOMPARE(key.mid(32), QStringLiteral("20260310143525123"));

    const HttpTransferRequest request = VoteImgUpLoad::uploadRequest(path, key);
    QCOMPARE(request.type, 1);
    QCOMPARE(request.url, getUrlCenterImUploadFile());
    QCOMPARE(request.localPath, path);
    QCOMPARE(request.fileName, QStringLiteral("order.png"));
    QCOMPARE(request.fileSha1, CommonFun::fileSha1(path));
    // The size travels as decimal text, not as a number, and is compared in that form again with
    // the body the service receives.
    QCOMPARE(request.fileSize, QString::number(QFileInfo(path).size()));
    QCOMPARE(request.orderValue1, 0);
    QCOMPARE(request.transferId, key);
    QCOMPARE(request.userId, QStringLiteral("me"));

    // The order as the service gets it.
    VoteImgUpLoad editor;
    uploadAndWait(&editor, path);
    QCOMPARE(tickets().size(), 1);
    // The body is form encoded, so QUrlQuery can take it apart like the query of a URL.
    const QUrlQuery fields(QString::fromUtf8(tickets()[0].body));
    QCOMPARE(fields.queryItemValue(QStringLiteral("fileSize")), request.fileSize);
    QVERIFY(m_store->hasObject(editor.objectId()));
}

void TestVotePictureEditor::progress_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QList<Report>>("reports");
    QTest::addColumn<int>("value");
    // Each row gives the reports in order and the slider value afterwards: 500 of 1000 bytes is 50
    // percent. A report under a foreign key leaves 0, and 300 after 600 leaves 60 because the bar
    // does not run backwards. 5000 of 1000 would be 500 percent and is held at 100, and 0 of 0
    // counts as 100, where a plain division would divide by zero.
    QTest::newRow("half") << qint64(1000) << QList<Report> { { true, 500 } } << 50;
    QTest::newRow("another task key") << qint64(1000) << QList<Report> { { false, 900 } } << 0;
    QTest::newRow("a lower value")
        << qint64(1000) << QList<Report> { { true, 600 }, { true, 300 } } << 60;
    QTest::newRow("above the size") << qint64(1000) << QList<Report> { { true, 5000 } } << 100;
    QTest::newRow("0-byte picture") << qint64(0) << QList<Report> { { true, 0 } } << 100;
}

void TestVotePictureEditor::progress()
{
    QFETCH(qint64, size);
    QFETCH(QList<Report>, reports);
    QFETCH(int, value);
    const QString path = writeSizedPicture(file(QStringLiteral("sized.png")), size);
    VoteImgUpLoad editor;
    QSignalSpy ended(&editor, &VoteImgUpLoad::signal_textChange);
    editor.uploadPicture(path);
    // Reported before the event loop runs, so the transfer's own reports
    // come after.
    const QString key = VoteImgUpLoad::taskKeyOf(path, kEditorNow);
    // Appending a digit makes a key of 50 characters, which cannot equal the editor's 49. The
    // slider is read right after the loop, before the transfer can add reports of its own.
    for (const Report &report : reports)
        editor.slot_httpProgress(report.ownKey ? key : key + QLatin1Char('0'), report.sent, size);
    QCOMPARE(part<QSlider>(&editor, "horizontalSlider")->value(), value);
    // Waiting for the end keeps the transfer from outliving the local editor.
    WAIT_VERIFY(ended.count() == 1);
}

void TestVotePictureEditor::failedUpload()
{
    failUploads();
    const QString path = writePicture(file(QStringLiteral("first.png")));
    VoteImgUpLoad editor;
    uploadAndWait(&editor, path);
    QVERIFY(editor.isPictureEmpty());
    QVERIFY(visibleInForm(&editor, "widget_5"));
    QVERIFY(visibleInForm(&editor, "labFail"));
    // The failure text is put together from two translated pieces, so both have to be looked up in
    // the editor's own translation context.
    QCOMPARE(rowLabel(&editor, "labFail")->text(),
             VoteImgUpLoad::tr("pic") + VoteImgUpLoad::tr("uploadFail"));
    QVERIFY(!rowLabel(&editor, "label")->isVisibleTo(&editor));
    QVERIFY(!visibleInForm(&editor, "widget_6"));
    QVERIFY(part(&editor, "label_2")->isVisibleTo(&editor));
    // The thumbnail of the chosen picture stays after a failed first upload, although the option
    // has no object id.
    QVERIFY(thumbnailColour(&editor).isValid());
    // A failed upload is no longer under way: text makes the option complete.
    typeOption(&editor, QStringLiteral("Rice"));
    QVERIFY(editor.isComplete());
}

void TestVotePictureEditor::failedReUpload()
{
    // The kit's picture is expected to be near (200, 60, 40), the second is (30, 60, 220). They
    // are 170 apart in red and 180 in blue, so a tolerance of 8 cannot mistake one for the other.
    const QString first = writePicture(file(QStringLiteral("red.png")), QSize(40, 40));
    QImage blue(40, 40, QImage::Format_RGB32);
    blue.fill(QColor(30, 60, 220));
    const QString second = file(QStringLiteral("blue.png"));
    QVERIFY(blue.save(second));

    VoteImgUpLoad editor;
    uploadAndWait(&editor, first);
    const QString objectId = editor.objectId();
    QVERIFY(!objectId.isEmpty());
    QVERIFY(VoteTestKit::near(thumbnailColour(&editor), QColor(200, 60, 40), 8));

    // Switched to failure only after the first upload has left its object id; the point is that
    // the second attempt must not overwrite it.
    failUploads();
    uploadAndWait(&editor, second);
    QCOMPARE(editor.objectId(), objectId);
    // The thumbnail shows the picture the option still carries.
    QVERIFY(VoteTestKit::near(thumbnailColour(&editor), QColor(200, 60, 40), 8));
    QVERIFY(part(&editor, "label_2")->isVisibleTo(&editor));
    QVERIFY(visibleInForm(&editor, "labFail"));
    QCOMPARE(tickets().size(), 2);
}

void TestVotePictureEditor::pictureDialog()
{
    QDir(m_files->path()).mkpath(QStringLiteral("chosen"));
    const QString picture = writePicture(file(QStringLiteral("chosen/pick.png")));
    VoteImgUpLoad editor;
    QSignalSpy ended(&editor, &VoteImgUpLoad::signal_textChange);
    QString firstFolder, title, filter;
    // The chooser must exist before slot_uploadPic(), because it acts on the dialog while that
    // call is still running. It is held by pointer so that it can be destroyed before the second
    // dialog, which would otherwise find two helpers answering it.
    auto chooser = std::make_unique<DialogCloser>([&](QFileDialog *dialog) {
        firstFolder = dialog->directory().absolutePath();
        title = dialog->windowTitle();
        filter = dialog->nameFilters().value(0);
        DialogCloser::choose(dialog, picture);
    });
    editor.slot_uploadPic();
    QCOMPARE(chooser->seen(), 1);
    chooser.reset();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // canonicalPath() is empty for a missing folder, so the comparison is made only where the
    // documents folder exists. It also resolves links, which could make the same folder look
    // different.
    if (QFileInfo::exists(documents))
        QCOMPARE(QDir(firstFolder).canonicalPath(), QDir(documents).canonicalPath());
    QCOMPARE(title, VoteImgUpLoad::tr("selectpic"));
    QCOMPARE(filter, VoteImgUpLoad::tr("picfiles"));
    WAIT_VERIFY(ended.count() == 1);
    const QString objectId = editor.objectId();
    QVERIFY(!objectId.isEmpty());
    const QString ini = UserSettingData::instance()->strNewConfigIni;
    // The folder is read back from the configuration file under the key exactly as spelled here.
    // It is polled because the value need not be there when the upload ends.
    WAIT_VERIFY(
        CommonFun::readConfigValue(ini, QStringLiteral("/defaulOpenPath/addPictruePath"), QString())
            .toString()
        == QFileInfo(picture).absolutePath());

    // The next dialog opens there; cancelling it changes nothing.
    QString secondFolder;
    DialogCloser canceller([&](QFileDialog *dialog) {
        secondFolder = dialog->directory().absolutePath();
        dialog->reject();
    });
    editor.slot_uploadPic();
    QCOMPARE(canceller.seen(), 1);
    QCOMPARE(secondFolder, QFileInfo(picture).absolutePath());
    // Gives a wrongly started upload time to reach the log. The counts that follow are totals
    // since the start of the test, so 1 means the first upload alone.
    QTest::qWait(50);
    QCOMPARE(editor.objectId(), objectId);
    QCOMPARE(tickets().size(), 1);
    QCOMPARE(ended.count(), 1);
    QVERIFY(!visibleInForm(&editor, "widget_5"));
    QVERIFY(part(&editor, "label_2")->isVisibleTo(&editor));
}

void TestVotePictureEditor::addButtonPresses()
{
    VoteImgAddBtn button;
    QSignalSpy asked(&button, &VoteImgAddBtn::signal_imgAdd);
    // The button passes through three states: with the glyph a press asks for a picture, with only
    // a thumbnail it is ignored, and after showReUpload() it asks again. The count therefore goes
    // 1, 1, 2.
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(25, 25));
    QCOMPARE(asked.count(), 1);
    // Uploading: thumbnail only.
    button.setPicture(writePicture(file(QStringLiteral("t.png"))));
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(25, 25));
    QCOMPARE(asked.count(), 1);
    button.showReUpload();
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(25, 40));
    QCOMPARE(asked.count(), 2);

    // In the editor, presses during an upload open nothing.
    VoteImgUpLoad editor;
    // Nothing runs the event loop between this call and the press, so the upload is certainly
    // still under way when the button is pressed.
    editor.uploadPicture(writePicture(file(QStringLiteral("u.png"))));
    DialogCloser closer([](QFileDialog *dialog) { dialog->reject(); });
    QTest::mousePress(part(&editor, "widget_7"), Qt::LeftButton, Qt::NoModifier, QPoint(25, 25));
    // A dialog opened late would appear during this wait and be rejected by the closer, so it
    // would be counted instead of blocking the test.
    QTest::qWait(60);
    QCOMPARE(closer.seen(), 0);
    WAIT_VERIFY(!editor.isPictureEmpty());
}

void TestVotePictureEditor::glyphColours()
{
    VoteImgAddBtn button;
    const VoteSkin skin = VoteSkin::current();
    QVERIFY(glyphStyle(&button).contains(skin.greyIconColour));
    // Enter and leave are sent by hand, so the result does not depend on where the real mouse
    // pointer is. The expected colour runs grey, theme on enter, grey on leave, theme on press,
    // grey on leave.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&button, &enter);
    QVERIFY(glyphStyle(&button).contains(skin.themeColour));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    QVERIFY(glyphStyle(&button).contains(skin.greyIconColour));
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(25, 25));
    QVERIFY(glyphStyle(&button).contains(skin.themeColour));
    QApplication::sendEvent(&button, &leave);
    QVERIFY(glyphStyle(&button).contains(skin.greyIconColour));
    QCOMPARE(part<QLabel>(&button, "label")->text(), QString(QChar(0xE691)));
    // Behind a thumbnail the glyph keeps its colour.
    button.setPicture(writePicture(file(QStringLiteral("g.png"))));
    QApplication::sendEvent(&button, &enter);
    QVERIFY(glyphStyle(&button).contains(skin.greyIconColour));
}

void TestVotePictureEditor::optionNumber()
{
    VoteImgUpLoad editor;
    editor.setOptionNumber(3);
    QCOMPARE(placeholder(&editor), VoteImgUpLoad::tr("forceVoteChoice") + QStringLiteral("3"));
    QVERIFY(!deleteShown(&editor));
    editor.setDeleteVisible(true);
    QVERIFY(deleteShown(&editor));
    QSignalSpy deleted(&editor, &VoteImgUpLoad::signal_delete);
    // Emitted directly from the inner text field, which checks that the editor passes the request
    // on without having to hit the delete button.
    emit optionEdit(&editor)->signal_delete();
    QCOMPARE(deleted.count(), 1);
    editor.setDeleteVisible(false);
    QVERIFY(!deleteShown(&editor));
}

void TestVotePictureEditor::languageChange()
{
    VoteImgAddBtn glyph;
    VoteImgAddBtn thumbnail;
    thumbnail.setPicture(writePicture(file(QStringLiteral("l.png"))));
    thumbnail.showReUpload();
    VoteImgUpLoad editor;
    // Before the translator is installed the caption carries a leading space; the Chinese caption
    // expected further down has none.
    QCOMPARE(part<QLabel>(&thumbnail, "label_2")->text(),
             QLatin1Char(' ') + VoteImgAddBtn::tr("forceVoteReUpLoad"));

    QTranslator translator;
    // The path is relative, so the test has to run from the folder that holds Resources.
    QVERIFY(translator.load(QStringLiteral("Resources/Language/IM_zh_CN.qm")));
    QCoreApplication::installTranslator(&translator);
    // The application posts the language change to every widget.
    QCoreApplication::sendPostedEvents();
    // A second round handles events that widgets post while the first is being delivered.
    QCoreApplication::sendPostedEvents();
    const QString caption = part<QLabel>(&thumbnail, "label_2")->text();
    const QString refused = rowLabel(&editor, "label")->text();
    const QString failed = rowLabel(&editor, "labFail")->text();
    // The texts were copied beforehand because removing the translator changes them back. The
    // comparisons come afterwards because a failing QCOMPARE leaves the function and would skip
    // this removal.
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::sendPostedEvents();

    QCOMPARE(caption, QStringLiteral("重新上传"));
    QCOMPARE(refused, QStringLiteral("图片不能超过10M"));
    QCOMPARE(failed, QStringLiteral("图片上传失败"));
    // Translating again must not reset a button's state: the glyph stays a glyph, and the
    // thumbnail keeps its picture and its caption.
    QVERIFY(part(&glyph, "label")->isVisibleTo(&glyph));
    QVERIFY(!part(&thumbnail, "label")->isVisibleTo(&thumbnail));
    QVERIFY(!part<QLabel>(&thumbnail, "label_3")->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(part(&thumbnail, "label_2")->isVisibleTo(&thumbnail));
}

void TestVotePictureEditor::hostileFiles_data()
{
    // The kind is one of four words with a special setup, "jpeg", "text", "folder" or "removed";
    // anything else is used as the file name itself.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("uploads");
    QTest::newRow("quotes in the name") << "a\"b'c.png" << true;
    QTest::newRow("a newline in the name") << "a\nb.png" << true;
    QTest::newRow("Chinese name") << "图片 一.png" << true;
    // The extension does not have to match the contents: JPEG data under a .png name uploads,
    // while plain text under the same extension does not.
    QTest::newRow("a JPEG named .png") << "jpeg" << true;
    QTest::newRow("not a picture, named .png") << "text" << false;
    QTest::newRow("a folder") << "folder" << false;
    QTest::newRow("removed before the upload") << "removed" << false;
}

void TestVotePictureEditor::hostileFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, uploads);
    QString path;
    if (kind == QLatin1String("text")) {
        path = file(QStringLiteral("notes.png"));
        QFile text(path);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("just some words, no picture at all\n");
    } else if (kind == QLatin1String("folder")) {
        path = file(QStringLiteral("pictures.png"));
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("removed")) {
        path = writePicture(file(QStringLiteral("gone.png")));
        QVERIFY(QFile::remove(path));
    } else if (kind == QLatin1String("jpeg")) {
        path = writePicture(file(QStringLiteral("photo.png")), QSize(40, 30), "JPEG");
    } else {
        path = writePicture(file(kind));
        // Makes sure the file system accepted the odd name; otherwise the row would really be
        // testing a missing file.
        QVERIFY(QFileInfo::exists(path));
    }
    // Taken after the setup and before the upload, so any difference later comes from the editor.
    const QStringList before
        = QDir(m_files->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    VoteImgUpLoad editor;
    typeOption(&editor, QStringLiteral("Rice"));
    uploadAndWait(&editor, path);
    QCOMPARE(!editor.isPictureEmpty(), uploads);
    // Holds for both outcomes: the text typed above is enough, and a picture that failed does not
    // keep the option incomplete.
    QVERIFY(editor.isComplete());
    // The user's folder is left as it was: nothing renamed, copied or removed.
    QCOMPARE(QDir(m_files->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    if (uploads) {
        QCOMPARE(m_store->objectSha1(editor.objectId()).toLower(),
                 CommonFun::fileSha1(path).toLower());
    } else {
        QVERIFY(visibleInForm(&editor, "labFail"));
        // These files are turned down locally, before the first request, and yet the end of the
        // upload is signalled as for any other.
        QVERIFY(tickets().isEmpty());
    }
}

TOVANE_TEST_MAIN(TestVotePictureEditor, QApplication)
#include "tst_vote_picture_editor.moc"

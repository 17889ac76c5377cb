// The enterprise registration form: its lists from the province and trade
// files, the live checks of name and short name, the agreement gate, the
// form it posts (the password decrypted with the test's own key pair), every
// kind of answer, the success page and the new login it asks for.
#include "enterpriseregister.h"

#include "clineeditex.h"
#include "comboboxex.h"
#include "ciconbuttonex.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/rsapublickeyfortests.h"
#include "enterpriseagreement.h"
#include "fakereply.h"
#include "httptestkit.h"
#include "notices/loadingmaskwidget.h"
#include "notices/usertipwidget.h"
#include "pushbuttonex.h"
#include "records/account/sysuidata.h"
#include "rsasupport/opensslkeys.h"
#include "testmain.h"

#include <QAbstractItemModel>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>

using namespace HttpTestKit;

namespace {

// First row of the form's lists. It stands for "nothing chosen", so a list with no usable data
// holds this row alone, and row 0 adds no field to the posted form.
const QString kPlaceholder = QStringLiteral("请选择");
// The inner space and the ampersand would break a form body sent raw, and the inner space must
// survive the trimming of the ends. cleanupTestCase() also searches the log for this text.
const QString kPassword = QStringLiteral("Secret 9&x");

// Row numbers in the tests count from the placeholder at 0: 甲省 is row 1 with cities at rows 1 and
// 2, 乙省 is row 2 with one city.
const QString kTwoProvinces = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Provinces>"
    "<Province Name=\"甲省\"><City Name=\"甲一\"/><City Name=\"甲二\"/></Province>"
    "<Province Name=\"乙省\"><City Name=\"乙一\"/></Province></Provinces>");
// Rows 1 to 3 after the placeholder, so trade 3 in submitFields_data() is 教育.
const QString kThreeTrades = QStringLiteral(
    "<?xml version=\"1.0\"?><Trades><Trade Name=\"软件\"/><Trade Name=\"制造\"/>"
    "<Trade Name=\"教育\"/></Trades>");

// Host and path come from the same endpoint the test expects the form to post to. Together they
// key both the prepared reply and the request log of the fake service, so a changed endpoint needs
// no change here.
QString registerHost()
{
    return QUrl(getUrlCenterCompanyCompanyRegister()).host();
}

QString registerPath()
{
    return QUrl(getUrlCenterCompanyCompanyRegister()).path();
}

// Writes the form's two list files into the working folder; a null text
// leaves that file out.
void writeLists(const QString &provinces, const QString &trades)
{
    // The path is relative, so the files land in whatever folder is current; init() sets that
    // folder first. The form fills its lists while it is constructed, so a call after construction
    // would come too late.
    QDir().mkpath(QStringLiteral("Resources/BaseConfig"));
    const std::pair<QString, QString> files[] = {
        { QStringLiteral("Resources/BaseConfig/ProvinceWeath.xml"), provinces },
        { QStringLiteral("Resources/BaseConfig/Trades.xml"), trades },
    };
    for (const auto &[path, text] : files) {
        // init() has already written the default lists into this folder. Without the removal a
        // null text would leave the default file in place and the "missing" row would test
        // nothing.
        QFile::remove(path);
        // Null and empty differ here: QString() skips the file, while an empty but non-null text
        // would still create an empty one.
        if (text.isNull())
            continue;
        QFile file(path);
        // A failing QVERIFY returns from this helper only. The test is marked as failed, but its
        // caller goes on.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
}

// Finds a widget by object name at any depth. A missing name ends the whole run through qFatal, so
// callers may use the result without a null check.
template<typename T> T *child(QWidget *form, const char *name)
{
    T *found = form->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

QStringList rows(ComboboxEx *combo)
{
    // The placeholder is included, so an unfilled list gives one text and not an empty list.
    QStringList texts;
    for (int row = 0; row < combo->count(); ++row)
        texts << combo->itemText(row);
    return texts;
}

bool dropEnabled(ComboboxEx *combo)
{
    // The drop button is a widget of its own inside the combo box, so its state is checked beside
    // that of the combo box. The button is used without a null check and must exist under this
    // name.
    return combo->findChild<CIconButtonEx *>(QStringLiteral("dropButton"))->isEnabled();
}

// As a user's click on a row of the open list.
void choose(ComboboxEx *combo, int row)
{
    // The row is made current in the view before the slot runs. The popup is never opened and the
    // slot is called directly, so this also works on a disabled list, as when submitFields()
    // chooses city row 0 with no province.
    const QModelIndex index = combo->model()->index(row, 0);
    combo->view()->setCurrentIndex(index);
    combo->slot_clicked(index);
}

void type(EnterpriseRegister *form, const char *field, const QString &text)
{
    // insert() obeys the validator and the length limit of the edit, which setText() would not do
    // in full, and the text arrives as one change rather than key by key. An empty text leaves
    // just the clear(), which is no change at all if the field was already empty.
    QLineEdit *edit = child<CLineEditEx>(form, field)->lineEdit();
    edit->clear();
    edit->insert(text);
}

// The state label's picture: "tick", "blue tick", "cross", or "" when hidden.
QString statePicture(QLabel *state)
{
    // isHidden() looks at the label's own flag, not at whether its parents are on screen, so the
    // answer does not depend on the form being shown.
    if (state->isHidden())
        return QString();
    // The file names can be tested in any order: the plain tick's name does not occur within the
    // blue one, because "_blue" stands there before ".png".
    const QString sheet = state->styleSheet();
    if (sheet.contains(QLatin1String("keim_btn_point_cancel_focus.png")))
        return QStringLiteral("cross");
    if (sheet.contains(QLatin1String("keim_dialog_icon_sucess_blue.png")))
        return QStringLiteral("blue tick");
    if (sheet.contains(QLatin1String("keim_dialog_icon_sucess.png")))
        return QStringLiteral("tick");
    // An unexpected picture is returned with its whole style sheet, so the failed comparison
    // prints what was really set.
    return QStringLiteral("?") + sheet;
}

// A hidden label counts as no text, even if an old message is still stored in it. The null string
// compares equal to the "" used in the data rows.
QString shownText(QLabel *label)
{
    return label->isHidden() ? QString() : label->text();
}

// Counts visible top-level windows only; one that is closed or hidden but not yet deleted is left
// out.
template<typename T> QList<T *> windowsOf()
{
    QList<T *> found;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *typed = qobject_cast<T *>(window); typed && typed->isVisible())
            found << typed;
    }
    return found;
}

void answerAgreement(bool agree)
{
    const QList<EnterpriseAgreement *> open = windowsOf<EnterpriseAgreement>();
    // Guards the first() calls below, which must not run on an empty list, and proves that a click
    // opened one agreement and not two.
    QCOMPARE(open.size(), 1);
    if (agree)
        open.first()->slot_agreement();
    else
        open.first()->slot_return();
}

// A list of pairs keeps the order and any repeated names, which a map would lose; submitFields()
// checks the order of the fields.
QList<QPair<QString, QString>> formFields(const QByteArray &body)
{
    QList<QPair<QString, QString>> fields;
    for (const QByteArray &pair : body.split('&')) {
        // Only the first equals sign separates name from value, so any padding signs at the end of
        // a Base64 value stay in the value.
        const int equals = pair.indexOf('=');
        // Percent decoding leaves a plus sign as it is. That keeps Base64 text whole, and it means
        // a space has to be sent as %20 to compare equal.
        fields << qMakePair(QString::fromUtf8(pair.left(equals)),
                            QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(equals + 1))));
    }
    return fields;
}

// Lets the browser of links be a test object.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Addresses in the order they were opened, so a test can see a wrong address as well as a
    // second one.
    QList<QUrl> opened;
public slots:
    // Has to be a slot, because QDesktopServices calls its handler by method name.
    void open(const QUrl &url) { opened << url; }
};

} // namespace

// Qt Test runs init() and cleanup() around each data row, so every row starts with default lists,
// no prepared replies and an empty request log. The fake service, the key pair and the log file
// last for the whole run. Tests whose form may close itself, or that need the agreement, create it
// on the heap and register it in m_forms; the others keep it on the stack.
class TestRegisterForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void lists_data();
    void lists();
    void cityFollowsProvince();
    void nameCheck_data();
    void nameCheck();
    void shortNameCheck_data();
    void shortNameCheck();
    void widthLimits();
    void agreementGate_data();
    void agreementGate();
    void submitChecks_data();
    void submitChecks();
    void submitFields_data();
    void submitFields();
    void results_data();
    void results();
    void successPage();
    void closingOnTheFormPageAsksNothing();
    void administrationLink();
    void tickBySkin_data();
    void tickBySkin();
    void unencryptablePasswordSendsNothing();

private:
    // A shown form over the two-province and three-trade lists, with
    // valid name, short name and password, agreed.
    EnterpriseRegister *readyForm();
    // Opens the agreement from the form and answers it. The form hides while the agreement is open
    // and must be back when the answer returns, both without waiting for events.
    void agreeOn(EnterpriseRegister *form, bool agree);

    Environment m_environment;
    // Written to during all tests and read once at the end, in cleanupTestCase().
    QString m_logPath;
    // The public half is what the form encrypts with; the private file lets submitFields() decrypt
    // what was sent.
    TestKeyPair m_keys;
    QString m_startDir;
    // Guarded pointers, because a form may delete itself on closing. The entry then turns null and
    // the delete in cleanup() does nothing.
    QList<QPointer<EnterpriseRegister>> m_forms;
};

void TestRegisterForm::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_logPath = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    startLog(m_environment.context(), m_logPath);
    // A pair made for this run, so the test holds the private key that matches what the form uses.
    m_keys = OpenSslKeys::makeRsaPair(TestSupport::makeCaseDir(QStringLiteral("keys")),
                                      QStringLiteral("register"), 1024, &error);
    QVERIFY2(!m_keys.publicPem.isEmpty(), qPrintable(error));
    // Replaces the public key for the whole process. A test that sets another one has to put this
    // one back, or later passwords could not be decrypted with m_keys.
    RsaPublicKeyForTests::set(m_keys.publicPem);
    m_startDir = QDir::currentPath();
}

void TestRegisterForm::init()
{
    // Must come before writeLists(), whose paths are relative to the current folder.
    QVERIFY(QDir::setCurrent(TestSupport::makeCaseDir(QStringLiteral("form"))));
    writeLists(kTwoProvinces, kThreeTrades);
    // Replies and requests of the row before would otherwise leak into this one, and the exact
    // counts of 0 or 1 request would fail.
    m_environment.service().clearReplies();
    m_environment.service().clearLog();
}

void TestRegisterForm::cleanup()
{
    // Runs after failed tests too, when tips and agreements may still be open. They are dismissed
    // before the forms they came from are deleted.
    for (UserTipWidget *tip : windowsOf<UserTipWidget>())
        tip->slot_btnAffirmClicked();
    for (EnterpriseAgreement *agreement : windowsOf<EnterpriseAgreement>())
        agreement->close();
    for (const QPointer<EnterpriseRegister> &form : qAsConst(m_forms))
        delete form.data();
    m_forms.clear();
    // Closing may need the event loop, so this waits. An application-modal window left over would
    // block the mouse clicks of the next test.
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    QDir::setCurrent(m_startDir);
}

void TestRegisterForm::cleanupTestCase()
{
    // Done once at the end, so the search covers what every test logged. Looking for the trimmed
    // password also finds it where the surrounding spaces were logged with it.
    const QStringList lines = finishLog(m_logPath);
    for (const QString &line : lines)
        QVERIFY2(!line.contains(kPassword), qPrintable(line));
}

void TestRegisterForm::agreeOn(EnterpriseRegister *form, bool agree)
{
    QTest::mouseClick(child<QPushButton>(form, "btnAgreement"), Qt::LeftButton);
    QVERIFY(form->isHidden());
    answerAgreement(agree);
    QVERIFY(form->isVisible());
}

EnterpriseRegister *TestRegisterForm::readyForm()
{
    // On the heap because closing the form deletes it; a form on the stack would then be destroyed
    // twice.
    auto *form = new EnterpriseRegister;
    m_forms << form;
    form->show();
    type(form, "enterpriseNameLineEdit", QStringLiteral("示例科技有限公司"));
    type(form, "enterpriseForShortLineEdit", QStringLiteral("demo01"));
    // Two spaces before and one after. The service must receive the password without them, and
    // signal_loginAgain must carry it that way too.
    type(form, "passwordLineEdit", QStringLiteral("  ") + kPassword + QStringLiteral(" "));
    // Comes last, since the answer to the agreement is what opens the register button, and only if
    // the name is already valid. Typing the name afterwards would leave the button closed.
    agreeOn(form, true);
    return form;
}

void TestRegisterForm::lists_data()
{
    QTest::addColumn<QString>("provinces");
    QTest::addColumn<QString>("trades");
    QTest::addColumn<QStringList>("provinceRows");
    QTest::addColumn<bool>("provinceEnabled");
    QTest::addColumn<QStringList>("tradeRows");
    QTest::addColumn<bool>("tradeEnabled");

    // What a list shows when its file gives nothing usable; it is then disabled as well.
    const QStringList none { kPlaceholder };
    QTest::newRow("missing") << QString() << QString() << none << false << none << false;
    // One text lacks its closing tags and the other closes the wrong element. Both contain a
    // readable name before the error, and that name must not appear.
    QTest::newRow("malformed") << "<Provinces><Province Name=\"a\">"
                               << "<Trades><Trade Name=\"x\"></Trades>" << none << false << none
                               << false;
    // The two lists differ here: a province with an empty or absent name still gets a blank row,
    // so the list has three rows and is enabled, while nameless trades are dropped and the list
    // stays disabled.
    QTest::newRow("empty names")
        << "<P><Province Name=\"\"><City Name=\"\"/></Province><Province/></P>"
        << "<T><Trade Name=\"\"/><Trade/></T>" << QStringList { kPlaceholder, "", "" } << true
        << none << false;
    // Repeated provinces are both kept as rows. The nameless trade between two good ones is
    // skipped without ending the list.
    QTest::newRow("duplicate province")
        << "<P><Province Name=\"甲\"><City Name=\"1\"/></Province>"
           "<Province Name=\"甲\"><City Name=\"2\"/></Province></P>"
        << "<T><Trade Name=\"软件\"/><Trade Name=\"\"/><Trade Name=\"制造\"/></T>"
        << QStringList { kPlaceholder, "甲", "甲" } << true
        << QStringList { kPlaceholder, "软件", "制造" } << true;
    // Names are plain text: entities are decoded, and nothing is treated as a path or as markup.
    // The root element's name does not matter, and loose text and comments are passed over.
    QTest::newRow("names with dots, slashes and quotes")
        << "<P><Province Name=\"../etc\"/><Province Name=\"a/b\"/>"
           "<Province Name=\"&quot;q&quot; 'x' &lt;b&gt;\"/></P>"
        << "<T>text<!-- note --><Trade Name=\"..\"/></T>"
        << QStringList { kPlaceholder, "../etc", "a/b", "\"q\" 'x' <b>" } << true
        << QStringList { kPlaceholder, ".." } << true;
    // 1,048,576 characters of three UTF-8 bytes each, so the file is about 3 MB.
    const QString longName(1024 * 1024, QChar(0x5927));
    QTest::newRow("1 MB name") << "<P><Province Name=\"" + longName + "\"/></P>" << QString()
                               << QStringList { kPlaceholder, longName } << true << none << false;
    QString many = QStringLiteral("<P>");
    QStringList manyRows { kPlaceholder };
    for (int i = 0; i < 2000; ++i) {
        // arg() replaces both %1 marks with the same number, so province 省7 has the city 市7.
        many += QStringLiteral("<Province Name=\"省%1\"><City Name=\"市%1\"/></Province>").arg(i);
        manyRows << QStringLiteral("省%1").arg(i);
    }
    many += QStringLiteral("</P>");
    QTest::newRow("2,000 provinces") << many << QString() << manyRows << true << none << false;
}

void TestRegisterForm::lists()
{
    QFETCH(QString, provinces);
    QFETCH(QString, trades);
    QFETCH(QStringList, provinceRows);
    QFETCH(bool, provinceEnabled);
    QFETCH(QStringList, tradeRows);
    QFETCH(bool, tradeEnabled);
    // Overwrites the lists from init() before the form below reads them.
    writeLists(provinces, trades);
    EnterpriseRegister form;
    auto *province = child<ComboboxEx>(&form, "enterpriseProvinceComboBox");
    auto *city = child<ComboboxEx>(&form, "enterpriseCityComboBox");
    auto *trade = child<ComboboxEx>(&form, "enterpriseTradesComboBox");
    QCOMPARE(rows(province), provinceRows);
    QCOMPARE(province->isEnabled(), provinceEnabled);
    QCOMPARE(dropEnabled(province), provinceEnabled);
    // The city waits for a province either way.
    QCOMPARE(rows(city), QStringList { kPlaceholder });
    QVERIFY(!city->isEnabled());
    QVERIFY(!dropEnabled(city));
    QCOMPARE(rows(trade), tradeRows);
    QCOMPARE(trade->isEnabled(), tradeEnabled);
    // The scale list is built into the form, so it has the same eight rows whatever the two files
    // hold. The extra parentheses keep the commas within the braces from splitting the macro's
    // arguments.
    QCOMPARE(rows(child<ComboboxEx>(&form, "enterpriseScaleComboBox")),
             (QStringList { kPlaceholder, "少于50人", "50~150人", "150~500人", "500~1000人",
                            "1000~5000人", "5000~10000人", "10000以上" }));
}

void TestRegisterForm::cityFollowsProvince()
{
    // Gives 甲 at rows 1 and 3 and a province without cities at row 2.
    writeLists(QStringLiteral("<P><Province Name=\"甲\"><City Name=\"1\"/></Province>"
                              "<Province Name=\"空\"/>"
                              "<Province Name=\"甲\"><City Name=\"2\"/><City Name=\"3\"/></Province>"
                              "</P>"),
               kThreeTrades);
    EnterpriseRegister form;
    auto *province = child<ComboboxEx>(&form, "enterpriseProvinceComboBox");
    auto *city = child<ComboboxEx>(&form, "enterpriseCityComboBox");

    // Both rows of a repeated name show the later one's cities.
    for (int row : { 1, 3 }) {
        choose(province, row);
        QCOMPARE(rows(city), (QStringList { kPlaceholder, "2", "3" }));
        QCOMPARE(city->currentIndex(), 0);
        QVERIFY(city->isEnabled());
        QVERIFY(dropEnabled(city));
    }
    // A city is chosen first, so that moving to the province without cities has a choice to throw
    // away.
    choose(city, 2);
    choose(province, 2);
    QCOMPARE(rows(city), QStringList { kPlaceholder });
    QVERIFY(!city->isEnabled());
    QVERIFY(!dropEnabled(city));

    // The same reset by the other way, going back to the placeholder. The current row must return
    // to 0, or a city would stay chosen with no province.
    choose(province, 1);
    choose(city, 1);
    choose(province, 0);
    QCOMPARE(rows(city), QStringList { kPlaceholder });
    QCOMPARE(city->currentIndex(), 0);
    QVERIFY(!city->isEnabled());
    QVERIFY(!dropEnabled(city));
}

void TestRegisterForm::nameCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("tipShown");
    QTest::addColumn<QString>("state");
    // The one message for every rejected name. Each such row also expects the normal tip to be
    // hidden and a cross to be shown.
    const QString rule = QStringLiteral("enterpriseNameFormRule\"_\"、\"-\"、()、（）form");
    QTest::newRow("empty") << "" << "" << true << "";
    // Names of one to three characters are merely unfinished while typing: no error and no tick.
    // Their length is reported on sending, as submitChecks_data() shows.
    QTest::newRow("one character") << "企" << "" << true << "";
    QTest::newRow("three characters") << "企业名" << "" << true << "";
    QTest::newRow("four characters") << "企业名称" << "" << true << "tick";
    QTest::newRow("letters, digits and the allowed marks") << "ab-c_d(1)（2）" << "" << true
                                                           << "tick";
    QTest::newRow("full-width comma") << "企业，名称" << rule << false << "cross";
    QTest::newRow("at sign") << "abcd@ef" << rule << false << "cross";
    QTest::newRow("ellipsis") << "企业……名称" << rule << false << "cross";
    QTest::newRow("ascii punctuation") << "abcd!" << rule << false << "cross";
    // Spaces alone are rejected, although spaces around a valid name are accepted in the next row.
    QTest::newRow("only spaces") << "   " << rule << false << "cross";
    QTest::newRow("spaces around") << "  企业名称  " << "" << true << "tick";
    // The wide range stays as the service has it: kana pass, and so does a
    // character beyond the plane, through its two halves.
    QTest::newRow("kana") << "テスト会社" << "" << true << "tick";
    QTest::newRow("beyond the plane") << "企业\U0001F600名" << "" << true << "tick";
}

void TestRegisterForm::nameCheck()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(bool, tipShown);
    QFETCH(QString, state);
    EnterpriseRegister form;
    form.show();
    // A valid name first puts the tick up, so each row proves a change of state. It also makes the
    // "empty" row a real change, since clearing an empty field would signal nothing.
    type(&form, "enterpriseNameLineEdit", QStringLiteral("企业名称"));
    type(&form, "enterpriseNameLineEdit", text);
    QCOMPARE(shownText(child<QLabel>(&form, "lblEnterpriseNameErrTip")), error);
    QCOMPARE(!child<QLabel>(&form, "lblEnterpriseNameTip")->isHidden(), tipShown);
    QCOMPARE(statePicture(child<QLabel>(&form, "lblEnterpriseNameState")), state);
    // Typing never opens the register button.
    QVERIFY(!child<PushButtonEx>(&form, "btnRegister")->isEnabled());
}

void TestRegisterForm::shortNameCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("tipShown");
    QTest::addColumn<QString>("state");
    QTest::newRow("empty") << "" << "" << true << "";
    // Below the minimum of two letters, so as quiet as a short name of the enterprise: the tip
    // stays and no picture appears.
    QTest::newRow("one letter") << "a" << "" << true << "";
    QTest::newRow("two letters") << "ab" << "" << true << "tick";
    QTest::newRow("letters and digits") << "Ab12" << "" << true << "tick";
    QTest::newRow("hyphen") << "a-b" << "enterpriseForShortRule" << false << "cross";
    QTest::newRow("Chinese") << "中文" << "enterpriseForShortRule" << false << "cross";
    QTest::newRow("only spaces") << "  " << "enterpriseForShortRule" << false << "cross";
}

void TestRegisterForm::shortNameCheck()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(bool, tipShown);
    QFETCH(QString, state);
    EnterpriseRegister form;
    form.show();
    // The field starts in error here, so rows without an error prove that the message and the
    // cross are taken away again.
    type(&form, "enterpriseForShortLineEdit", QStringLiteral("x-y"));
    type(&form, "enterpriseForShortLineEdit", text);
    QCOMPARE(shownText(child<QLabel>(&form, "lblEnterpriseForShortErrTip")), error);
    QCOMPARE(!child<QLabel>(&form, "lblEnterpriseForShortTip")->isHidden(), tipShown);
    QCOMPARE(statePicture(child<QLabel>(&form, "lblEnterpriseForShortState")), state);
}

void TestRegisterForm::widthLimits()
{
    EnterpriseRegister form;
    form.show();
    // The limit is 50 columns and a Chinese character takes two: 30 characters are cut to 25,
    // while 60 letters are cut to 50. Text that is too long is shortened, not refused.
    type(&form, "enterpriseNameLineEdit", QString(30, QChar(0x4E2D)));
    QCOMPARE(child<CLineEditEx>(&form, "enterpriseNameLineEdit")->text(), QString(25, QChar(0x4E2D)));
    type(&form, "enterpriseNameLineEdit", QString(60, QLatin1Char('a')));
    QCOMPARE(child<CLineEditEx>(&form, "enterpriseNameLineEdit")->text().size(), 50);
    // The short name holds 11 letters, so the last four of these 15 are cut off.
    type(&form, "enterpriseForShortLineEdit", QStringLiteral("abcdefghijklmno"));
    QCOMPARE(child<CLineEditEx>(&form, "enterpriseForShortLineEdit")->text(),
             QStringLiteral("abcdefghijk"));
}

void TestRegisterForm::agreementGate_data()
{
    QTest::addColumn<bool>("agree");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("agreement");
    const std::pair<const char *, QString> names[] = {
        { "name empty", QString() },
        { "name in error", QStringLiteral("企业@名称") },
        { "name valid", QStringLiteral("企业名称") },
    };
    for (const auto &[label, name] : names) {
        // Comparing the label by address is enough, because both pointers come from the same array
        // element. It is true for the third name alone, so of the six rows only "agree, name
        // valid" opens the button.
        QTest::addRow("agree, %s", label) << true << name << (label == names[2].first) << "agreed";
        QTest::addRow("disagree, %s", label) << false << name << false << "pleaseReadAndAgreeFirst";
    }
}

void TestRegisterForm::agreementGate()
{
    QFETCH(bool, agree);
    QFETCH(QString, name);
    QFETCH(bool, enabled);
    QFETCH(QString, agreement);
    auto *form = new EnterpriseRegister;
    m_forms << form;
    form->show();
    // Typed before the agreement is answered, because the button's state is decided at that
    // answer.
    type(form, "enterpriseNameLineEdit", name);
    agreeOn(form, agree);
    QCOMPARE(child<PushButtonEx>(form, "btnRegister")->isEnabled(), enabled);
    QCOMPARE(child<QLabel>(form, "lblAgreement")->text(), agreement);
    // The label's width limit follows its text: 36 for the short "agreed" text, 84 for the longer
    // request to read first.
    QCOMPARE(child<QLabel>(form, "lblAgreement")->maximumWidth(), agree ? 36 : 84);
    // Going back to the agreement and disagreeing closes the button again.
    agreeOn(form, false);
    QVERIFY(!child<PushButtonEx>(form, "btnRegister")->isEnabled());
}

void TestRegisterForm::submitChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("nameError");
    QTest::addColumn<QString>("shortNameError");
    QTest::addColumn<QString>("passwordError");
    QTest::newRow("all empty") << "" << "" << "" << "mustInputField" << "mustInputField"
                               << "mustInputField";
    // Three characters raise no error while typing, but they do on sending.
    QTest::newRow("name of three") << "企业名" << "ab" << "pw" << "inputNormalEnterpriseNameLengthString"
                                   << "" << "";
    QTest::newRow("name of one") << "a" << "ab" << "pw" << "inputNormalEnterpriseNameLengthString"
                                 << "" << "";
    QTest::newRow("short name of one") << "企业名称" << "a" << "pw" << ""
                                       << "inputNormalEnterpriseForShortLengthString" << "";
    // Typing spaces shows the form rule message, but on sending a field of spaces counts as empty
    // and the message becomes mustInputField.
    QTest::newRow("only spaces") << "    " << "ab" << "   " << "mustInputField" << ""
                                 << "mustInputField";
    QTest::newRow("name with a comma") << "企业，名称" << "ab" << "pw"
                                       << "enterpriseNameFormRule\"_\"、\"-\"、()、（）form" << ""
                                       << "";
}

void TestRegisterForm::submitChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, shortName);
    QFETCH(QString, password);
    QFETCH(QString, nameError);
    QFETCH(QString, shortNameError);
    QFETCH(QString, passwordError);
    EnterpriseRegister form;
    form.show();
    type(&form, "enterpriseNameLineEdit", name);
    type(&form, "enterpriseForShortLineEdit", shortName);
    type(&form, "passwordLineEdit", password);
    // Called directly because the button is still disabled without the agreement. The slot has to
    // check the fields itself.
    form.slot_enterpriseRegister();
    QCOMPARE(shownText(child<QLabel>(&form, "lblEnterpriseNameErrTip")), nameError);
    QCOMPARE(shownText(child<QLabel>(&form, "lblEnterpriseForShortErrTip")), shortNameError);
    QCOMPARE(shownText(child<QLabel>(&form, "lblPasswordErrorTip")), passwordError);
    if (!nameError.isEmpty()) {
        QVERIFY(child<QLabel>(&form, "lblEnterpriseNameTip")->isHidden());
        // An empty or short name has no state picture. A name that breaks the form rule may keep
        // the cross it got while typing.
        QVERIFY(child<QLabel>(&form, "lblEnterpriseNameState")->isHidden()
                || nameError.startsWith(QLatin1String("enterpriseNameFormRule")));
    }
    if (!passwordError.isEmpty())
        QVERIFY(child<QLabel>(&form, "lblPasswordTip")->isHidden());
    QVERIFY(child<LoadingMaskWidget>(&form, "LoadingMaskWidget")->isHidden());
    // Gives queued events one turn, so that a request wrongly started would have a chance to reach
    // the log before it is counted.
    QTest::qWait(0);
    QCOMPARE(m_environment.service().requests(registerHost(), registerPath()).size(), 0);
}

void TestRegisterForm::submitFields_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("province");
    QTest::addColumn<int>("city");
    QTest::addColumn<bool>("provinceBack");
    QTest::addColumn<int>("trade");
    QTest::addColumn<QStringList>("optional");
    // Scale row 2 is 50~150人, province row 1 with city row 2 gives 甲省甲二 with nothing between the
    // names, and trade row 3 is 教育.
    QTest::newRow("all chosen") << 2 << 1 << 2 << false << 3
                                << QStringList { "scale=50~150人", "location=甲省甲二",
                                                 "industry=教育" };
    // Rows left on the placeholder send no field at all, rather than an empty one.
    QTest::newRow("none chosen") << 0 << 0 << 0 << false << 0 << QStringList();
    QTest::newRow("province without city") << 0 << 2 << 0 << false << 0
                                           << QStringList { "location=乙省" };
    // The city chosen earlier must not survive the province going back to the placeholder, so no
    // location is sent. Scale row 7 is the last one, 10000以上.
    QTest::newRow("province back to none after a city")
        << 7 << 1 << 1 << true << 1 << QStringList { "scale=10000以上", "industry=软件" };
}

void TestRegisterForm::submitFields()
{
    QFETCH(int, scale);
    QFETCH(int, province);
    QFETCH(int, city);
    QFETCH(bool, provinceBack);
    QFETCH(int, trade);
    QFETCH(QStringList, optional);
    // A refusal suits this test: it ends in a tip window that can be waited for, and the form
    // stays open to be examined.
    m_environment.service().setReply(
        registerHost(), registerPath(),
        FakeReply::json(QByteArrayLiteral("{\"errCode\":\"-1\",\"errMsg\":\"no\"}")));
    EnterpriseRegister *form = readyForm();
    choose(child<ComboboxEx>(form, "enterpriseScaleComboBox"), scale);
    // The province goes before the city, because choosing a province rebuilds the city list and
    // resets its row.
    choose(child<ComboboxEx>(form, "enterpriseProvinceComboBox"), province);
    choose(child<ComboboxEx>(form, "enterpriseCityComboBox"), city);
    if (provinceBack)
        choose(child<ComboboxEx>(form, "enterpriseProvinceComboBox"), 0);
    choose(child<ComboboxEx>(form, "enterpriseTradesComboBox"), trade);

    // The click goes to the push button inside the PushButtonEx. Unlike a direct call of the slot,
    // it works only if the agreement has really enabled the button.
    QTest::mouseClick(child<PushButtonEx>(form, "btnRegister")->findChild<QPushButton *>(),
                      Qt::LeftButton);
    // The mask stands over the form while the request runs.
    QVERIFY(child<LoadingMaskWidget>(form, "LoadingMaskWidget")->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!windowsOf<UserTipWidget>().isEmpty(), 20000);
    QVERIFY(child<LoadingMaskWidget>(form, "LoadingMaskWidget")->isHidden());

    const QList<FakeRequest> sent = m_environment.service().requests(registerHost(), registerPath());
    // One click sends exactly one request.
    QCOMPARE(sent.size(), 1);
    const QList<QPair<QString, QString>> fields = formFields(sent.first().body);
    QStringList names;
    for (const auto &field : fields)
        names << field.first;
    QStringList optionalFound;
    // The first three fields are always sent and are compared separately; whatever follows is
    // optional and must match in order as well.
    for (int i = 3; i < fields.size(); ++i)
        optionalFound << fields.at(i).first + QLatin1Char('=') + fields.at(i).second;
    QCOMPARE(names.mid(0, 3),
             (QStringList { "companyName", "companyCode", "encryptPassword" }));
    QCOMPARE(fields.at(0).second, QStringLiteral("示例科技有限公司"));
    QCOMPARE(fields.at(1).second, QStringLiteral("demo01"));
    QCOMPARE(optionalFound, optional);

    // The password travels encrypted with the configured key, trimmed.
    QByteArray plain;
    QString error;
    // formFields() has already undone the percent encoding, so what is left is Base64 around the
    // encrypted bytes.
    QVERIFY2(OpenSslKeys::decrypt(m_keys.privatePath, QByteArray::fromBase64(fields.at(2).second.toLatin1()),
                                  &plain, &error),
             qPrintable(error));
    QCOMPARE(QString::fromUtf8(plain), kPassword);
    QVERIFY(!sent.first().body.contains(kPassword.toUtf8()));
}

void TestRegisterForm::results_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("passwordError");
    // Builds an answer with the given code and a fixed message. The message text is not expected
    // in any tip, since the form chooses its text by the code.
    const auto code = [](const char *errCode) {
        return FakeReply::json(QByteArray("{\"errCode\":\"") + errCode
                                        + "\",\"errMsg\":\"message\"}");
    };
    QTest::newRow("-2") << code("-2") << "enterpriseForShortHasRegistered" << "";
    QTest::newRow("-3") << code("-3") << "enterpriseNameHasRegistered" << "";
    // The codes -4 and -5 concern the password, so their text appears beside that field and no tip
    // window opens.
    QTest::newRow("-4") << code("-4") << "" << "checkPasswordError";
    QTest::newRow("-5") << code("-5") << "" << "pleaseClickForgetPasswordAndRelogin";
    QTest::newRow("-1") << code("-1") << "currentNetCannotUsed" << "";
    // A code without a text of its own ends in the general network message.
    QTest::newRow("1002") << code("1002") << "currentNetCannotUsed" << "";
    // 1001 is the success code, so this row shows that an HTTP error status outweighs a good body.
    FakeReply serverError = code("1001");
    serverError.status = 500;
    QTest::newRow("status 500") << serverError << "currentNetCannotUsed" << "";
    QTest::newRow("dropped") << FakeReply::drop() << "currentNetCannotUsed" << "";
    // The body names the success code but cannot be parsed, so it counts as a failure.
    QTest::newRow("not JSON") << FakeReply::json("errCode=1001") << "currentNetCannotUsed"
                              << "";
}

void TestRegisterForm::results()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, tip);
    QFETCH(QString, passwordError);
    m_environment.service().setReply(registerHost(), registerPath(), reply);
    EnterpriseRegister *form = readyForm();
    form->slot_enterpriseRegister();
    auto *mask = child<LoadingMaskWidget>(form, "LoadingMaskWidget");
    // The slot shows the mask before it returns, so the mask being hidden again means that the
    // answer has been handled and its effects can be checked at once.
    QTRY_VERIFY_WITH_TIMEOUT(mask->isHidden(), 20000);

    const QList<UserTipWidget *> tips = windowsOf<UserTipWidget>();
    if (tip.isEmpty()) {
        QVERIFY(tips.isEmpty());
    } else {
        QCOMPARE(tips.size(), 1);
        QCOMPARE(tips.first()->findChild<QLabel *>(QStringLiteral("lblTip"))->text(), tip);
        QCOMPARE(tips.first()->windowModality(), Qt::ApplicationModal);
    }
    QCOMPARE(shownText(child<QLabel>(form, "lblPasswordErrorTip")), passwordError);
    // The normal tip and the error take turns: exactly one of them is shown.
    QCOMPARE(child<QLabel>(form, "lblPasswordTip")->isHidden(), !passwordError.isEmpty());
    // The form stays as it was, to be corrected and sent again.
    QCOMPARE(child<QStackedWidget>(form, "stackedWidget")->currentIndex(), 0);
    QCOMPARE(child<CLineEditEx>(form, "enterpriseNameLineEdit")->text(),
             QStringLiteral("示例科技有限公司"));
    QCOMPARE(child<CLineEditEx>(form, "passwordLineEdit")->text(), kPassword);
    QVERIFY(child<PushButtonEx>(form, "btnRegister")->isEnabled());
    // Typing again in the password clears its error.
    if (!passwordError.isEmpty()) {
        type(form, "passwordLineEdit", QStringLiteral("another"));
        QVERIFY(child<QLabel>(form, "lblPasswordErrorTip")->isHidden());
        QVERIFY(!child<QLabel>(form, "lblPasswordTip")->isHidden());
    }
}

void TestRegisterForm::successPage()
{
    m_environment.service().setReply(
        registerHost(), registerPath(),
        FakeReply::json(QByteArrayLiteral("{\"errCode\":\"1001\",\"errMsg\":\"ok\"}")));
    // Guarded, because the form deletes itself after closing and the end of the test waits for
    // that.
    QPointer<EnterpriseRegister> form = readyForm();
    QSignalSpy loginAgain(form.data(), &EnterpriseRegister::signal_loginAgain);
    form->slot_enterpriseRegister();
    // Only the success code leads to page 3, where the window turns modal and loses its minimize
    // button.
    QTRY_COMPARE_WITH_TIMEOUT(child<QStackedWidget>(form, "stackedWidget")->currentIndex(), 3,
                              20000);
    QVERIFY(form->isVisible());
    QCOMPARE(form->windowModality(), Qt::ApplicationModal);
    QVERIFY(child<CIconButtonEx>(form, "btnMinimize")->isHidden());
    QVERIFY(child<LoadingMaskWidget>(form, "LoadingMaskWidget")->isHidden());
    QVERIFY(windowsOf<UserTipWidget>().isEmpty());

    QTest::mouseClick(child<CIconButtonEx>(form, "btnClose")->findChild<QPushButton *>(),
                      Qt::LeftButton);
    // A second way out before the window is gone asks nothing more.
    if (form)
        form->slot_closeEnterpriseRegisterWidget();
    // The spy keeps its records after the form is gone. One signal is expected although closing
    // was asked for twice.
    QCOMPARE(loginAgain.size(), 1);
    // The signal carries the trimmed password for the new login.
    QCOMPARE(loginAgain.first().first().toString(), kPassword);
    QTRY_VERIFY(form.isNull());
}

void TestRegisterForm::closingOnTheFormPageAsksNothing()
{
    QPointer<EnterpriseRegister> form = readyForm();
    QSignalSpy loginAgain(form.data(), &EnterpriseRegister::signal_loginAgain);
    QTest::mouseClick(child<CIconButtonEx>(form, "btnClose")->findChild<QPushButton *>(),
                      Qt::LeftButton);
    // Closing on page 0 deletes the form in the same way as on the success page, but no account
    // was made, so no new login is asked for.
    QTRY_VERIFY(form.isNull());
    QCOMPARE(loginAgain.size(), 0);
}

void TestRegisterForm::administrationLink()
{
    UrlCatcher catcher;
    // Both schemes are caught, so the test works with either in the configured address and no real
    // browser opens.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    EnterpriseRegister form;
    QTest::mouseClick(child<QPushButton>(&form, "btnEnterpriseBackground"), Qt::LeftButton);
    // Removed before the comparison, which returns early when it fails, so that neither handler
    // outlives the catcher on the stack.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(catcher.opened, QList<QUrl> { QUrl(getUrlEadminWeb()) });
}

void TestRegisterForm::tickBySkin_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("tick");
    // The green and grey themes use the plain tick, and the other two use the blue one.
    QTest::newRow("ThemeGreen") << "ThemeGreen" << "tick";
    QTest::newRow("ThemeGrey") << "ThemeGrey" << "tick";
    QTest::newRow("ThemeBlue") << "ThemeBlue" << "blue tick";
    QTest::newRow("LittleCat") << "LittleCat" << "blue tick";
}

void TestRegisterForm::tickBySkin()
{
    QFETCH(QString, theme);
    QFETCH(QString, tick);
    // The skin is shared by the whole process, so it is saved here and put back before any check.
    const SysUIData saved = CommonFun::getCurrentSkin();
    SysUIData skin = saved;
    skin.themeName = theme;
    // Set before the form exists, so the form sees the new theme from its construction onwards.
    CommonFun::setCurrentSkin(skin);
    EnterpriseRegister form;
    form.show();
    type(&form, "enterpriseNameLineEdit", QStringLiteral("企业名称"));
    type(&form, "enterpriseForShortLineEdit", QStringLiteral("ab"));
    const QString name = statePicture(child<QLabel>(&form, "lblEnterpriseNameState"));
    const QString shortName = statePicture(child<QLabel>(&form, "lblEnterpriseForShortState"));
    // The space inside breaks the short name's rule. The cross must be the same picture in each
    // theme.
    type(&form, "enterpriseForShortLineEdit", QStringLiteral("a b"));
    const QString cross = statePicture(child<QLabel>(&form, "lblEnterpriseForShortState"));
    // The pictures are already held as strings, so the skin can be restored before the
    // comparisons, which leave the function when they fail.
    CommonFun::setCurrentSkin(saved);
    QCOMPARE(name, tick);
    QCOMPARE(shortName, tick);
    QCOMPARE(cross, QStringLiteral("cross"));
}

void TestRegisterForm::unencryptablePasswordSendsNothing()
{
    // Has the frame of a PEM key but no usable key inside, so encrypting the password fails.
    RsaPublicKeyForTests::set(
        QStringLiteral("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n"));
    EnterpriseRegister *form = readyForm();
    form->slot_enterpriseRegister();
    // Restored before the first check, because a failed check returns and the later tests need the
    // real key.
    RsaPublicKeyForTests::set(m_keys.publicPem);
    // Nothing is waited for here: the failure is found before any request starts, so by the time
    // the slot returns the mask is down and the tip is open.
    QVERIFY(child<LoadingMaskWidget>(form, "LoadingMaskWidget")->isHidden());
    const QList<UserTipWidget *> tips = windowsOf<UserTipWidget>();
    QCOMPARE(tips.size(), 1);
    QCOMPARE(tips.first()->findChild<QLabel *>(QStringLiteral("lblTip"))->text(),
             QStringLiteral("currentNetCannotUsed"));
    QTest::qWait(0);
    QCOMPARE(m_environment.service().requests(registerHost(), registerPath()).size(), 0);
}

// Widgets need a QApplication. The moc file is included below because the classes with Q_OBJECT
// are declared in this source file and not in a header.
TOVANE_TEST_MAIN(TestRegisterForm, QApplication)
#include "tst_account_register_form.moc"

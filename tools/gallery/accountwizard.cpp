// The add-members wizard on each page of its modes and the switch-enterprise
// dialog's seven pages, in Chinese, in the default skin and in ThemeBlue.
#include "addcompanymemberwidget.h"
#include "captchaplatformwidget.h"
#include "changemulticompany.h"
#include "circleprogressbar.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "gallery.h"
#include "inputbox.h"
#include "multicompanylistview.h"
#include "records/account/loginuserinfo.h"
#include "records/account/sysuidata.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QStackedWidget>
#include <QTcpServer>

#include <cstdio>

namespace {

// The user id is derived from the code, "880001" giving "u-880001"; employee code and mobile
// number are the same on each card.
MULTIPLEVCARD wizardGalleryCard(const QString &name, const QString &code, bool activated)
{
    MULTIPLEVCARD card;
    card.companyName = name;
    card.companyCode = code;
    card.employeeCode = QStringLiteral("zhang.san");
    card.userId = QStringLiteral("u-") + code;
    card.activated = activated;
    card.mobile = QStringLiteral("13800001234");
    return card;
}

// A face-like frame for the capture circle: skin tones on a grey room.
QPixmap wizardGalleryFrame()
{
    QPixmap frame(320, 240);
    frame.fill(QColor(0x8a, 0x90, 0x96));
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient runs 80 pixels from (160, 110). The face drawn with it reaches down to y = 195,
    // 85 pixels from that centre, so its last 5 pixels keep the darker end colour.
    QRadialGradient skin(QPointF(160, 110), 80);
    skin.setColorAt(0, QColor(0xf1, 0xc2, 0x9a));
    skin.setColorAt(1, QColor(0xc9, 0x8f, 0x6b));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x3b, 0x2a, 0x20));
    // The hair goes first and the face covers most of it: with x from 92 to 228 against 100 to
    // 220, and a top at 30 against 45, a rim of 8 pixels at the sides and 15 above remains.
    painter.drawEllipse(QRectF(92, 30, 136, 120));
    painter.setBrush(skin);
    painter.drawEllipse(QRectF(100, 45, 120, 150));
    painter.setBrush(QColor(0x2b, 0x2b, 0x2b));
    // The eyes lie 14 pixels either side of the middle, x = 160, and the mouth below is centred on
    // it too.
    painter.drawEllipse(QRectF(132, 100, 14, 9));
    painter.drawEllipse(QRectF(174, 100, 14, 9));
    painter.setBrush(QColor(0xb0, 0x4a, 0x4a));
    painter.drawRoundedRect(QRectF(145, 155, 30, 8), 4, 4);
    return frame;
}

// Builds a new wizard for each picture. `mode` goes to the constructor; `page` is an index into
// the wizard's page stack, and a negative one keeps the page the constructor chose. The index also
// decides which sample texts are filled in, so renumbering the pages affects the tests below as
// well.
void saveWizardPage(GalleryWriter &writer, int mode, int page, const QString &name,
                    const QString &skin)
{
    auto *wizard = new AddCompanyMemberWidget(mode, QStringLiteral("13800001234"),
                                              QStringLiteral("张三"),
                                              QStringLiteral("杭州示例科技有限公司"),
                                              QStringLiteral("管理员：李四"));
    // Without a name, findChild() takes the first stack it meets, which has to be the wizard's
    // own.
    if (page >= 0)
        wizard->findChild<QStackedWidget *>()->setCurrentIndex(page);
    if (page == 5) {
        wizard->findChild<QLineEdit *>(QStringLiteral("memberPhoneNumLineEdit"))
            ->setText(QStringLiteral("13900005678"));
        wizard->findChild<QLineEdit *>(QStringLiteral("memberNameLineEdit"))
            ->setText(QStringLiteral("王五"));
    }
    // The key is looked up in the translations of QObject, and the translated text needs a "%1"
    // for the enterprise name.
    if (page == 10)
        wizard->findChild<QLabel *>(QStringLiteral("label_37"))
            ->setText(QObject::tr("youHaveJoined").arg(QStringLiteral("杭州示例科技有限公司")));
    writer.save(wizard, QStringLiteral("wizard-%1-%2").arg(name, skin));
    delete wizard;
}

// Mode 0 gives the register pictures, 1 the members ones, 2 the pending one and 3 the join ones.
// The page numbers run through all modes, so they are indexes into the same set of pages.
void saveWizard(GalleryWriter &writer, const QString &skin)
{
    saveWizardPage(writer, 0, -1, QStringLiteral("register-code"), skin);
    saveWizardPage(writer, 0, 2, QStringLiteral("register-password"), skin);
    saveWizardPage(writer, 0, 3, QStringLiteral("register-enterprise"), skin);
    saveWizardPage(writer, 1, -1, QStringLiteral("members"), skin);
    saveWizardPage(writer, 1, 5, QStringLiteral("members-form"), skin);
    saveWizardPage(writer, 1, 6, QStringLiteral("members-added"), skin);
    saveWizardPage(writer, 2, -1, QStringLiteral("pending"), skin);
    saveWizardPage(writer, 3, -1, QStringLiteral("join-password"), skin);
    saveWizardPage(writer, 3, 8, QStringLiteral("join-code"), skin);
    saveWizardPage(writer, 3, 9, QStringLiteral("join-audit"), skin);
    saveWizardPage(writer, 3, 10, QStringLiteral("join-success"), skin);
}

// Each picture starts from a newly opened dialog, so nothing chosen or typed before can show up in
// it.
void saveSwitchDialog(GalleryWriter &writer, const QString &skin)
{
    // The third card is the one not activated; the pictures "password-unset" and "code" start from
    // it, and those that need an activated enterprise use the second.
    const QList<MULTIPLEVCARD> cards {
        wizardGalleryCard(QStringLiteral("杭州示例科技有限公司"), QStringLiteral("880001"), true),
        wizardGalleryCard(QStringLiteral("上海云帆信息技术有限公司"), QStringLiteral("880002"), true),
        wizardGalleryCard(QStringLiteral("集团总部"), QStringLiteral("kejt"), false),
    };
    const auto open = [&cards] {
        auto *dialog = new ChangeMultiCompany;
        // Modality takes effect when a window is shown, so it has to be set before the dialog is
        // saved or shown.
        dialog->setWindowModality(Qt::NonModal);
        dialog->setCompanyList(cards);
        return dialog;
    };
    // Emits the list's own signal, so the dialog reacts as it does to a click on that entry.
    const auto choose = [](ChangeMultiCompany *dialog, const MULTIPLEVCARD &card) {
        emit dialog->findChild<MultiCompanyListView *>()->signal_ItemClicked(card);
    };
    // Takes the dialog over and deletes it; `dialog` must be given a new one before it is used
    // again.
    const auto save = [&writer, &skin](ChangeMultiCompany *dialog, const QString &name) {
        writer.save(dialog, QStringLiteral("switch-%1-%2").arg(name, skin));
        delete dialog;
    };

    save(open(), QStringLiteral("list"));

    // The card is chosen first and the password set after it, so nothing the choice does to the
    // field can wipe the sample text.
    ChangeMultiCompany *dialog = open();
    choose(dialog, cards.at(1));
    dialog->findChild<InputBox *>(QStringLiteral("companyPasswdWidget"))
        ->setText(QStringLiteral("secret"));
    save(dialog, QStringLiteral("password"));

    dialog = open();
    choose(dialog, cards.at(2));
    save(dialog, QStringLiteral("password-unset"));

    dialog = open();
    choose(dialog, cards.at(1));
    auto *pages = dialog->findChild<QStackedWidget *>();
    dialog->findChild<QLabel *>(QStringLiteral("lblAccount"))->setText(QStringLiteral("zhang.san"));
    dialog->findChild<QCheckBox *>(QStringLiteral("checkBox"))->setChecked(true);
    // The page is set last and so overrides whichever page choosing the card has opened.
    pages->setCurrentIndex(2);
    save(dialog, QStringLiteral("face-login"));

    dialog = open();
    dialog->findChild<QStackedWidget *>()->setCurrentIndex(3);
    // A drawn picture takes the place of a camera image, so no camera is needed and the result
    // stays the same.
    dialog->findChild<CircleProgressBar *>()->setPixmap(wizardGalleryFrame());
    // The text is fetched through ChangeMultiCompany::tr, as translations are looked up by class
    // and another class's tr() would miss this one.
    dialog->findChild<QLabel *>(QStringLiteral("lblFaceStatus"))
        ->setText(ChangeMultiCompany::tr("pleaseBlink"));
    save(dialog, QStringLiteral("face-capture"));

    dialog = open();
    choose(dialog, cards.at(1));
    dialog->findChild<QLabel *>(QStringLiteral("lblAccount2"))->setText(QStringLiteral("zhang.san"));
    dialog->findChild<QLabel *>(QStringLiteral("lblFaceTip"))
        ->setText(ChangeMultiCompany::tr("faceLoginErrorInputPasswd"));
    // Again after the choice, so that the face page's password form is the one saved.
    dialog->findChild<QStackedWidget *>()->setCurrentIndex(4);
    save(dialog, QStringLiteral("face-password"));

    // The code page counting down: the request goes nowhere here.
    dialog = open();
    choose(dialog, cards.at(2));
    // Goes through the button's click slot, so the dialog's own handler runs; a disabled button
    // would ignore it.
    QMetaObject::invokeMethod(dialog->findChild<QPushButton *>(QStringLiteral("btnCompanyPasswdNext")),
                              "click");
    // Page and remaining time are set over whatever the click left behind. The fixed 42 keeps the
    // picture equal from run to run.
    dialog->findChild<QStackedWidget *>()->setCurrentIndex(5);
    dialog->findChild<QLabel *>(QStringLiteral("lblRegainTime"))
        ->setText(ChangeMultiCompany::tr("getVerifiyCodeAgaininSeconds").arg(42));
    save(dialog, QStringLiteral("code"));

    // The captcha page after a ticket request that found no service: its
    // proxy is a port nobody listens on, so the request fails at once rather
    // than after a name look-up of the service's host.
    QTcpServer closed;
    // No port is given, so the system picks a free one. Once the server is closed again, a
    // connection to that port is refused at once.
    closed.listen(QHostAddress::LocalHost);
    // Has to be read before close(), as a server that is not listening reports port 0.
    const quint16 refusing = closed.serverPort();
    closed.close();
    const QNetworkProxy kept = QNetworkProxy::applicationProxy();
    // Setting an application proxy also switches the system's proxy settings off, so this flag
    // must be read before the call below.
    const bool systemProxies = QNetworkProxyFactory::usesSystemConfiguration();
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), refusing));
    dialog = open();
    dialog->findChild<QStackedWidget *>()->setCurrentIndex(6);
    // Starts the request only; its failure arrives later through the event loop, which the loop
    // below keeps running.
    dialog->findChild<CaptchaPlatformWidget *>()->getVerifyCodeTicket(0);
    // The search looks through all levels, so an outer stack that contains the captcha's pages
    // fits as well. Parents are listed before their children, and without a break the last match
    // wins, which is the innermost stack.
    QStackedWidget *captchaPages = nullptr;
    for (QStackedWidget *stack : dialog->findChildren<QStackedWidget *>()) {
        if (stack->findChild<QWidget *>(QStringLiteral("errorPage")))
            captchaPages = stack;
    }
    QDeadlineTimer deadline(30000);
    // Ends when the error page is showing, after 30 seconds, or at once if no stack was found.
    // Merely sleeping would not do, as the network's answer is delivered by processing events.
    while (captchaPages && !deadline.hasExpired()
           && captchaPages->currentWidget()->objectName() != QLatin1String("errorPage"))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    // The proxy goes back first and the flag second; the other way round, setting the proxy would
    // switch the system settings off again.
    QNetworkProxy::setApplicationProxy(kept);
    QNetworkProxyFactory::setUseSystemConfiguration(systemProxies);
    // A timeout is only reported on stderr; the picture is saved all the same, with whichever page
    // is then showing.
    if (!captchaPages || captchaPages->currentWidget()->objectName() != QLatin1String("errorPage"))
        std::fprintf(stderr, "gallery: the captcha page never showed its failure\n");
    save(dialog, QStringLiteral("captcha-failed"));
}

} // namespace

int galleryAccountWizard(GalleryWriter &writer)
{
    LoginUserInfo account;
    account.companyCode = QStringLiteral("880001");
    AppContext *context = CommonFun::getAppContext();
    // Kept so that the caller's account, which may be null, can be put back; `account` is a local
    // variable and must not stay in the context after the return.
    LoginUserInfo *previous = context->getLoginUserInfo();
    context->setLoginUserInfo(&account);

    const SysUIData blue = galleryBlueTheme();
    const SysUIData defaults = CommonFun::getCurrentSkin();
    // The same order as in galleryAccount(): the skin is set first, then the windows are created,
    // and the theme name keeps the two rounds' pictures apart.
    for (const SysUIData &skin : {defaults, blue}) {
        CommonFun::setCurrentSkin(skin);
        saveWizard(writer, skin.themeName);
        saveSwitchDialog(writer, skin.themeName);
    }
    // Skin and account are both put back, so the function can run alone or after other gallery
    // parts.
    CommonFun::setCurrentSkin(defaults);
    context->setLoginUserInfo(previous);
    return writer.failures();
}

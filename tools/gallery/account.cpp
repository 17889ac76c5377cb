// The account windows: the enterprise list with none, three (one current)
// and seven enterprises, the enterprise and face-login agreements, the
// face-not-registered tip, the change-password dialog empty and with a tip,
// and the enterprise registration form empty, with a name error beside a
// tick, with the password refused and on its success page, in Chinese, in
// the default skin and in ThemeBlue.
#include "clineeditex.h"
#include "comboboxex.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "enterpriseagreement.h"
#include "enterpriseregister.h"
#include "facedetectloginagreement.h"
#include "faceunregtips.h"
#include "gallery.h"
#include "multicompanylistview.h"
#include "passwordchang.h"
#include "records/account/loginuserinfo.h"
#include "records/account/sysuidata.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace {

// Sets the two fields the list pictures vary; the rest of the card keeps its defaults.
MULTIPLEVCARD enterprise(const QString &name, const QString &code)
{
    MULTIPLEVCARD card;
    card.companyName = name;
    card.companyCode = code;
    return card;
}

// The list on a white page of the switch-enterprise dialog's width.
void saveList(GalleryWriter &writer, const QList<MULTIPLEVCARD> &cards, const QString &name)
{
    // The page lives on the stack and owns the layout and the view, so both go when the function
    // ends.
    QWidget page;
    page.setObjectName(QStringLiteral("listPage"));
    // The object name in the selector keeps the white background on the page itself; a plain rule
    // would pass down to the list and its parts.
    page.setStyleSheet(QStringLiteral("QWidget#listPage{background:#ffffff;}"));
    page.setFixedWidth(CommonFun::scaleByDpi(300));
    auto *layout = new QVBoxLayout(&page);
    layout->setContentsMargins(CommonFun::scaleByDpi(15), CommonFun::scaleByDpi(10),
                               CommonFun::scaleByDpi(15), CommonFun::scaleByDpi(10));
    auto *view = new MultiCompanyListView(&page);
    view->setMaximumHeight(CommonFun::scaleByDpi(300));
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setCompanyList(cards);
    layout->addWidget(view);
    // Takes the height left over, so that a short list stays at the top of the page.
    layout->addStretch();
    writer.save(&page, name);
}

// The first enterprise of the longer lists carries 880001, the code galleryAccount() gives the
// logged-in account. Keep the two equal, or no entry belongs to that account.
void saveLists(GalleryWriter &writer, const QString &skin)
{
    saveList(writer, {}, QStringLiteral("enterpriselist-none-%1").arg(skin));
    saveList(writer,
             {enterprise(QStringLiteral("杭州示例科技有限公司"), QStringLiteral("880001")),
              enterprise(QStringLiteral("上海云帆信息技术有限公司（华东区域运营管理中心）"),
                         QStringLiteral("880002")),
              enterprise(QString(), QString())},
             QStringLiteral("enterpriselist-three-%1").arg(skin));
    QList<MULTIPLEVCARD> seven;
    // Counts from 1 in both texts, giving the codes 880001 to 880007.
    for (int i = 0; i < 7; ++i)
        seven << enterprise(QStringLiteral("示例企业%1号").arg(i + 1),
                            QStringLiteral("88000%1").arg(i + 1));
    saveList(writer, seven, QStringLiteral("enterpriselist-seven-%1").arg(skin));
}

void savePasswordDialog(GalleryWriter &writer, const QString &skin)
{
    CPassWordChang empty;
    writer.save(&empty, QStringLiteral("changepassword-empty-%1").arg(skin));

    CPassWordChang tipped;
    // The text goes in before the signal below, so that whatever answers the signal finds it
    // there. The name must be the child's object name in the dialog, as findChild() gives null for
    // an unknown one.
    tipped.findChild<CLineEditEx *>(QStringLiteral("LineEditCurPassWord"))
        ->setText(QStringLiteral("abc"));
    // Emitted by hand, so that the field counts as left without a real change of focus.
    emit tipped.findChild<CLineEditEx *>(QStringLiteral("LineEditCurPassWord"))->signal_foucsout();
    writer.save(&tipped, QStringLiteral("changepassword-tip-%1").arg(skin));
}

// Inserts at the cursor and keeps text already there, so it is meant for a field not yet filled.
// The input passes the field's validator, if it has one, as typed text would.
void typeInto(EnterpriseRegister *form, const char *field, const QString &text)
{
    form->findChild<CLineEditEx *>(QLatin1String(field))->lineEdit()->insert(text);
}

// Does what a click on a list entry does: makes the row current, then calls the slot directly.
// Rows count from 0, so row 2 is the third entry, and the row must exist in the model at the time
// of the call.
void chooseRow(EnterpriseRegister *form, const char *combo, int row)
{
    auto *box = form->findChild<ComboboxEx *>(QLatin1String(combo));
    const QModelIndex index = box->model()->index(row, 0);
    box->view()->setCurrentIndex(index);
    box->slot_clicked(index);
}

// Each picture gets a form of its own, so that no text, tick or error carries over from the one
// before.
void saveRegisterForm(GalleryWriter &writer, const QString &skin)
{
    auto *empty = new EnterpriseRegister;
    writer.save(empty, QStringLiteral("enterpriseregister-empty-%1").arg(skin));
    delete empty;

    auto *checked = new EnterpriseRegister;
    // The "@" is what sets this name apart from the accepted one used further down; the short name
    // is the same in both forms.
    typeInto(checked, "enterpriseNameLineEdit", QStringLiteral("示例@科技"));
    typeInto(checked, "enterpriseForShortLineEdit", QStringLiteral("demo01"));
    writer.save(checked, QStringLiteral("enterpriseregister-nameerror-%1").arg(skin));
    delete checked;

    auto *refused = new EnterpriseRegister;
    typeInto(refused, "enterpriseNameLineEdit", QStringLiteral("杭州示例科技有限公司"));
    typeInto(refused, "enterpriseForShortLineEdit", QStringLiteral("demo01"));
    // Each call looks its row up in the model as it is then, so a combo box filled by another
    // one's choice has to come after it, as the city does after the province.
    chooseRow(refused, "enterpriseScaleComboBox", 2);
    chooseRow(refused, "enterpriseProvinceComboBox", 4);
    chooseRow(refused, "enterpriseCityComboBox", 1);
    chooseRow(refused, "enterpriseTradesComboBox", 1);
    typeInto(refused, "passwordLineEdit", QStringLiteral("sample-password"));
    // The result is handed straight to the form's slots, so the picture does not wait for an
    // answer from a service.
    refused->slot_showEnterpriseRegister(true);
    refused->slot_registerEnterpriseFinish(false, QStringLiteral("-4"));
    writer.save(refused, QStringLiteral("enterpriseregister-passworderror-%1").arg(skin));
    delete refused;

    auto *registered = new EnterpriseRegister;
    registered->slot_registerEnterpriseFinish(true, QStringLiteral("1001"));
    writer.save(registered, QStringLiteral("enterpriseregister-success-%1").arg(skin));
    delete registered;
}

} // namespace

// Saves the account windows in both skins, then the wizard's pictures, and returns the writer's
// failure count after all of them.
int galleryAccount(GalleryWriter &writer)
{
    LoginUserInfo account;
    account.companyCode = QStringLiteral("880001");
    // The context is given the address of a local variable, which is why it is set back to null
    // before this function returns.
    CommonFun::getAppContext()->setLoginUserInfo(&account);

    const SysUIData blue = galleryBlueTheme();
    // A copy taken before the loop changes the skin, needed to put the same skin back afterwards.
    const SysUIData defaults = CommonFun::getCurrentSkin();
    for (const SysUIData &skin : {defaults, blue}) {
        // Set before any window of this round is created, so that both its construction and its
        // painting see this skin.
        CommonFun::setCurrentSkin(skin);
        // Ends each picture's name, so the second round does not overwrite the pictures of the
        // first.
        const QString name = skin.themeName;
        saveLists(writer, name);

        auto *agreement = new EnterpriseAgreement;
        writer.save(agreement, QStringLiteral("enterpriseagreement-%1").arg(name));
        delete agreement;
        auto *face = new FaceDetectLoginAgreement;
        writer.save(face, QStringLiteral("faceagreement-%1").arg(name));
        delete face;
        auto *tip = new FaceUnregTips;
        writer.save(tip, QStringLiteral("faceunregtips-%1").arg(name));
        delete tip;

        savePasswordDialog(writer, name);
        saveRegisterForm(writer, name);
    }
    CommonFun::setCurrentSkin(defaults);
    CommonFun::getAppContext()->setLoginUserInfo(nullptr);
    // Called after skin and account are put back: the wizard part takes the current skin as its
    // default and sets an account of its own.
    galleryAccountWizard(writer);
    return writer.failures();
}

// The prompts: the loading mask over a registration form, the staged-update
// offer with its change log, the first-run guide on its first and last page,
// the nickname prompt, the avatar label online and offline and the three
// registration tips, in Chinese.
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "gallery.h"
#include "guide/guidepage.h"
#include "notices/grayupdatemsgbox.h"
#include "notices/loadingmaskwidget.h"
#include "notices/nicknamemsg.h"
#include "notices/usertipwidget.h"
#include "views/headlabel.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A registration form of the mask's size for the mask to lie over.
QWidget *registrationForm()
{
    // Has no parent, so the caller owns it and has to delete it.
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("registrationForm"));
    form->setFixedSize(CommonFun::scaleSizeByDpi(QSize(525, 415)));
    // Only the form's own background: the mask, its child, keeps its look.
    form->setStyleSheet(QStringLiteral("QWidget#registrationForm{background:#ffffff;}"
                                       "QLineEdit{border:1px solid #d9dde2;padding:4px;}"));
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(60, 40, 60, 40);
    auto *title = new QLabel(QStringLiteral("创建企业"), form);
    title->setStyleSheet(QStringLiteral("font-size:20px;color:#333333;"));
    layout->addWidget(title);
    auto *fields = new QFormLayout;
    fields->setVerticalSpacing(18);
    for (const auto &[name, value] :
         { std::pair { "企业名称", "杭州示例科技有限公司" }, std::pair { "企业简称", "示例科技" },
           std::pair { "所在行业", "信息技术" }, std::pair { "联系人", "王小明" } }) {
        auto *edit = new QLineEdit(QString::fromUtf8(value), form);
        fields->addRow(QString::fromUtf8(name), edit);
    }
    layout->addLayout(fields);
    layout->addStretch();
    auto *submit = new QPushButton(QStringLiteral("立即创建"), form);
    submit->setStyleSheet(QStringLiteral("background:#34BB9C;color:#ffffff;padding:8px;"));
    layout->addWidget(submit);
    return form;
}

void saveLoadingMask(GalleryWriter &writer)
{
    QWidget *form = registrationForm();
    form->move(100, 100);
    form->show();
    // A child of the form, so deleting the form at the end deletes the mask too.
    auto *mask = new LoadingMaskWidget(form);
    mask->move(form->pos());
    mask->show();
    mask->startMovie();
    QCoreApplication::processEvents();
    QPixmap picture = form->grab();
    {
        // The mask's picture is laid over the form's from the top left corner. The inner block
        // ends the painter before the pixmap is saved.
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, mask->grab());
    }
    writer.savePicture(picture, QStringLiteral("loadingmask-over-window"));
    mask->stopMovie();
    mask->hide();
    delete form;
}

void saveHeads(GalleryWriter &writer)
{
    auto *pair = new QWidget;
    pair->setObjectName(QStringLiteral("heads"));
    pair->setStyleSheet(QStringLiteral("QWidget#heads{background:#ffffff;}"));
    auto *row = new QHBoxLayout(pair);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    // The empty path never reaches setHeadPath, so the second label shows how an avatar looks when
    // none was set, next to one that has a picture.
    for (const char *path : { "Resources/SystemAvatar/kelion002.png", "" }) {
        auto *head = new HeadLabel(pair);
        head->setFixedSize(CommonFun::scaleByDpi(60), CommonFun::scaleByDpi(60));
        row->addWidget(head);
        if (*path)
            head->setHeadPath(QString::fromLatin1(path));
    }
    CommonFun::getAppContext()->setConnected(true);
    writer.save(pair, QStringLiteral("avatar-online"));
    CommonFun::getAppContext()->setConnected(false);
    // The connection state is kept in the application context, not in the labels, so the pair is
    // marked for repainting after the change. Both pictures come from the same widgets.
    pair->update();
    writer.save(pair, QStringLiteral("avatar-offline"));
    delete pair;
}

} // namespace

int galleryPrompts(GalleryWriter &writer)
{

    saveLoadingMask(writer);

    // setChangeLog below takes no text, so the log has to be in the context first. Its three lines
    // are separated by line breaks within one string.
    CommonFun::getAppContext()->setGrayChangeLog(
        QStringLiteral("1. 新增会议预约提醒，开会前准时通知\n2. 聊天记录搜索更快\n"
                       "3. 修复大文件传输偶尔中断的问题"));
    GrayUpdateMsgBox::instance()->setChangeLog();
    GrayUpdateMsgBox::instance()->showAtCorner();
    writer.save(GrayUpdateMsgBox::instance(), QStringLiteral("updateoffer-changelog"));
    delete GrayUpdateMsgBox::instance();

    // A guarded pointer, because the guide might delete itself while it is clicked through. It
    // would then be null, and the delete below would do nothing.
    QPointer<GuidePage> guide = GuidePage::instance();
    guide->show();
    writer.save(guide, QStringLiteral("guide-first"));
    // Two clicks on the continue button lead from the first page to the last.
    guide->slot_closeContinueButtonClick();
    guide->slot_closeContinueButtonClick();
    writer.save(guide, QStringLiteral("guide-last"));
    delete guide.data();

    writer.save(NicknameMsg::instance(), QStringLiteral("nickname"));
    delete NicknameMsg::instance();

    saveHeads(writer);

    for (int type : { 0, 1, 2 }) {
        QPointer<UserTipWidget> tip = new UserTipWidget;
        tip->setTipType(type);
        writer.save(tip, QStringLiteral("tip-type%1").arg(type));
        tip->close();
        // Deferred deletions normally wait for the event loop, which does not run between the
        // rounds. Delivering them here means that a tip which deletes itself on closing is gone
        // before the next is made; the guarded pointer allows for that.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The results of the single save calls are not added up here, because the writer keeps the
    // count itself.
    return writer.failures();
}

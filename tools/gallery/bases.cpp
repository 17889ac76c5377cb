// The form bases, title-bar buttons, glyph button, menu, avatar, progress
// ring and labels, in the default skin and in the NewYear skin.
#include "basemainformex.h"
#include "cbaseformex.h"
#include "ciconbuttonex.h"
#include "circleprogressbar.h"
#include "cmacminmaxbutton.h"
#include "cmenuex.h"
#include "core/commonfun.h"
#include "gallery.h"
#include "hotlabel.h"
#include "mylabel.h"
#include "tiplabel.h"
#include "vcardheadlabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString kDot(QChar(0xF6ED));

// Saves the form with a title in two variants, one without a title height set, and the main form.
// Each one is translucent, so that whatever it does not paint stays transparent.
void formBases(GalleryWriter &writer, const QString &skin)
{
    for (const bool picture : { true, false }) {
        CBaseFormEx form;
        form.setAttribute(Qt::WA_TranslucentBackground);
        form.resize(CommonFun::scaleSizeByDpi(QSize(300, 200)));
        form.setTitleHeight(35);
        // The setter asks for the absence of the picture, hence the negation.
        form.setNoBackgroundPicture(!picture);
        writer.save(&form, QStringLiteral("baseform-%1-%2").arg(picture ? "picture" : "plain", skin));
    }
    // setTitleHeight() is not called here, so the form shows the title height it starts with; that
    // is the difference from the two above.
    CBaseFormEx untitled;
    untitled.setAttribute(Qt::WA_TranslucentBackground);
    untitled.resize(CommonFun::scaleSizeByDpi(QSize(300, 200)));
    writer.save(&untitled, QStringLiteral("baseform-untitled-%1").arg(skin));

    BaseMainFormEx mainForm;
    mainForm.setAttribute(Qt::WA_TranslucentBackground);
    mainForm.resize(CommonFun::scaleSizeByDpi(QSize(300, 200)));
    writer.save(&mainForm, QStringLiteral("basemainform-%1").arg(skin));
}

// Builds a new group for each state, so that the hover round cannot affect the resting one.
void titleButtons(GalleryWriter &writer, const QString &skin)
{
    for (const bool hover : { false, true }) {
        CMacMinMaxButton group;
        group.setIconPixelSize(12);
        group.showButton(QString(QChar(0xE62C)), 1);
        group.showButton(QString(QChar(0xE62A)), 2);
        group.showButton(QString(QChar(0xF6EF)), 3);
        group.showButton(QString(QChar(0xE635)), 0);
        if (hover) {
            QEvent enter(QEvent::Enter);
            // sendEvent() delivers before it returns, so the group has dealt with the hover before
            // it is saved, wherever the real pointer is.
            QApplication::sendEvent(&group, &enter);
        }
        writer.save(&group, QStringLiteral("titlebuttons-%1-%2").arg(hover ? "hover" : "rest", skin));
    }
}

// Every style type in its four states, side by side in one picture; each type
// shows a glyph of its own (settings, search, more, close, refresh, add, edit,
// share), as the windows use them.
void iconButtons(GalleryWriter &writer, const QString &skin)
{
    QWidget sheet;
    auto *rows = new QVBoxLayout(&sheet);
    // Indexed by `state` below: 0 rest, 1 hover, 2 checked, 3 disabled. Keep the order in step
    // with the branches that set the states up.
    const char *states[] = { "rest", "hover", "checked", "disabled" };
    const QHash<int, ushort> glyphs = { { 0, 0xE6FD }, { 1, 0xE629 }, { 2, 0xE633 },
                                        { 3, 0xE62C }, { 4, 0xE690 }, { 5, 0xE691 },
                                        { 6, 0xE683 }, { 9, 0xE6C4 } };
    // Each type listed here needs an entry in `glyphs`, as value() gives 0 for a missing one and
    // the button would get no usable glyph. The types 7 and 8 are not shown.
    for (int type : { 0, 1, 2, 3, 4, 5, 6, 9 }) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("type %1").arg(type)));
        for (int state = 0; state < 4; ++state) {
            auto *button = new CIconButtonEx;
            button->setFixedSize(CommonFun::scaleSizeByDpi(QSize(40, 40)));
            button->setIconText(QString(QChar(glyphs.value(type))), 16, type);
            if (state == 1) {
                QEvent enter(QEvent::Enter);
                QApplication::sendEvent(button, &enter);
                // The event goes to the button alone, so its children are marked by hand;
                // WA_UnderMouse is what underMouse() reports for them.
                for (QWidget *child : button->findChildren<QWidget *>())
                    child->setAttribute(Qt::WA_UnderMouse, true);
            } else if (state == 2) {
                button->setChecked(true);
            } else if (state == 3) {
                button->setEnabled(false);
            }
            button->setToolTip(QLatin1String(states[state]));
            row->addWidget(button);
        }
        // Adding the row hands its label and buttons to `sheet` as their parent, so they are freed
        // with it at the end of the function.
        rows->addLayout(row);
    }
    writer.save(&sheet, QStringLiteral("iconbuttons-%1").arg(skin));
}

// Each style shows a different extra: type 0 an icon on the first entry, type 1 a tick on the
// second, type 2 neither. Disabled entry, red point and active entry appear in all three.
void menu(GalleryWriter &writer, const QString &skin)
{
    for (int type : { 0, 1, 2 }) {
        CMenuEx menu;
        menu.setMenuStyle(type);
        QAction *first = menu.addAction(QStringLiteral("Messages"));
        QAction *second = menu.addAction(QStringLiteral("Contacts"));
        QAction *third = menu.addAction(QStringLiteral("Disabled entry"));
        third->setEnabled(false);
        if (type == 1) {
            second->setCheckable(true);
            second->setChecked(true);
        }
        if (type == 0) {
            QPixmap icon(16, 16);
            icon.fill(QColor(QStringLiteral("#34BB9C")));
            first->setIcon(QIcon(icon));
        }
        menu.setActionRedPoint(first, true);
        menu.setActiveAction(second);
        // popup() returns at once, whereas exec() would block until somebody closed the menu and
        // the picture would never be taken.
        menu.popup(QPoint(0, 0));
        writer.save(&menu, QStringLiteral("menu-type%1-%2").arg(type).arg(skin));
        // Closed before the next style's menu opens, so that two popups are never up together.
        menu.close();
    }
}

void avatars(GalleryWriter &writer, const QString &skin)
{
    const QString head = QStringLiteral("Resources/images/FriendDetail/defaultHead.png");
    VcardHeadLabel plain;
    plain.resize(CommonFun::scaleSizeByDpi(QSize(60, 60)));
    plain.setHeadImage(head);
    writer.save(&plain, QStringLiteral("avatar-plain-%1").arg(skin));

    VcardHeadLabel levelled;
    levelled.resize(CommonFun::scaleSizeByDpi(QSize(60, 60)));
    levelled.setHeadFrame(QString());
    levelled.setLevel(3);
    levelled.setHeadImage(head);
    writer.save(&levelled, QStringLiteral("avatar-level-%1").arg(skin));

    QWidget dark;
    // Without a selector the rule applies to child widgets too, so the label inside takes the same
    // background.
    dark.setStyleSheet(QStringLiteral("background:#34BB9C;"));
    dark.resize(CommonFun::scaleSizeByDpi(QSize(54, 54)));
    auto *ringed = new VcardHeadLabel(&dark);
    ringed->resize(CommonFun::scaleSizeByDpi(QSize(54, 54)));
    ringed->setDisplayMode(1);
    ringed->setHeadImage(head);
    // The parent is saved rather than the label, so the coloured ground, of the same 54 by 54
    // size, is part of the picture.
    writer.save(&dark, QStringLiteral("avatar-mode1-%1").arg(skin));

    // One plain image, wider than it is high, serves all three rings, so they differ only in their
    // progress.
    QImage face(300, 200, QImage::Format_ARGB32);
    face.fill(QColor(QStringLiteral("#f4c7a1")));
    // Out of 10, which gives the ring empty, half way round and full.
    for (const int value : { 0, 5, 10 }) {
        CircleProgressBar ring;
        ring.setProgress(value, 10);
        ring.setPixmap(QPixmap::fromImage(face));
        CommonFun::scaleWidgetByDpi(&ring); // as the face windows do
        writer.save(&ring, QStringLiteral("progressring-%1-%2").arg(value).arg(skin));
    }
}

void labels(GalleryWriter &writer, const QString &skin)
{
    MyLabel copyable;
    copyable.setText(QStringLiteral("Selectable text 12345"));
    // Start and length: the first ten characters, the word "Selectable", are shown as selected and
    // the rest is not.
    copyable.setSelection(0, 10);
    writer.save(&copyable, QStringLiteral("mylabel-%1").arg(skin));

    TipLabel tip;
    tip.setAttribute(Qt::WA_TranslucentBackground);
    tip.setTipSize(QSize(160, 60));
    // The sentence has 41 characters with its closing blank, so four of them make a text of 164.
    tip.setTipText(QString(QStringLiteral("A hint that needs more than three lines. ")).repeated(4));
    writer.save(&tip, QStringLiteral("tiplabel-%1").arg(skin));

    for (const bool hover : { false, true }) {
        HotLabel hot;
        hot.resize(CommonFun::scaleSizeByDpi(QSize(160, 24)));
        // The resting picture gets a Leave event rather than none, so both states are reached
        // through the label's event handling.
        QEvent event(hover ? QEvent::Enter : QEvent::Leave);
        QApplication::sendEvent(&hot, &event);
        writer.save(&hot, QStringLiteral("hotlabel-%1-%2").arg(hover ? "hover" : "rest", skin));
    }
}

} // namespace

// Saves all the groups once per skin; the skin's name is part of each picture's name, which keeps
// the two rounds apart.
int galleryBases(GalleryWriter &writer)
{
    for (const QString &skin : { QStringLiteral("ThemeGreen"), QStringLiteral("NewYear") }) {
        // Only the theme name is replaced; the other fields are carried over from the skin in
        // force, which in the second round is the record set in the first.
        SysUIData record = CommonFun::getCurrentSkin();
        record.themeName = skin;
        // Must come before the groups are built, so that the widgets are created and painted under
        // this skin.
        CommonFun::setCurrentSkin(record);
        formBases(writer, skin);
        titleButtons(writer, skin);
        iconButtons(writer, skin);
        menu(writer, skin);
        avatars(writer, skin);
        labels(writer, skin);
    }
    return writer.failures();
}

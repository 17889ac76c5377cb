/*
 * Checks how CommonFun scales widget trees and label fonts for the screen's DPI. A test first
 * chooses a DPI through useScreenDpi(), then builds its widgets, scales them and compares sizes,
 * margins, style sheets or fonts. 96 DPI is factor 1, 144 is 1.5 and 192 is 2. The tree tests
 * build the same Tree, so the unscaled numbers in its constructor are the basis of their
 * expectations.
 */
#include "core/commonfun.h"
#include "testmain.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Qt's default maximum size, meaning no limit. It must come through scaling unmultiplied.
const int M = QWIDGETSIZE_MAX;

// The parent must already have a layout, as it is used here without a check. The parent also owns
// the new child.
QWidget *addChild(QWidget *parent, const QString &name, const QSize &minimum,
                  const QString &styleSheet = QString())
{
    auto *child = new QWidget(parent);
    child->setObjectName(name);
    child->setMinimumSize(minimum);
    child->setStyleSheet(styleSheet);
    parent->layout()->addWidget(child);
    return child;
}

// A window as the program builds them: a layout, a minimum size, a style sheet
// and named, unnamed and internal children with children of their own.
struct Tree
{
    // Held by value and parent of the rest, so the pointers below are valid exactly as long as the
    // Tree.
    QWidget root;
    QWidget *panel;
    QWidget *inner;
    QWidget *unnamed;
    QWidget *belowUnnamed;
    QWidget *chatView;
    QWidget *belowChatView;
    QWidget *internal;
    QLabel *label;

    Tree()
    {
        auto *layout = new QVBoxLayout(&root);
        // Odd margins are chosen on purpose: 5 and 7 give fractions at factor 1.5 and so show how
        // they are rounded.
        layout->setContentsMargins(10, 5, 7, 0);
        layout->setSpacing(4);
        root.setMinimumSize(100, 7);
        root.setStyleSheet(QStringLiteral("QLabel{font-size:12px;}"));

        panel = addChild(&root, QStringLiteral("panel"), QSize(20, 20));
        // Only the width is limited. The height keeps the default maximum, so one widget covers
        // both a scaled and an unscaled limit.
        panel->setMaximumWidth(40);
        new QVBoxLayout(panel);
        panel->layout()->setContentsMargins(2, 2, 2, 2);
        inner = addChild(panel, QStringLiteral("inner"), QSize(4, 4),
                         QStringLiteral("border:2px solid red;"));

        unnamed = addChild(&root, QString(), QSize(10, 10), QStringLiteral("margin:4px;"));
        new QVBoxLayout(unnamed);
        belowUnnamed = addChild(unnamed, QStringLiteral("deep"), QSize(10, 10));

        chatView = addChild(&root, QStringLiteral("CChatView"), QSize(10, 10));
        new QVBoxLayout(chatView);
        belowChatView = addChild(chatView, QStringLiteral("insideChat"), QSize(10, 10));

        internal = addChild(&root, QStringLiteral("qt_scrollarea_viewport"), QSize(10, 10));

        label = new QLabel(QStringLiteral("x"), &root);
        label->setObjectName(QStringLiteral("title"));
        label->setMinimumSize(30, 12);
        layout->addWidget(label);
    }
};

// The variable has to be set before the refresh, which lets the new DPI take effect within the
// same process.
void useScreenDpi(int dpi)
{
    qputenv("TOVANE_DPI", QByteArray::number(dpi));
    CommonFun::refreshDpiScale();
}

} // namespace

class TestCommonFunWidgets : public QObject
{
    Q_OBJECT

private slots:
    void scalesNamedTreeOnce();
    void leavesUnnamedChatAndInternalSubtrees();
    void factorOneChangesNothing();
    void font();
};

void TestCommonFunWidgets::scalesNamedTreeOnce()
{
    useScreenDpi(144);
    Tree tree;
    CommonFun::scaleWidgetByDpi(&tree.root);

    // Margins lose their fraction: 5 * 1.5 = 7.5 becomes 7 and 7 * 1.5 = 10.5 becomes 10.
    QCOMPARE(tree.root.layout()->contentsMargins(), QMargins(15, 7, 10, 0));
    QCOMPARE(tree.root.layout()->spacing(), 6);
    // Minimum sizes go up instead: 7 * 1.5 = 10.5 becomes 11.
    QCOMPARE(tree.root.minimumSize(), QSize(150, 11));
    QCOMPARE(tree.root.maximumSize(), QSize(M, M));
    QCOMPARE(tree.root.styleSheet(), QStringLiteral("QLabel{font-size:18px;}"));

    QCOMPARE(tree.panel->minimumSize(), QSize(30, 30));
    QCOMPARE(tree.panel->maximumSize(), QSize(60, M));
    QCOMPARE(tree.panel->layout()->contentsMargins(), QMargins(3, 3, 3, 3));
    QCOMPARE(tree.inner->minimumSize(), QSize(6, 6));
    QCOMPARE(tree.inner->styleSheet(), QStringLiteral("border:3px solid red;"));
    QCOMPARE(tree.label->minimumSize(), QSize(45, 18));
}

void TestCommonFunWidgets::leavesUnnamedChatAndInternalSubtrees()
{
    useScreenDpi(144);
    Tree tree;
    CommonFun::scaleWidgetByDpi(&tree.root);

    // The widgets below the unnamed one and below the chat view have names of their own, yet keep
    // 10 by 10: skipping a widget skips its whole subtree.
    for (QWidget *untouched :
         { tree.unnamed, tree.belowUnnamed, tree.chatView, tree.belowChatView, tree.internal })
        QCOMPARE(untouched->minimumSize(), QSize(10, 10));
    QCOMPARE(tree.unnamed->styleSheet(), QStringLiteral("margin:4px;"));
}

void TestCommonFunWidgets::factorOneChangesNothing()
{
    useScreenDpi(96);
    Tree tree;
    CommonFun::scaleWidgetByDpi(&tree.root);
    // A null widget is accepted and does nothing.
    CommonFun::scaleWidgetByDpi(nullptr);

    QCOMPARE(tree.root.layout()->contentsMargins(), QMargins(10, 5, 7, 0));
    QCOMPARE(tree.root.layout()->spacing(), 4);
    QCOMPARE(tree.root.minimumSize(), QSize(100, 7));
    QCOMPARE(tree.root.styleSheet(), QStringLiteral("QLabel{font-size:12px;}"));
    QCOMPARE(tree.panel->maximumSize(), QSize(40, M));
    QCOMPARE(tree.inner->styleSheet(), QStringLiteral("border:2px solid red;"));
}

void TestCommonFunWidgets::font()
{
    useScreenDpi(192);
    QLabel label;
    QFont font = label.font();
    font.setPointSize(9);
    label.setFont(font);
    CommonFun::scaleFontByDpi(&label);
    // 192 / 96 = 2, so 9 points become 18.
    QCOMPARE(label.font().pointSize(), 18);

    // A font sized in pixels has no point size to scale.
    font.setPixelSize(12);
    label.setFont(font);
    CommonFun::scaleFontByDpi(&label);
    QCOMPARE(label.font().pixelSize(), 12);

    useScreenDpi(96);
    // Setting a point size replaces the pixel size set before, so the font can be scaled again. At
    // factor 1 it stays at 9.
    font.setPointSize(9);
    label.setFont(font);
    CommonFun::scaleFontByDpi(&label);
    QCOMPARE(label.font().pointSize(), 9);
}

TOVANE_TEST_MAIN(TestCommonFunWidgets, QApplication)
#include "tst_commonfun_widgets.moc"

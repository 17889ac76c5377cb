/*
 * Lays three icon buttons in a row that floats over its panel's top-right corner, outside any
 * layout of the panel. Each click hands its event code to the callback. As an event filter on the
 * panel, the row places itself again whenever the panel is resized or shown. The panel must not be
 * null.
 */
#include "standintitlebuttons.h"

#include "core/commonfun.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

StandinTitleButtons::StandinTitleButtons(Post post, QWidget *panel)
    : QWidget(panel)
{
    setObjectName(QStringLiteral("titleButtons"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 5, 0);
    row->setSpacing(0);
    struct Button
    {
        const char *name;
        QString face;
        QString tip;
        int code;
    };
    const Button buttons[] = {
        // The program's icon-font glyphs, as the favourites panel shows them.
        { "btnMin", QString(QChar(0xE62A)), QStringLiteral("最小化"), 4657 },
        { "btnMax", QString(QChar(0xE62B)), QStringLiteral("最大化"), 4658 },
        { "btnClose", QString(QChar(0xE62C)), QStringLiteral("关闭"), 4656 },
    };
    QFont glyphs = CommonFun::getIconFont();
    glyphs.setPixelSize(12);
    for (const Button &shown : buttons) {
        auto *button = new QPushButton(shown.face, this);
        button->setFont(glyphs);
        button->setObjectName(QLatin1String(shown.name));
        button->setToolTip(shown.tip);
        button->setFixedSize(24, 24);
        button->setFlat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral(
            "QPushButton{border:none;color:#666666;background:transparent;}"
            "QPushButton:hover{color:#333333;background:#e8e8e8;}"));
        const int code = shown.code;
        // Both values are captured by copy, because the button table and the loop variable are
        // gone when a click comes.
        connect(button, &QPushButton::clicked, this, [post, code] { post(code); });
        row->addWidget(button);
    }
    // place() needs the final width, so the size is settled first: three buttons of 24 and the
    // right margin of 5 give 77.
    adjustSize();
    panel->installEventFilter(this);
    place();
}

bool StandinTitleButtons::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed: the base class's answer lets it go on to the panel.
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    return QWidget::eventFilter(watched, event);
}

void StandinTitleButtons::place()
{
    const auto *panel = static_cast<QWidget *>(parent());
    // A panel 1000 wide puts the 77 wide row at x = 923. Raising it afterwards keeps it above
    // siblings the panel added later.
    move(panel->width() - width(), 0);
    raise();
}

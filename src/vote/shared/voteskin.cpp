/*
 * Reduces a skin record to the values the vote windows use, and picks and caches their check
 * marks. of copies the values, so a VoteSkin does not follow a later skin change; a new one has to
 * be made from current or of.
 */
#include "shared/voteskin.h"

#include "core/commonfun.h"
#include "records/account/sysuidata.h"

#include <QPixmapCache>
#include <QSize>

VoteSkin VoteSkin::current()
{
    return of(CommonFun::getCurrentSkin());
}

VoteSkin VoteSkin::of(const SysUIData &skin)
{
    VoteSkin vote;
    vote.themeName = skin.themeName;
    vote.buttonColour = skin.color49;
    vote.nameColour = skin.color19;
    vote.greyIconColour = skin.color55;
    vote.themeColour = skin.color4;
    // The order matters once the rules are joined: between equally specific style sheet rules the
    // later one wins.
    vote.checkRadioRules = QStringList { skin.checkBoxStyle,
                                         skin.checkBoxUncheckedHoverStyle,
                                         skin.checkBoxCheckedStyle,
                                         skin.checkBoxCheckedHoverStyle,
                                         skin.checkBoxDisabledStyle,
                                         skin.radioButtonStyle,
                                         skin.radioUncheckedHoverStyle,
                                         skin.radioCheckedStyle,
                                         skin.radioCheckedHoverStyle,
                                         skin.radioDisabledStyle };
    return vote;
}

QString VoteSkin::checkMarkPath(CheckMark look) const
{
    const bool blue = themeName == QLatin1String("ThemeBlue");
    switch (look) {
    case CheckMark::Hover:
        return blue ? QStringLiteral("Resources/images/icon/keim_ic_vote_hover02.png")
                    : QStringLiteral("Resources/images/icon/keim_ic_vote_hover.png");
    case CheckMark::Pressed:
        return blue ? QStringLiteral("Resources/images/icon/keim_ic_vote_pressed02.png")
                    : QStringLiteral("Resources/images/icon/keim_ic_vote_pressed.png");
    // The normal mark leaves the switch for the return below, which does not depend on the theme.
    case CheckMark::Normal:
        break;
    }
    return QStringLiteral("Resources/images/icon/keim_ic_vote_normal.png");
}

QPixmap VoteSkin::checkMark(CheckMark look, const QSize &size) const
{
    // Every option shows a mark and changes it on hover and choice: the
    // scaled marks are kept, so neither the file nor the scaling is redone.
    const QString path = checkMarkPath(look);
    // Path and size are both in the key, so another skin or DPI scale gets its own entry and
    // nothing has to be cleared.
    const QString key
        = QStringLiteral("vote-check-mark:%1:%2x%3").arg(path).arg(size.width()).arg(size.height());
    QPixmap mark;
    // QPixmapCache may drop entries when it is full; the mark is then simply made again. The cache
    // may only be used from the main thread.
    if (!QPixmapCache::find(key, &mark)) {
        mark = QPixmap(path).scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QPixmapCache::insert(key, mark);
    }
    return mark;
}

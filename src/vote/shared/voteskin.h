#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>

class QSize;
class SysUIData;

// The current skin as the vote windows read it: the few colours they paint
// with, the check-box and radio rules, and which check-mark pictures to show.
struct VoteSkin
{
    // The three looks of an option's check mark.
    enum class CheckMark { Normal, Hover, Pressed };

    static VoteSkin current();
    static VoteSkin of(const SysUIData &skin);

    // "Resources/images/icon/keim_ic_vote_<look>[02].png": the "02" pictures
    // belong to the skin named "ThemeBlue" (case-sensitive); the not-chosen
    // mark is the same in every skin.
    QString checkMarkPath(CheckMark look) const;
    // The check mark scaled to `size`, made once per picture and size.
    QPixmap checkMark(CheckMark look, const QSize &size) const;
    // The ten check-box and radio rules joined, in record order.
    QString checkRadioStyles() const { return checkRadioRules.join(QString()); }

    QString themeName;
    QString buttonColour; // primary button background
    QString nameColour; // clickable names
    QString greyIconColour;
    QString themeColour;
    QStringList checkRadioRules; // the ten check-box and radio rules, in record order
};

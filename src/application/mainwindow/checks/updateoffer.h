#pragma once

#include <QString>

// What the beta and gray-release offers decide, apart from their dialog: the
// user's skip keys in "usersInfo.ini", whether an offered version is worth a
// dialog, and what the user's choice writes. A version is skipped only while
// both keys of its channel hold: "ischeaked" is "1" and "versionNum" is the
// offered version exactly.
class UpdateOffer
{
public:
    // The dialog's modes.
    enum Channel { Gray = 1, Beta = 2 };
    // The dialog's answers.
    enum Choice { Closed = 0, Skip = 1, Download = 2 };

    UpdateOffer(Channel channel, const QString &usersInfoIni);

    // False for an empty or skipped version, and for one not newer than the
    // client's (compared part by part; an empty client version offers nothing).
    bool worthOffering(const QString &version, const QString &clientVersion) const;
    // Writes what `choice` means for `version`; true when the download is to
    // be handed to the updater. Beta: closed clears the skip flag, skip sets
    // it with the version, download clears it. Gray: skip sets it with the
    // version, download clears it; closed writes nothing. Other answers write
    // nothing.
    bool applyChoice(int choice, const QString &version) const;

    void skip(const QString &version) const;
    void clearSkip() const;

    QString skipFlagKey() const;
    QString skippedVersionKey() const;

private:
    Channel m_channel;
    QString m_ini;
};

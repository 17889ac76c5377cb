#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

// One stand-in's section of the JSON fixture that TOVANE_STANDIN_FIXTURE
// names:
//   { "TalkCore": { "pluginId": "...", "silent": [4157],
//                   "replies": { "4339": {"bool": true}, "4157": {"record": "FriendData",
//                                "fields": {"jid": "u1"}} } },
//     "SignInPanel": { "loginWindow": true, "login": {...}, "afterLogin": [...] },
//     "TalkPanel": { "caption": "Chats" } }
// A reply is one of "int", "bool", "string", "stringList", "int64", "bytes"
// (base64), "record" (a new heap record with "fields"), "plainText" (the
// request's first text read as HTML and answered as plain text, as a chat
// plug-in digests a rendered message) or "echo" (the request's first text
// unchanged); the value of the last two is not read. A reply may also
// choose by the request's first text: "byFirstString": {"u1": {"int": 3}}
// answers a request starting with "u1" so; other requests get the reply's own
// value, or an empty payload when it has none. A missing or bad fixture reads
// as empty; a bad one is logged.
class StandinFixture
{
public:
    static StandinFixture load(const QString &standinName);

    bool isEmpty() const { return m_section.isEmpty(); }
    QString pluginId() const;
    // "caption": the text of the panel the stand-in supplies; its name when
    // the fixture gives none.
    QString caption() const;
    // "loginWindow": true asks SignInPanel to show its login window, naming
    // the action of the login request it receives.
    bool showsLoginWindow() const;
    // "settingsWindow": true asks PrefPanel to show its settings window when
    // the main program asks for the settings (4306).
    bool showsSettingsWindow() const;
    // SignInPanel's "login": the account, its test "password", "userId",
    // "company", "name", "mobile", "avatar", "showType", "agent",
    // "mobileLogin" and "auto" (log in at once on a new login). Empty when
    // the stand-in has none.
    QJsonObject login() const;
    // SignInPanel's "afterLogin": events posted after a login, each typed as
    // the service stand-in's pushes are ({"code": N, "payload": [...]}).
    QJsonArray afterLogin() const;
    // "trustCertificate": a PEM file whose CA this process trusts, so that
    // the program reaches the dev service over https.
    QString trustedCertificate() const;
    // "pushFeed": true has the stand-in poll the service stand-in's push
    // feed, once a user has logged in, and post its pushes to the main program.
    bool pollsPushFeed() const;
    // "chatId": the chat TalkPanel's emoticon button asks the picker for.
    QString chatId() const;
    // "votes": the vote cards the panel's vote strip shows at first, each
    // {"id", "title", "launcher"}.
    QJsonArray votes() const;
    // SlabCore's "fileTransfer": how it plays the file plug-in
    // (StandinFileTransfer); empty when it does not.
    QJsonObject fileTransfer() const;
    // "calendarPage": the compact calendar TalkPanel's calendar link opens
    // (event 4945, kind 4); the demo's page when the fixture names none.
    QString calendarPage() const;
    bool isSilent(int code) const;
    bool hasReply(int code) const;
    // The reply payload to `request`; a record reply allocates its record and
    // gives its address in *recordAddress and its type in *recordType.
    QByteArray reply(int code, const QByteArray &request, qint64 *recordAddress = nullptr,
                     QString *recordType = nullptr) const;
    // Replaces the reply to `code` (an empty object removes it); false with
    // *error set, and nothing changed, for a malformed reply.
    bool setReply(int code, const QJsonObject &reply, QString *error);

    // Parses a fixture text; false with *error set for a bad one.
    static bool parse(const QByteArray &text, const QString &standinName, QJsonObject *section,
                      QString *error);

private:
    static bool checkReply(const QString &code, const QJsonValue &reply, QString *error);
    QJsonObject replyTo(int code, const QByteArray &request) const;

    QJsonObject m_section;
};

/*
 * Makes numbered voters, packs them into service replies and opens the voters window on a host
 * widget. A list from voters goes through page to become a reply, which belongs to the address
 * given by votersHost and votersPath; fieldsOf decodes what the window asked for. The ids defined
 * at the top are the keys of standinFixture's contact answers, so voters made with them get a
 * known head picture state. Hosted then gives access to the window's table and scrolls it.
 */
#include "voterskit.h"

#include "constants/endpointregistry.h"
#include "voters/voteoptiondetail.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QUrl>
#include <QUrlQuery>

namespace VotersKit {

const QString kHasHead = QStringLiteral("has-head");
const QString kMissingA = QStringLiteral("missing-a");
const QString kMissingB = QStringLiteral("missing-b");
const QString kKnownElsewhere = QStringLiteral("known-elsewhere");
const QString kMyself = QStringLiteral("myself");

VoteOptionSelectInfo voter(const QString &userId, const QString &name, qint64 subTime)
{
    VoteOptionSelectInfo info;
    info.userId = userId;
    info.userName = name;
    info.employeeCode = QStringLiteral("E") + userId;
    info.subTime = subTime;
    return info;
}

// `from` moves both id and time, so lists with the same start join without gaps or repeats:
// voters(20, 20) begins at "p00020", 1200000 ms after `start`.
QList<VoteOptionSelectInfo> voters(int count, int from, qint64 start)
{
    QList<VoteOptionSelectInfo> list;
    list.reserve(count);
    for (int i = from; i < from + count; ++i)
        list << voter(QStringLiteral("p%1").arg(i, 5, 10, QLatin1Char('0')),
                      QStringLiteral("投票人%1").arg(i), start + qint64(i) * 60000);
    return list;
}

FakeReply page(const QList<VoteOptionSelectInfo> &voters)
{
    QJsonArray result;
    // JSON numbers are doubles here, which hold millisecond times exactly up to 2^53.
    for (const VoteOptionSelectInfo &info : voters)
        result.append(QJsonObject { { "userId", info.userId },
                                    { "objectId", info.objectId },
                                    { "userName", info.userName },
                                    { "employeeCode", info.employeeCode },
                                    { "subTime", double(info.subTime) } });
    return FakeReply().setJson(
        QJsonDocument(QJsonObject { { "code", 0 }, { "result", result } }).toJson());
}

QString votersHost()
{
    return QUrl(getUrlCenterVoteQueryVoteUser()).host();
}

QString votersPath()
{
    return QUrl(getUrlCenterVoteQueryVoteUser()).path();
}

// Percent escapes are decoded, but a "+" stays a plus. If a field comes twice, the later value
// replaces the earlier.
QHash<QString, QString> fieldsOf(const FakeRequest &request)
{
    QHash<QString, QString> fields;
    const QUrlQuery query(QString::fromUtf8(request.body));
    for (const auto &pair : query.queryItems(QUrl::FullyDecoded))
        fields.insert(pair.first, pair.second);
    return fields;
}

QJsonObject standinFixture(const QString &headPicture)
{
    auto contact = [](const QString &jid, const QString &photo, int version) {
        return QJsonObject {
            { "record", "FriendData" },
            { "fields",
              QJsonObject { { "jid", jid }, { "photoPath", photo }, { "version", version } } }
        };
    };
    // The outer record has an empty jid and no picture; the known contacts sit below it, each
    // under its own jid. kMyself has no entry there.
    QJsonObject contacts = contact(QString(), QString(), 1);
    contacts.insert("byFirstString",
                    QJsonObject {
                        { kHasHead, contact(kHasHead, headPicture, 4) },
                        { kMissingA, contact(kMissingA, "/nowhere/a.png", kMissingAVersion) },
                        { kMissingB, contact(kMissingB, "", kMissingBVersion) },
                        { kKnownElsewhere, contact(kKnownElsewhere, "", 2) },
                    });
    const QJsonObject fetchedElsewhere {
        { "bool", false },
        { "byFirstString", QJsonObject { { kKnownElsewhere, QJsonObject { { "bool", true } } } } },
    };
    return {
        { "TalkCore",
          QJsonObject {
              { "replies", QJsonObject { { "4157", contacts }, { "4339", fetchedElsewhere } } } } }
    };
}

// `host` is declared before `window`, so it exists when it is passed on as the parent. That parent
// also owns the window, which is why the destructor deletes nothing.
Hosted::Hosted()
    : window(new VoteOptionDetail(&host))
{
    host.resize(600, 400);
    host.show();
    window->show();
    window->move(40, 20);
}

Hosted::~Hosted() = default;

QTableView *Hosted::table() const
{
    return window->findChild<QTableView *>(QStringLiteral("tableView"));
}

// Null if the table's model is of another type. The table itself must exist, as it is used
// unchecked.
QStandardItemModel *Hosted::model() const
{
    return qobject_cast<QStandardItemModel *>(table()->model());
}

void Hosted::scrollToBottom()
{
    // The view lays out new rows when it gets to it; the bar's range follows.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QScrollBar *bar = table()->verticalScrollBar();
    // Setting a scroll bar to the value it already has emits no signal. At the bottom, or with a
    // list too short to scroll (0 equals 0), the window's slot is therefore called directly.
    if (bar->value() == bar->maximum())
        window->slot_ScrollBarValueChang(bar->maximum());
    else
        bar->setValue(bar->maximum());
}

} // namespace VotersKit

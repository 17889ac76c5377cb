#pragma once

#include "devserviceprocess.h"
#include "fakeservice.h"
#include "recordkit.h"
#include "records/contacts/vcardinfo.h"
#include "records/feed/appointdata.h"
#include "records/feed/cmultimeeinginfo.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QStringList>
#include <QVariant>

// The program never queues the room a started meeting reports; the tests
// register it only so that their signal spies can hold it.
Q_DECLARE_METATYPE(CMultiMeeingInfo)
[[maybe_unused]] static const int bookingkitMetaTypeIds[] = {
    qRegisterMetaType<CMultiMeeingInfo>("CMultiMeeingInfo"),
};

// What the booking clients' tests share: a signal's arguments as lines to
// compare, and the dev service answering the demo's replies file.
namespace BookingKit {

// One line per argument, or per member of a record argument: "0=5",
// "1=\"text\"" (a null text shows as an empty one), "2.preId=\"p1\"",
// "1.size=3", "1.[0].userId=\"u1\"".
inline QStringList describe(const QList<QVariant> &args)
{
    QStringList lines;
    for (int i = 0; i < args.size(); ++i) {
        const QVariant &arg = args.at(i);
        const QString name = QString::number(i);
        if (arg.userType() == qMetaTypeId<AppointData>()) {
            for (const QString &line : RecordKit::dumpOf(arg.value<AppointData>()))
                lines << name + QLatin1Char('.') + line;
        } else if (arg.userType() == qMetaTypeId<QList<VcardInfo>>()) {
            const QList<VcardInfo> cards = arg.value<QList<VcardInfo>>();
            lines << name + QStringLiteral(".size=") + QString::number(cards.size());
            for (int k = 0; k < cards.size(); ++k)
                for (const QString &line : RecordKit::dumpOf(cards.at(k)))
                    lines << QStringLiteral("%1.[%2].%3").arg(name).arg(k).arg(line);
        } else if (arg.userType() == QMetaType::QString) {
            lines << name + QStringLiteral("=\"") + arg.toString() + QLatin1Char('"');
        } else {
            lines << name + QLatin1Char('=') + arg.toString();
        }
    }
    return lines;
}

// How a signal's arguments differ from `defaults` but for the lines expected
// to change; empty when they do not. A list of members is compared with as
// many default members.
inline QString differences(const QList<QVariant> &args, const QList<QVariant> &defaults,
                           const QStringList &expected)
{
    QList<QVariant> blank = defaults;
    for (int i = 0; i < args.size() && i < blank.size(); ++i) {
        if (args.at(i).userType() == qMetaTypeId<QList<VcardInfo>>()) {
            const int size = args.at(i).value<QList<VcardInfo>>().size();
            QList<VcardInfo> cards;
            for (int k = 0; k < size; ++k)
                cards.append(VcardInfo());
            blank[i] = QVariant::fromValue(cards);
        }
    }
    return RecordKit::differences(describe(args), describe(blank), expected);
}

// tovane-devservice serving the demo's replies file (devserviceprocess.h).
using DevService = DevServiceProcess;

} // namespace BookingKit

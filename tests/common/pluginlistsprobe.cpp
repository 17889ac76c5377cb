// Prints what the plug-in lists and the "allurl.ini" holder give in this
// process; run as a copy placed beside the ini file of a test case.
#include "constants/pluginlists.h"
#include "constants/serverurlregistry.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    ServerUrlRegistry *first = openAllUrlIni();
    ServerUrlRegistry *second = openAllUrlIni();
    out << "macdylib=" << getMacPluginList() << '\n';
    out << "same=" << (first == second && first && first->settings ? 1 : 0) << '\n';
    out << "default="
        << first->settings->value(QStringLiteral("/no/such/key"), QStringLiteral("caller-default"))
               .toString()
        << '\n';
    // The list must come from the very same holder.
    out << "sameAfterList=" << (openAllUrlIni() == first ? 1 : 0) << '\n';
    return 0;
}

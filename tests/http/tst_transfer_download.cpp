#include "testmain.h"
#include "transferfixture.h"
class T : public QObject { Q_OBJECT };
TOVANE_TEST_MAIN(T, QCoreApplication)
#include "tst_transfer_download.moc"

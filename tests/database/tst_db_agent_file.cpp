#include "testmain.h"
class T : public QObject { Q_OBJECT };
TOVANE_TEST_MAIN(T, QCoreApplication)
#include "tst_db_agent_file.moc"

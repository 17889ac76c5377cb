// The frame peeker hands frames on only between its init and its stop: a
// frame pushed before or after asks for no stream at all.
#include "testmain.h"

#include "framepeeker.h"

#include <vector>

using ravo::mixcore::FramePeeker;

namespace {

// The controller's stand-in: counts the streams the peeker asks for and knows
// none, so a push ends there.
struct StreamRequests
{
    int asked = 0;

    static RtcSource *lookUp(const char *, void *controller)
    {
        ++static_cast<StreamRequests *>(controller)->asked;
        return nullptr;
    }
};

void pushOneFrame(FramePeeker *peeker, bool audio)
{
    if (audio) {
        const std::vector<int16_t> tone(882, 100);
        peeker->pushAudio("a", tone.data(), 16, 44100, 2, 441, 1);
        return;
    }
    const std::vector<uint8_t> plane(64 * 64, 128);
    peeker->pushVideo("a", 1, 0, 64, 64, 64, 32, 32, plane.data(), plane.data(), plane.data(), 1);
}

} // namespace

class TestFramePeeker : public QObject
{
    Q_OBJECT

private slots:
    void pushedOnlyWhileStarted_data();
    void pushedOnlyWhileStarted();
};

void TestFramePeeker::pushedOnlyWhileStarted_data()
{
    QTest::addColumn<bool>("audio");
    QTest::newRow("audio") << true;
    QTest::newRow("video") << false;
}

void TestFramePeeker::pushedOnlyWhileStarted()
{
    QFETCH(bool, audio);
    StreamRequests requests;
    FramePeeker peeker;
    peeker.setCallbacks(&requests, &StreamRequests::lookUp);
    pushOneFrame(&peeker, audio);
    QCOMPARE(requests.asked, 0);
    QVERIFY(peeker.init());
    pushOneFrame(&peeker, audio);
    QCOMPARE(requests.asked, 1);
    peeker.stop();
    pushOneFrame(&peeker, audio);
    QCOMPARE(requests.asked, 1);
    // Started again, it hands frames on again.
    QVERIFY(peeker.init());
    pushOneFrame(&peeker, audio);
    QCOMPARE(requests.asked, 2);
}

TOVANE_TEST_MAIN(TestFramePeeker, QCoreApplication)
#include "tst_framepeeker.moc"

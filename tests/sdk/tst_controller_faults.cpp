#include "testmain.h"

#include "controler.h"
#include "framepeeker.h"
#include "sdktestsupport.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <new>

using ravo::mixcore::Controler;
using ravo::mixcore::FramePeeker;

using SdkTest::fact;
using SdkTest::facts;

// This program's own operator new: a throwing allocation can be made to fail
// on one thread, as when memory runs out. Everything else is plain malloc, so
// the sanitizers still see every allocation and every free.
namespace {

constexpr std::size_t kNoFailure = SIZE_MAX;
constexpr std::size_t kEverySize = 0;
thread_local std::size_t t_failingSize = kNoFailure;

void *allocate(std::size_t size) noexcept
{
    return std::malloc(size ? size : 1);
}

// Throwing allocations of `size` bytes (kEverySize: of any size) fail on the
// calling thread while it exists; allocations that may return null never do.
class FailingAllocations
{
public:
    explicit FailingAllocations(std::size_t size) { t_failingSize = size; }
    ~FailingAllocations() { t_failingSize = kNoFailure; }
    FailingAllocations(const FailingAllocations &) = delete;
    FailingAllocations &operator=(const FailingAllocations &) = delete;
};

} // namespace

void *operator new(std::size_t size)
{
    if (t_failingSize == kEverySize || t_failingSize == size)
        throw std::bad_alloc();
    if (void *memory = allocate(size))
        return memory;
    throw std::bad_alloc();
}

void *operator new[](std::size_t size)
{
    return operator new(size);
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return allocate(size);
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return allocate(size);
}

void operator delete(void *memory) noexcept
{
    std::free(memory);
}

void operator delete[](void *memory) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void *memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, const std::nothrow_t &) noexcept
{
    std::free(memory);
}

void operator delete[](void *memory, const std::nothrow_t &) noexcept
{
    std::free(memory);
}

namespace {

// One window on the 720P canvas: enough for init to load a layout.
const char kOneWindow[] = R"({"key": 1, "wincnt": 1,
    "source0": {"index": 0, "left": 0, "top": 0, "width": 1280, "height": 720}})";

struct CodeRecorder
{
    QStringList codes;
    static void record(void *opaque, int32_t code, const char *)
    {
        static_cast<CodeRecorder *>(opaque)->codes << QString::number(code);
    }
};

} // namespace

// A controller that released the running stream library takes it over again;
// when its thread cannot be made, init says so with the thread's own code.
TOVANE_CHILD_CASE(takeoverWithoutThread)
{
    Q_UNUSED(args);
    SdkTest::keepStreamLibrariesLoaded();
    CodeRecorder recorder;
    auto *controller = static_cast<Controler *>(create_veiler());
    StreamingParam streaming { &recorder, &CodeRecorder::record };
    controller->setParam(PARAM_STREAMING, &streaming);
    if (!controller->init())
        return 1;
    controller->release();

    recorder.codes.clear();
    bool taken = true;
    {
        const FailingAllocations failing(kEverySize);
        taken = controller->init();
    }
    fact("init", taken ? "true" : "false");
    fact("codes", recorder.codes.join(QLatin1Char(',')));

    recorder.codes.clear();
    fact("retry", controller->init() ? "true" : "false");
    fact("retryCodes", recorder.codes.join(QLatin1Char(',')));
    controller->release();
    delete_veiler(controller);
    return 0;
}

class TestControllerFaults : public QObject
{
    Q_OBJECT

private slots:
    void createWithoutMemory();
    void takeoverWithoutThread();
};

void TestControllerFaults::createWithoutMemory()
{
    // Only the frame peeker's allocation fails, not the controller's own.
    QVERIFY(sizeof(FramePeeker) != sizeof(Controler));
    ravo::mixtro *made = reinterpret_cast<ravo::mixtro *>(1);
    {
        const FailingAllocations failing(sizeof(FramePeeker));
        made = create_veiler();
    }
    QCOMPARE(made, nullptr);

    made = create_veiler();
    QVERIFY(made);
    delete_veiler(made);
}

void TestControllerFaults::takeoverWithoutThread()
{
    const QString dir = TestSupport::makeCaseDir(QStringLiteral("takeover"));
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/layouts/720P")));
    QFile layout(dir + QStringLiteral("/layouts/720P/one.json"));
    QVERIFY(layout.open(QIODevice::WriteOnly) && layout.write(kOneWindow) > 0);
    layout.close();
    QVERIFY(SdkTest::copyShippedData(dir));

    const TestSupport::ChildResult run
        = TestSupport::runChild(QStringLiteral("takeoverWithoutThread"), {}, QString(), dir);
    QVERIFY2(!run.crashed && run.exitCode == 0, run.standardError.right(6000).constData());
    const QMap<QString, QString> seen = facts(run.standardOutput);
    QCOMPARE(seen.value("init"), QStringLiteral("false"));
    QCOMPARE(seen.value("codes"), QStringLiteral("104"));
    // Nothing half made stays behind: the next try takes the library over.
    QCOMPARE(seen.value("retry"), QStringLiteral("true"));
    QCOMPARE(seen.value("retryCodes"), QStringLiteral("101"));
}

TOVANE_TEST_MAIN(TestControllerFaults, QCoreApplication)

#include "tst_controller_faults.moc"

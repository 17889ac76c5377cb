#include "contextlayout/contextvalues.h"
#include "testmain.h"
#include "testpaths.h"

#include <QLibrary>

// The plug-ins compile the context's declaration themselves and work on the
// program's object by pointer. A library built separately from the same
// header, as the plug-in stand-ins are, must see every member where the
// program put it, and the program must see what the library wrote.
class TestContextLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameSize();
    void libraryWritesProgramReads();
    void programWritesLibraryReads();
    void bothWriteOneContext();

private:
    QLibrary m_library { TestPaths::inBuildTree(CONTEXT_PROBE_LIBRARY) };
    int (*m_size)() = nullptr;
    void (*m_fill)(AppContext *, int) = nullptr;
    bool (*m_check)(AppContext *, int, char *, int) = nullptr;
};

void TestContextLayout::initTestCase()
{
    QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
    m_size = reinterpret_cast<int (*)()>(m_library.resolve("tovaneProbeContextSize"));
    m_fill = reinterpret_cast<void (*)(AppContext *, int)>(m_library.resolve("tovaneProbeFill"));
    m_check = reinterpret_cast<bool (*)(AppContext *, int, char *, int)>(
        m_library.resolve("tovaneProbeCheck"));
    QVERIFY(m_size && m_fill && m_check);
}

void TestContextLayout::sameSize()
{
    QCOMPARE(m_size(), int(sizeof(AppContext)));
}

void TestContextLayout::libraryWritesProgramReads()
{
    AppContext context;
    m_fill(&context, 1);
    QCOMPARE(checkContext(context, 1), QString());
}

void TestContextLayout::programWritesLibraryReads()
{
    AppContext context;
    fillContext(context, 2);
    char report[256] = {};
    QVERIFY2(m_check(&context, 2, report, sizeof(report)), report);
}

void TestContextLayout::bothWriteOneContext()
{
    // Values written by one side are replaced by the other and released by
    // whichever side holds the last reference, on the heap both share.
    auto *context = new AppContext;
    fillContext(*context, 3);
    m_fill(context, 4);
    fillContext(*context, 5);
    char report[256] = {};
    QVERIFY2(!m_check(context, 4, report, sizeof(report)), "old values survived");
    QVERIFY2(m_check(context, 5, report, sizeof(report)), report);
    delete context;
}

TOVANE_TEST_MAIN(TestContextLayout, QCoreApplication)
#include "tst_context_layout.moc"

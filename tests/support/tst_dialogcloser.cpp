#include "childprocess.h"
#include "dialogcloser.h"
#include "testmain.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Cases whose answer does not close the file dialog: Qt asks again. Each is
// meant to fail with a message naming the dialog, not to hang.
class StuckDialogCases : public QObject
{
    Q_OBJECT

private slots:
    void answerThatQtRefuses_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("acceptMode");
        QTest::addColumn<bool>("fileExists");
        // "File not found" asked of an open dialog; "replace it?" of a save one.
        QTest::newRow("missing file") << QStringLiteral("Open a missing picture")
                                      << int(QFileDialog::AcceptOpen) << false;
        QTest::newRow("overwrite") << QStringLiteral("Save over a picture")
                                   << int(QFileDialog::AcceptSave) << true;
    }

    void answerThatQtRefuses()
    {
        QFETCH(QString, title);
        QFETCH(int, acceptMode);
        QFETCH(bool, fileExists);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("picture.png"));
        if (fileExists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QFileDialog dialog(nullptr, title, folder.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptMode(acceptMode));
        dialog.setFileMode(acceptMode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                                 : QFileDialog::AnyFile);
        DialogCloser closer([&](QFileDialog *shown) { DialogCloser::choose(shown, path); });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(closer.stuck(), QStringList { title });
    }
};

} // namespace

// Runs the cases above as a test program of their own: their failures are
// the point, so the parent reads them from the output.
TOVANE_CHILD_CASE(stuckDialogs)
{
    Q_UNUSED(args)
    StuckDialogCases cases;
    return QTest::qExec(&cases, QStringList { QStringLiteral("stuckDialogs") });
}

class TestDialogCloser : public QObject
{
    Q_OBJECT

private slots:
    void failsInsteadOfHanging();
};

// A dialog still open after its answer is rejected, and the case fails naming
// it, instead of waiting for ctest's time-out.
void TestDialogCloser::failsInsteadOfHanging()
{
    // The wait for the dialog to close after its answer goes by the time-out scale.
    const QByteArray scale = qgetenv("TOVANE_TIMEOUT_SCALE");
    qputenv("TOVANE_TIMEOUT_SCALE", "0.05");
    const TestSupport::ChildResult child = TestSupport::runChild(QStringLiteral("stuckDialogs"));
    qputenv("TOVANE_TIMEOUT_SCALE", scale);
    QVERIFY2(!child.crashed, child.standardError.right(4000).constData());
    const QString output = QString::fromUtf8(child.standardOutput);
    // Both cases failed, and nothing else.
    QVERIFY2(child.exitCode == 2, qPrintable(output + QString::fromUtf8(child.standardError.right(4000))));
    for (const char *row : { "missing file", "overwrite" }) {
        const QString failed = QStringLiteral("FAIL!  : StuckDialogCases::answerThatQtRefuses(%1)")
                                   .arg(QLatin1String(row));
        QVERIFY2(output.contains(failed), qPrintable(output));
    }
    QVERIFY2(output.contains(QStringLiteral("\"Open a missing picture\"")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("\"Save over a picture\"")), qPrintable(output));
}

TOVANE_TEST_MAIN(TestDialogCloser, QApplication)
#include "tst_dialogcloser.moc"

/*
 * Sets up what a control needs before it is shown (working folder, application context, skin,
 * language), then feeds it key events and reads back its pixels. installContext changes two
 * process-wide things, the working folder and the global context; the returned owner undoes the
 * second and leaves the first.
 */
#include "controlstestkit.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "testenvironment.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSettings>
#include <QTest>
#include <QWidget>

namespace ControlsTestKit {

QString programFolder()
{
    return QFileInfo(TestSupport::resourcesDir()).absolutePath();
}

void addFactorRows()
{
    QTest::addColumn<QByteArray>("dpi");
    QTest::addColumn<int>("factor");
    QTest::newRow("factor 1") << QByteArray("96") << 1;
    QTest::newRow("factor 2") << QByteArray("192") << 2;
}

std::shared_ptr<AppContext> installContext()
{
    QDir::setCurrent(programFolder());
    // Clears the global pointer if it still names this context. When a test assigns a new context
    // over an old one, the new one is installed before the old one is released, and an
    // unconditional clear would wipe it out.
    auto context = std::shared_ptr<AppContext>(new AppContext, [](AppContext *owned) {
        if (CommonFun::getAppContext() == owned)
            CommonFun::setAppContext(nullptr);
        delete owned;
    });
    CommonFun::setAppContext(context.get());
    return context;
}

SysUIData skinNamed(const QString &themeName)
{
    SysUIData skin;
    skin.fillDefaultSkin();
    skin.themeName = themeName;
    return skin;
}

void useSkin(const SysUIData &skin)
{
    CommonFun::getCurrentSkin();
    CommonFun::setCurrentSkin(skin);
}

void setLanguage(const QString &language)
{
    QSettings settings(CommonFun::getNewIMInfoIniPath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("languageSetting/language"), language);
    settings.sync();
}

void typeCharacters(QWidget *target, const QString &text)
{
    // Steps by one or two units: "a" followed by U+1F600 is three units but two events. A
    // surrogate without its partner goes out alone as one unit.
    for (int at = 0; at < text.size();) {
        const int units = text.at(at).isHighSurrogate() && at + 1 < text.size()
                && text.at(at + 1).isLowSurrogate()
            ? 2
            : 1;
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text.mid(at, units));
        QApplication::sendEvent(target, &press);
        at += units;
    }
}

QImage grabImage(QWidget *widget)
{
    // ARGB32 is not premultiplied, so a translucent pixel keeps its own colour.
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

bool near(const QColor &actual, const QColor &expected, int tolerance)
{
    // The bound is inclusive and applies to each channel alone: with a tolerance of 2, 253 matches
    // 255 and 252 does not.
    return qAbs(actual.red() - expected.red()) <= tolerance
        && qAbs(actual.green() - expected.green()) <= tolerance
        && qAbs(actual.blue() - expected.blue()) <= tolerance
        && qAbs(actual.alpha() - expected.alpha()) <= tolerance;
}

QString describe(const QColor &colour)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

} // namespace ControlsTestKit

// DPI scaling: sizes written for a 96-dpi screen, scaled for the current one.
#include "core/commonfun.h"

#include "platform.h"

#include <QLayout>
#include <QWidget>

#include <atomic>
#include <cmath>
#include <limits>

namespace {

// Constant-initialised, so file-level constants of other units may scale
// themselves during static initialisation.
std::atomic<bool> g_dpiScaleKnown { false };
std::atomic<double> g_dpiScale { 0.0 };

constexpr int kUnboundedSize = 16777215; // QWIDGETSIZE_MAX

double scaleForDpi(int dpi)
{
    // The thresholds sit just below the round values so that an exact ratio
    // such as 1.5 lands on its own step.
    static const struct
    {
        double from;
        double factor;
    } steps[] = { { 3.9999999999, 4.0 }, { 3.4999999999, 3.5 }, { 2.9999999999, 3.0 },
                  { 2.4999999999, 2.5 }, { 1.9999999999, 2.0 }, { 1.4999999999, 1.5 },
                  { 1.1999999999, 1.2 } };
    const double ratio = dpi / 96.0;
    for (const auto &step : steps) {
        if (ratio >= step.from)
            return step.factor;
    }
    return 1.0;
}

// Converts toward zero (or to the nearest integer), saturating at the ends of
// int so that a huge input cannot overflow the conversion.
int clampToInt(double value)
{
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

int scaleDimension(int value, double factor)
{
    return clampToInt(double(std::lround(double(value) * factor)));
}

bool startsWithDigit(const QString &token)
{
    return !token.isEmpty() && token.at(0).isDigit();
}

} // namespace

int CommonFun::getScreenDpi()
{
    return Platform::screenDpi();
}

double CommonFun::getDpiScale()
{
    if (g_dpiScaleKnown.load(std::memory_order_acquire))
        return g_dpiScale.load(std::memory_order_relaxed);
    const double scale = scaleForDpi(getScreenDpi());
    g_dpiScale.store(scale, std::memory_order_relaxed);
    g_dpiScaleKnown.store(true, std::memory_order_release);
    return scale;
}

int CommonFun::refreshDpiScale()
{
    const int dpi = getScreenDpi();
    g_dpiScale.store(scaleForDpi(dpi), std::memory_order_relaxed);
    return dpi;
}

bool CommonFun::isHighDpi()
{
    return g_dpiScale.load(std::memory_order_relaxed) > 1.0;
}

int CommonFun::scaleByDpi(int value)
{
    const double factor = getDpiScale();
    if (factor == 1.0)
        return value;
    return clampToInt(value * factor);
}

int CommonFun::unscaleByDpi(int value)
{
    const double factor = getDpiScale();
    if (factor == 1.0)
        return value;
    return clampToInt(value / factor);
}

double CommonFun::scaleRealByDpi(double value)
{
    const double factor = getDpiScale();
    return factor == 1.0 ? value : value * factor;
}

QPoint CommonFun::scalePointByDpi(int x, int y)
{
    return QPoint(scaleByDpi(x), scaleByDpi(y));
}

QMargins CommonFun::scaleMarginsByDpi(int left, int top, int right, int bottom)
{
    return QMargins(scaleByDpi(left), scaleByDpi(top), scaleByDpi(right), scaleByDpi(bottom));
}

QSize CommonFun::scaleSizeByDpi(const QSize &size)
{
    const double factor = getDpiScale();
    if (factor == 1.0)
        return size;
    // An unbounded dimension stays unbounded.
    const bool widthUnbounded = size.width() >= kUnboundedSize;
    const bool heightUnbounded = size.height() >= kUnboundedSize;
    return QSize(widthUnbounded ? size.width() : scaleDimension(size.width(), factor),
                 heightUnbounded ? size.height() : scaleDimension(size.height(), factor));
}

QRect CommonFun::scaleRectByDpi(const QRect &rect)
{
    if (getDpiScale() == 1.0)
        return rect;
    return QRect(rect.topLeft(), scaleSizeByDpi(rect.size()));
}

QString CommonFun::scaleStyleSheetByDpi(const QString &styleSheet)
{
    if (getDpiScale() == 1.0 || styleSheet.isEmpty()
        || !styleSheet.contains(QLatin1String("px"), Qt::CaseInsensitive))
        return styleSheet;

    // A length is a run of digits followed by "p" and then "x" or "t"; only a
    // lower-case "p" completes it. Everything else is copied as it stands.
    QString result;
    result.reserve(styleSheet.size() + 16);
    QString token;
    for (const QChar ch : styleSheet) {
        if (ch.isDigit() && ch.unicode() < 128) {
            token.append(ch);
            continue;
        }
        const ushort c = ch.unicode();
        if ((c == 'p' || c == 'P') && startsWithDigit(token)) {
            token.append(ch);
            continue;
        }
        const bool completesLength
            = token.size() >= 2 && startsWithDigit(token) && token.endsWith(QLatin1Char('p'));
        if (completesLength && (c == 'x' || c == 'X')) {
            const int n = token.leftRef(token.size() - 1).toInt();
            result += QString::number(scaleByDpi(n)) + QLatin1String("px");
            token.clear();
            continue;
        }
        if (completesLength && (c == 't' || c == 'T')) {
            const int n = token.leftRef(token.size() - 1).toInt();
            result += QString::number(qint64(scaleByDpi(n)) * 4 / 3) + QLatin1String("px");
            token.clear();
            continue;
        }
        token.append(ch);
        result += token;
        token.clear();
    }
    result += token;
    return result;
}

void CommonFun::scaleWidgetByDpi(QWidget *widget)
{
    if (!widget || getDpiScale() == 1.0)
        return;

    if (QLayout *layout = widget->layout()) {
        const QMargins m = layout->contentsMargins();
        layout->setContentsMargins(scaleMarginsByDpi(m.left(), m.top(), m.right(), m.bottom()));
        layout->setSpacing(scaleByDpi(layout->spacing()));
    }
    widget->setMinimumSize(scaleSizeByDpi(widget->minimumSize()));
    widget->setMaximumSize(scaleSizeByDpi(widget->maximumSize()));
    const QString styleSheet = widget->styleSheet();
    const QString scaled = scaleStyleSheetByDpi(styleSheet);
    if (scaled != styleSheet)
        widget->setStyleSheet(scaled);

    // Only named widgets are scaled; the chat view, Qt's own internal children
    // and unnamed children keep their sizes, together with everything below.
    for (QObject *child : widget->children()) {
        if (!child)
            continue;
        const QString name = child->objectName();
        if (name.isEmpty() || name == QLatin1String("CChatView")
            || name.startsWith(QLatin1String("qt_")))
            continue;
        if (QWidget *childWidget = qobject_cast<QWidget *>(child))
            scaleWidgetByDpi(childWidget);
    }
}

void CommonFun::scaleFontByDpi(QWidget *widget)
{
    if (!widget || getDpiScale() == 1.0)
        return;
    QFont font = widget->font();
    // A font sized in pixels reports no point size; there is nothing to scale.
    if (font.pointSize() <= 0)
        return;
    font.setPointSize(scaleByDpi(font.pointSize()));
    widget->setFont(font);
}

/*
 * Collects streamed pieces into one entry and submits it from the destructor, at the end of the
 * logging statement. It also shortens source paths for the location text.
 */
#include "log/clogstatement.h"

#include "log/clogmanger.h"

#include <cstring>

namespace {

// The source root is where this file's own path, as compiled, leaves off.
QString sourceRoot()
{
    static const QString root = [] {
        const QString self = QString::fromUtf8(__FILE__);
        const QLatin1String relative("src/common/log/clogstatement.cpp");
        return self.endsWith(relative) ? self.left(self.size() - relative.size()) : QString();
    }();
    return root;
}

} // namespace

CLogStatement::CLogStatement(int level, const QString &location)
    : m_level(level)
    , m_location(location)
{ }

CLogStatement::~CLogStatement()
{
    // The flag starts true, so a statement without pieces still writes an empty entry; after a
    // closing "\n" nothing is submitted twice.
    if (m_pending)
        submit();
}

CLogStatement &CLogStatement::operator<<(const char *text)
{
    if (text && std::strcmp(text, "\n") == 0) {
        submit();
        m_pending = false;
        return *this;
    }
    LogText::append(m_message, text);
    m_pending = true;
    return *this;
}

void CLogStatement::submit()
{
    CLogManger::instance()->write(m_level, m_location, m_message);
    m_message.clear();
}

QString CLogStatement::locationText(const char *file, int line)
{
    QString path = QString::fromUtf8(file);
    const QString root = sourceRoot();
    if (!root.isEmpty() && path.startsWith(root))
        path.remove(0, root.size());
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return path + QLatin1Char(':') + QString::number(line);
}

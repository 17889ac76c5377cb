#pragma once

#include "core/appcontext.h"

#include <QString>

#include <memory>

class CModifyConfigFile;

// An application context with a configuration writer, as start-up leaves it,
// for the settings tests. Made per test case; the writer goes with it.
class ConfigFixture
{
public:
    ConfigFixture();
    ~ConfigFixture();

    AppContext &context() { return m_context; }
    CModifyConfigFile *writer() const { return m_writer; }

    // Returns once the writer has applied every request made before: a
    // blocking call queued behind them on the writer's thread.
    void waitForWriter() const;

private:
    AppContext m_context;
    CModifyConfigFile *m_writer = nullptr;
};

namespace IniText {

// The raw text after "name=" in section [group] of an ini file, as Qt stored
// it; a null text when the file has no such line.
QString storedText(const QString &path, const QString &group, const QString &name);

void writeFile(const QString &path, const QByteArray &content);
QByteArray readFile(const QString &path);
// The text's UTF-8 in base64, as the settings store some values.
QString base64(const QString &text);

} // namespace IniText

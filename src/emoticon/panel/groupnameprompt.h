#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>

// Asks for a custom group's name in the program's input dialog until the
// user gives a usable one or gives up. A name loses every "," and every "/"
// and "\": the first separates names in the group list file, the others
// would make the group's folder key a path. An empty result, or one the
// caller reports as taken, is refused with a message and asked for again.
class GroupNamePrompt
{
    Q_DECLARE_TR_FUNCTIONS(GroupNamePrompt)

public:
    static constexpr int kMaxNameLength = 10;

    static QString cleaned(const QString &name);
    // The accepted name; empty when the user cancelled.
    static QString ask(const QString &title, const QString &initialText,
                       const std::function<bool(const QString &)> &isTaken);
};

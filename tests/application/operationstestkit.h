#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

class CPassportLoginServer;
class FakeService;
class MainWindowBed;
class QWidget;

// What the tests of the window's operations share beside the main-window bed.
namespace OperationsTestKit {

// Puts the on-demand stand-ins into the plug-ins folder the bed made, so that
// the window can load them; `except` stay absent.
void addOnDemandStandins(const QStringList &except = {});

// The click-statistics ids recorded so far, in order.
QStringList clickIds();

// The values of an event a stand-in received, as the decode table read them.
QVariantList argsOf(const QJsonObject &event);

// Answers the next modal dialog once it shows (its text in *seen), closing
// it; returns at once. Runs until one was answered or `timeoutMs` passed.
void closeNextModal(QString *seen, int timeoutMs = 10000);
// The texts of a widget and its children, joined with "\n".
QString textsOf(QWidget *widget);

// FakeService as the program's proxy and origin, its CA trusted, with a
// passport holder in the bed's context.
class Service
{
public:
    Service();
    ~Service();
    bool start(MainWindowBed &bed);
    FakeService &fake() { return *m_service; }

private:
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<CPassportLoginServer> m_holder;
};

} // namespace OperationsTestKit

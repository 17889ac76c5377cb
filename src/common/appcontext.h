#pragma once

// The one process-wide data block. Start-up creates it, registers it with
// CommonFun::setAppContext and hands its address to every plug-in, which reads
// it through its own copy of this declaration: the members keep their order,
// types and widths, and the class has no virtual functions.
class AppContext
{
public:
    AppContext() = default;
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    // 0 production ("PRD"), 1 "SIT", 2 "PRE", 3 "PREXG". Set once by start-up
    // before any plug-in is loaded; read by every endpoint getter.
    int getEnvironmentType() const;
    void setEnvironmentType(int type);

private:
    int m_environmentType = 0;
};

#pragma once

class AppContext;

// The program's static helpers.
class CommonFun
{
public:
    CommonFun() = delete;

    // The application context; null until start-up has created it.
    static void setAppContext(AppContext *context);
    static AppContext *getAppContext();

    // The context's environment kind (0 production, 1 SIT, 2 PRE, 3 PREXG), read
    // afresh on every call; 0 while no context exists.
    static int getEnvironmentType();
};

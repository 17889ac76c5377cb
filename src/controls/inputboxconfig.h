#pragma once

#include <QString>

// Which parts an InputBox row has; passed once to InputBox::init.
struct InputBoxConfig
{
    QString placeholder;
    // Characters; not applied in password mode.
    int maxLength = 32767;
    // A classic regular expression the text must match; empty for none.
    QString pattern;
    bool showLeftLabel = false;
    QString leftLabelText;
    bool password = false;
    bool showVerifyCodeButton = false;
    bool showCountdown = false;
    bool showPictureButton = false;
};

#pragma once

#include <QString>

// The player program of this platform (Debian's mplayer in slave mode) and its
// output drivers. Only tests set TOVANE_PLAYER_AO and TOVANE_PLAYER_VO
// (to "null"); they replace the audio and video driver.
class MediaPlayerProgram
{
public:
    static QString programName(); // "mplayer"
    static QString audioDriver(); // "sdl"
    static QString videoDriver(); // "xv,x11": tried in order, drawing into "-wid"

    // The program to run: the application directory's "Player/mplayer" when it
    // is an executable file, else the one on the system path; empty when there
    // is none. Never a folder the user's downloads can write.
    static QString find();
};

#pragma once

// The inbound rows through which the plug-ins reach the vote windows: launch
// a colleague-circle vote (4708) or a chat vote (4709), open a vote's details
// (4712) and show the vote centre (4713).
namespace VoteEventRows {

// Adds every row; false when the bus refused one.
bool add();

} // namespace VoteEventRows

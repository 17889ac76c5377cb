#pragma once

// The inbound rows of the version and database checks: 4207 the gray-release
// offer, 4705 and 5117 the database check.
namespace CheckEventRows {

bool add();

} // namespace CheckEventRows

#pragma once

// The participants of the event bus, named by GUID. GUIDs are compared
// exactly and case-sensitively everywhere. Shared with the plug-ins.

// The main program's inbound handler, and the source of its own events.
inline constexpr char PLUGIN_ID_MAIN[] = "{D2421E81-FC91-45ce-BA71-7116B45D04B1}";
// The common-controls library's receiver.
inline constexpr char PLUGIN_ID_LIBCTRLS[] = "{04B97A92-2271-4890-83DF-412ABA9ABCA4}";

// Core plug-ins, loaded at start-up from the whitelist.
inline constexpr char PLUGIN_ID_SIGNINPANEL[] = "{03228C5F-30DF-4ec3-8B27-81AF79DF0A6A}";
inline constexpr char PLUGIN_ID_SIGNINCORE[] = "{8732B5E7-2377-4061-937E-B3D7A27B6483}";
inline constexpr char PLUGIN_ID_TALKCORE[] = "{7123C2B9-E89C-0CC5-5B1E-9496BB7427C8}";
inline constexpr char PLUGIN_ID_PEERCORE[] = "{5EE3221F-AC38-4b54-9DDF-83773A91981B}";
inline constexpr char PLUGIN_ID_PEERPANEL[] = "{77CCE3F9-79F5-C5E8-17E7-F6B7389AAA6E}";
inline constexpr char PLUGIN_ID_SLABCORE[] = "{2172813C-E314-727B-CD3B-E3A469DA945C}";

// Plug-ins loaded on demand (event 5119).
inline constexpr char PLUGIN_ID_PREFPANEL[] = "{2172813C-E314-727B-CD3B-E3A469DA6521}";
inline constexpr char PLUGIN_ID_AVCORE[] = "{B488FA93-917F-4D48-8356-56CE1AC78EFD}";
inline constexpr char PLUGIN_ID_FEEDPANEL[] = "{4188F242-B145-4416-8499-DC0257271F60}";
inline constexpr char PLUGIN_ID_DOCCORE[] = "{74B4B541-256C-4EC9-9B14-BC9336EF8E5A}";
inline constexpr char PLUGIN_ID_HELPDESK[] = "{8F0DFF95-8FEB-4CFF-BA5C-A28CA0850EDD}";
inline constexpr char PLUGIN_ID_DESKPANEL[] = "{672DE83E-E1AB-4C12-8771-634E722F4FBA}";
inline constexpr char PLUGIN_ID_EXTBRIDGE[] = "{1721BD6D-CE41-415C-8A81-39E6D837D9B7}";
inline constexpr char PLUGIN_ID_TALKPANEL[] = "{FE9829B7-5267-D9AA-3917-514F39C709F0}";

// Target of one sender that nothing calls; never loaded.
inline constexpr char PLUGIN_ID_AUX[] = "{2EFF6261-40D8-448C-8E4C-8D52A7ABF3D1}";

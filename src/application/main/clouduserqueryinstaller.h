#pragma once

// Start-up's part of event 4233: the bus answers a plug-in's cloud-disk
// question with the service's cloud-disk user lookup.
namespace CloudUserQueryInstaller {

// Installs the lookup with CloudUserLookup::setQuery.
void install();

} // namespace CloudUserQueryInstaller

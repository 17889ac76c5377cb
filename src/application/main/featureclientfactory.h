#pragma once

// Start-up's part of the feature switches: the holder fetches them through
// the service's client, made fresh for each fetch with the holder as parent.
namespace FeatureClientFactory {

// Installs the factory with CFeatureControl::setClientFactory.
void install();

} // namespace FeatureClientFactory

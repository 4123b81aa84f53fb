#pragma once

// What one ad load asks the network for. The game targets nobody, so the default request is empty;
// a phone client turns it into its SDK's own request with that SDK's defaults.
struct AdRequest {};

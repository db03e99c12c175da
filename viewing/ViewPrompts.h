// The View menu's dialogs for typed values: the decibel floor, the pitch of
// A4 and the band. Each asks, reads what was typed, and refuses what cannot
// be shown with a beep and the reason in an alert.
#pragma once

#include "ViewSettings.h"

#include <optional>
#include <string>

// Each gives the view with the typed value taken, or none when the dialog
// was cancelled or the value refused.
std::optional<ViewSettings> AskFloor(const ViewSettings& view);
std::optional<ViewSettings> AskA4(const ViewSettings& view);
// The band for a spectrum of numBins bins up to topHz; the dialog starts
// with the band shown.
std::optional<ViewSettings> AskBand(const ViewSettings& view, double topHz, int numBins);

// A beep, and the reason in an alert; the view stays as it was.
void RefuseView(const std::string& reason);

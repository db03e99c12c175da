// Selections made here rather than read: from a measured section of the
// main window, or from a detected event. Their fields are written as the
// section's selection table writes them, so a table made here reads back to
// the same numbers.
#pragma once

#include "Selection.h"
#include "SectionMeasurement.h"

// The fields of the columns every table has (Selection, View, Channel, the
// times and band) from the selection's numbers.
ViewFields MadeFields(const Selection& s);

// A selection over begin..end seconds in low..high Hz with no measurements.
Selection PlainSelection(double begin, double end, double low, double high, const QString& annotation = {});

// A selection over the measured section, with every measurement column.
Selection MeasuredSelection(const SectionMeasurement& measurement);

// A detected event over begin..end seconds in low..high Hz: annotated
// "detected", its peak signal-to-noise ratio in a column of its own.
Selection DetectedSelection(double begin, double end, double low, double high, double peakSnrDb);

// The selection's number, set in its fields too.
void Renumber(Selection& s, int number);

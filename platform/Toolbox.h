// Everything the application uses of the toolbox layer.
#pragma once

#include "Alerts.h"
#include "Application.h"
#include "Assert.h"
#include "CarbonEvents.h"
#include "Controls.h"
#include "MacTypes.h"
#include "Menus.h"
#include "OpenDialog.h"
#include "ProgressBox.h"
#include "QuickDraw.h"
#include "SaveDialog.h"
#include "SaveQuestion.h"
#include "SoundInputDevice.h"
#include "Timers.h"
#include "Windows.h"
#include "SoundSettingsDialog.h"

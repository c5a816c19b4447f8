#pragma once
// The framework's controls, data exchange functions and file dialog (afx.h includes it).

#include "platform/afx/cbutton.h"
#include "platform/afx/ccombobox.h"
#include "platform/afx/cedit.h"
#include "platform/afx/cfile_dialog.h"
#include "platform/afx/clistctrl.h"
#include "platform/afx/cprogressctrl.h"
#include "platform/afx/csliderctrl.h"
#include "platform/afx/cstatic.h"
#include "platform/afx/ctabctrl.h"
#include "platform/afx/data_exchange_functions.h"
#include "platform/controls/custom_draw.h"
#include "platform/windowing/owner_draw.h"

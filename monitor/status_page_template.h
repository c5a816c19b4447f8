#pragma once
// The Status page's dialog template (resource 132).

#include "platform/windowing/dialog_template.h"

skyglass::platform::DialogTemplate StatusPageTemplate();

#pragma once
// The Configuration page's dialog template (resource 139).

#include "platform/windowing/dialog_template.h"

skyglass::platform::DialogTemplate ConfigPageTemplate();

#pragma once
// The Configuration page's dialog template (resource 139).

#include "platform/afx/dialog_template.h"

skyglass::platform::DialogTemplate ConfigPageTemplate();

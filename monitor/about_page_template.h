#pragma once
// The About page's dialog template (resource 141).

#include "platform/afx/dialog_template.h"

skyglass::platform::DialogTemplate AboutPageTemplate();
